function test_filter_help (mexdir)
  % The help of rayfold_filter against the module: the call reaches the
  % module, the example runs and shows what it promises, and each refusal
  % the help lists is the module's own message.
  mexdir = make_absolute_filename (mexdir);
  addpath (mexdir);
  name = 'rayfold_filter';
  assert (strcmp (which (name), fullfile (mexdir, [name '.mex'])), '%s: the call does not reach the module', name);
  text = get_help_text (name);
  assert (strncmp (text, [upper(name) ' '], numel (name) + 1), '%s: no H1 line', name);
  [code, results] = help_example (text);
  run_example (code, results);

  sino = zeros (24, 1);
  cases = {1, {sino, 8}
           0, {sino, 8, 5}
           1, {sino, 'a', 5}
           1, {complex(sino, 1), 8, 5}
           1, {sparse(sino), 8, 5}
           1, {sino, [], 5}
           1, {sino, 7.5, 5}
           1, {sino, 5, 5}
           1, {sino, 8, 8}
           1, {sino, 8, 5, 'x'}
           1, {sino, 8, 5, 1}
           1, {sino, 8, 5, 'Hann', 0}};
  help_text = regexprep (text, '\s+', ' ');
  for k = 1:rows (cases)
    message = regexprep (failure_message (name, cases{k, :}), '\s+', ' ');
    if (k == 11)
      message = strrep (message, '''Shepp-Logan'', ''Cosine'', ''Hamming'', ', '..., ');
    end
    assert (! isempty (strfind (help_text, message)), '%s: help lacks "%s"', name, message);
  end
  % Octave's own classes: single stays single, the rest become double; the shape is kept.
  assert (isa (rayfold_filter (single (zeros (8, 3)), 8, 1), 'single'));
  assert (isa (rayfold_filter (int16 (zeros (8, 3)), 8, 1), 'double'));
  assert (isequal (size (rayfold_filter (zeros (4, 3, 2), 4, 7, 'hann', 0.5)), [4 3 2]));
  % The plans the module keeps from call to call outlive "clear mex": the
  % calls after it give the same bits, single and double, in 2-D and 3-D.
  sino = mod ((1:64*9)', 11) / 11 - 0.4;
  calls = @() {rayfold_filter(sino, 64, 5), rayfold_filter(single (sino), 64, 2, 'Cosine')};
  before = calls ();
  clear mex;
  assert (isequal (calls (), before), '%s: after clear mex the result differs', name);
end
