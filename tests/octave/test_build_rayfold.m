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
  assert (isequal (sort (files), sort (fullfile (work, strcat ([names, {'rayfold_filter'}], '.mex')))), ...
          'build_rayfold built other modules than the build');

  addpath (work);
  expect_filter_from (work, mexdir, work);
  expect_modules_from (work, names, expected, work);
end
