function names = module_names (mexdir)
  % The modules built into MEXDIR.
  modules = dir (fullfile (mexdir, '*.mex'));
  names = regexprep ({modules.name}, '\.mex$', '');
  assert (! isempty (names), 'no module in %s', mexdir);
end
