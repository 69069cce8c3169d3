function names = module_names (mexdir)
  % The backprojection modules built into MEXDIR (the ten-input modules:
  % rayfold_lut32 and the direct ones).
  modules = dir (fullfile (mexdir, 'rayfold_*.mex'));
  names = regexprep ({modules.name}, '\.mex$', '');
  names = names(! cellfun (@isempty, regexp (names, '^rayfold_(lut|direct)', 'once')));
  assert (! isempty (names), 'no module in %s', mexdir);
end
