function [names, expected] = build_images (mexdir)
  % The module names and the images the build's own modules give, with those
  % modules taken off the path again, so that a test can load the same names
  % from elsewhere and compare.
  mexdir = make_absolute_filename (mexdir);
  names = module_names (mexdir);
  addpath (mexdir);
  expected = module_images (names);
  rmpath (mexdir);
  clear (names{:});
end
