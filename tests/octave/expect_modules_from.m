function expect_modules_from (folder, names, expected, root)
  % Each module in NAMES is called from FOLDER, shows its help there and
  % gives the EXPECTED image bit for bit; new_line comes from within ROOT.
  for k = 1:numel (names)
    assert (strcmp (which (names{k}), fullfile (folder, [names{k} '.mex'])), ...
            '%s is called from %s, not from %s', names{k}, which (names{k}), folder);
    assert (! isempty (get_help_text (names{k})), '%s shows no help', names{k});
  end
  assert (strncmp (which ('new_line'), root, numel (root)), 'new_line is not taken from %s', root);
  actual = module_images (names);
  for k = 1:numel (names)
    assert (isequal (actual.(names{k}), expected.(names{k})), ...
            '%s gives another image than the build''s module', names{k});
  end
end
