function test_build_rayfold (matlabdir, mexdir)
  % Compiles the modules with build_rayfold and Octave's mex into a
  % temporary folder and expects each to run from there with its help, and
  % to give the image the CMake-built module gives, bit for bit. The
  % compiler settings of the session must be as they were before.
  [names, expected] = build_images (mexdir);

  work = tempname ();
  cleanup = onCleanup (@() remove_folder (work));
  settings = cellfun (@getenv, {'CXXFLAGS', 'LDFLAGS'}, 'UniformOutput', false);
  addpath (matlabdir);   % only for build_rayfold: its help texts would shadow the modules
  files = build_rayfold (work);
  rmpath (matlabdir);
  assert (isequal (settings, cellfun (@getenv, {'CXXFLAGS', 'LDFLAGS'}, 'UniformOutput', false)), ...
          'build_rayfold left CXXFLAGS or LDFLAGS changed');
  others = {'rayfold_filter', 'rayfold_project', 'rayfold_iterate'};
  assert (isequal (sort (files), sort (fullfile (work, strcat ([names, others], '.mex')))), ...
          'build_rayfold built other modules than the build');

  addpath (work);
  expect_filter_from (work, mexdir, work);
  expect_modules_from (work, names, expected, work);
  % The projector and the solvers run from there and give the build's results.
  one = zeros (5, 5); one(3, 3) = 1;
  built = @() {rayfold_project(one, 1, 1, 4, 0, 0, 0, 5, 3, 5), rayfold_cgls(ones (5, 4), 1, 1, 4, 0, 0, 0, 5, 3, 5)};
  assert (strcmp (fileparts (which ('rayfold_project')), work) && strcmp (fileparts (which ('rayfold_cgls')), work));
  from_work = built ();
  rmpath (work);
  addpath (mexdir);
  assert (isequal (from_work, built ()), 'the projector or the solvers built here give other results');
  rmpath (mexdir);
end
