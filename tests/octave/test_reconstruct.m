function test_reconstruct (mexdir)
  % rayfold_reconstruct against the modules it drives: its example runs and
  % shows what it promises; each module gives, reshaped to D dimensions,
  % exactly what rayfold_filter and the module give by hand; the options
  % reach the filter; refusals are clear and name what is wrong.
  mexdir = make_absolute_filename (mexdir);
  addpath (mexdir);
  name = 'rayfold_reconstruct';
  text = get_help_text (name);
  assert (strncmp (text, [upper(name) ' '], numel (name) + 1), '%s: no H1 line', name);
  [code, results] = help_example (text);
  run_example (code, results);

  % 3-D type 2, nb 12 (even), 3 angles per free family: exact against the two steps by hand.
  nb = 12; np = 3; na = 1; ns = 3;
  sino = rayfold_phantom ([7 7 8 5 1.5 1], np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2, 'Units', 'physical');
  modules = {'rayfold_lut32', 'single'; 'rayfold_direct64', 'double'; 'rayfold_direct64_legacy', 'double'; ...
             'rayfold_direct32', 'single'};
  for m = 1:rows (modules)
    [module, cls] = modules{m, :};
    g = rayfold_filter (cast (sino, cls), nb, 2, 'hann', 0.7);
    evalc ('expected = feval (module, g, np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2);');
    evalc ('got = rayfold_reconstruct (sino, np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2, ''Module'', module, ''filter'', ''hann'', ''FrequencyScaling'', 0.7);');
    assert (isa (got, cls) && isequal (size (got), [nb nb nb]), '%s: image is %s %s', module, class (got), mat2str (size (got)));
    assert (isequal (got(:), expected(:)), '%s: image differs from filter and module by hand', module);
  end
  % The default: Ram-Lak and rayfold_lut32.
  evalc ('got = rayfold_reconstruct (sino, np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2);');
  evalc ('expected = rayfold_lut32 (rayfold_filter (single (sino), nb, 2), np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2);');
  assert (isequal (got, expected), 'the defaults are not Ram-Lak and rayfold_lut32');

  % Refusals: what is wrong, named.
  base = {sino, np, na, ns, 0.1, 0.2, 0.3, nb, 6.5, 2};
  cases = {base(1:9),                                   'the ten inputs of the modules are required'
           [base, {'Filter', 'Parzen'}],                '''Filter'' must be one of .*; it is ''Parzen'''
           [base, {'FrequencyScaling', 0}],             '''FrequencyScaling'' must be a real number in \(0, 1\]; it is 0'
           [base, {'frequencyscaling', 1.5}],           '''FrequencyScaling'' .*; it is 1.5'
           [base, {'Module', 'rayfold_fast'}],          '''Module'' must be one of .*; it is ''rayfold_fast'''
           [base, {'Colour', 'red'}],                   'unknown option ''Colour'''
           [base, {'Filter'}],                          'name-value pairs'
           [base(1:7), {7.5}, base(9:10)],              'NB must be whole numbers'
           [{sino(1:end-1)}, base(2:10)],               'NP\*NA\*NS\*NB = 108 elements; it has 107'
           [base(1:9), {9}],                            'TYPE must be one of the scan types'
           [base(1:4), {'a'}, base(6:10)],              'input 5 must be a real numeric scalar'};
  for k = 1:rows (cases)
    try
      evalc ('rayfold_reconstruct (cases{k, 1}{:});');
      error ('case %d was accepted', k);
    catch err
      assert (strncmp (err.message, 'rayfold_reconstruct: ', 21) && ! isempty (regexpi (err.message, cases{k, 2}, 'once')), ...
              'case %d: "%s"', k, err.message);
    end
  end
end
