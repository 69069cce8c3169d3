function test_octave_package (tarball, mexdir)
  % Installs the Octave package into a temporary prefix (never into the
  % user's package folders), loads it and expects each module to run from
  % there with its help and the image of the build's own module.
  [names, expected] = build_images (mexdir);

  work = tempname ();
  mkdir (work);
  cleanup = onCleanup (@() remove_folder (work));
  packages = fullfile (work, 'packages');
  pkg ('prefix', packages, packages);
  pkg ('local_list', fullfile (work, 'local_list'));
  pkg ('global_list', fullfile (work, 'global_list'));
  pkg ('install', '-local', tarball);
  pkg ('load', 'rayfold');
  installed = pkg ('list', 'rayfold');
  archdir = fileparts (which (names{1}));
  assert (strncmp (archdir, installed{1}.dir, numel (installed{1}.dir)), ...
          'rayfold_* is not called from the installed package');
  expect_modules_from (archdir, names, expected, installed{1}.dir);
  expect_filter_from (archdir, mexdir, installed{1}.dir);
  licence = fileread (fullfile (installed{1}.dir, 'packinfo', 'COPYING'));
  assert (strncmp (licence, 'BSD 3-Clause License', 20) && ! isempty (strfind (licence, 'The rayfold developers')), ...
          'the installed package does not carry the BSD licence');

  pkg ('unload', 'rayfold');
  pkg ('uninstall', 'rayfold');
  assert (! exist (installed{1}.dir, 'dir'), 'pkg uninstall left %s', installed{1}.dir);
end
