function expect_filter_from (folder, mexdir, root)
  % rayfold_filter is called from FOLDER and gives what the build's filter
  % in MEXDIR gives, bit for bit; rayfold_reconstruct comes from within ROOT
  % and runs.
  sino = mod ((1:6*40)', 7) / 7;
  calls = @() {rayfold_filter(sino, 6, 1, 'Hann'), rayfold_filter(single (sino), 6, 5)};
  path_now = path ();
  addpath (mexdir);
  expected = calls ();
  path (path_now);
  clear rayfold_filter;
  assert (strcmp (which ('rayfold_filter'), fullfile (folder, 'rayfold_filter.mex')), ...
          'rayfold_filter is called from %s, not from %s', which ('rayfold_filter'), folder);
  assert (isequal (calls (), expected), 'rayfold_filter in %s differs from the build''s', folder);
  assert (strncmp (which ('rayfold_reconstruct'), root, numel (root)), 'rayfold_reconstruct is not taken from %s', root);
  evalc ('image = rayfold_reconstruct (sino(1:36), 2, 1, 3, 0, 0, 0, 6, 3.5, 7);');
  assert (isequal (size (image), [6 6]), 'rayfold_reconstruct from %s gives %s', root, mat2str (size (image)));
end
