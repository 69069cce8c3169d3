function test_help_texts (mexdir, readme)
  % Checks what `help` shows for every module in MEXDIR against the module
  % itself: the help comes from the .m file beside the module while calls
  % reach the module; the usage line names the inputs of the module's own
  % usage message; the example runs and shows the results it promises; the
  % progress text, the types table and the error messages are the module's.
  % README must quote the same error messages.
  mexdir = make_absolute_filename (mexdir);
  addpath (mexdir);
  readme_text = flat (fileread (readme));
  for name = module_names (mexdir)
    name = name{1};
    assert (strcmp (which (name), fullfile (mexdir, [name '.mex'])), ...
            '%s: the call does not reach the module', name);
    text = get_help_text (name);
    assert (strncmp (text, [upper(name) ' '], numel (name) + 1), '%s: no H1 line', name);
    check_usage (name, text);
    [code, results] = help_example (text);
    run_example (code, results);
    check_progress (name, text);
    check_types (name, text);
    check_errors (name, text, readme_text);
    check_see_also (name, text);
  end
end

% "See also" leads to the phantom and to whichever of the functions that
% work with the modules' images are installed beside them.
function check_see_also (name, text)
  see_also = regexp (text, 'See also ([^\n]*)', 'tokens', 'once');
  assert (! isempty (see_also), '%s: no See also line', name);
  named = lower (strtrim (strsplit (regexprep (see_also{1}, '\.$', ''), ',')));
  related = {'rayfold_phantom', 'rayfold_filter', 'rayfold_reconstruct', 'rayfold_project', ...
             'rayfold_sirt', 'rayfold_cgls'};
  for k = 1:numel (related)
    if (k == 1 || exist (related{k}))
      assert (any (strcmp (named, related{k})), '%s: See also does not name %s', name, related{k});
    end
  end
end

function check_usage (name, text)
  usage = failure_message (name, 1, {});
  inputs = regexp (usage, '\[(.*)\]', 'tokens', 'once');
  inputs = upper (strtrim (strsplit (inputs{1}, ',')));
  expected = sprintf ('IMAGE = %s(%s)', upper (name), strjoin (inputs, ', '));
  lines = strtrim (strsplit (text, "\n"));
  assert (any (strcmp (lines, expected)), '%s: no usage line "%s"', name, expected);
  for k = 1:numel (inputs)
    assert (! isempty (regexp (text, ['^\s+' inputs{k} '\s'], 'once', 'lineanchors')), ...
            '%s: input %s is not explained', name, inputs{k});
  end
end

% Every line the module prints must stand in its help, digits aside.
function check_progress (name, text)
  args = module_inputs (name, 4, 5);
  printed = evalc ('image = feval (name, args{:});');
  documented = normalized_lines (text);
  for line = normalized_lines (printed)
    assert (any (strcmp (documented, line{1})), '%s prints "%s", undocumented', name, line{1});
  end
end

function lines = normalized_lines (text)
  lines = regexprep (strtrim (strsplit (text, "\n")), '\d+', '#');
  lines = lines(! cellfun (@isempty, lines));
end

% The types table lists exactly the types the module accepts, with the
% shape of the image each gives.
function check_types (name, text)
  rows = regexp (text, '^\s*(\d+)\s+(\d)\s+([xy]\d(?:, [xy]\d)*)\s', 'tokens', 'lineanchors');
  assert (numel (rows) > 0, '%s: no types table', name);
  nb = 3;
  listed = zeros (1, numel (rows));
  for k = 1:numel (rows)
    [type, dims, axes] = deal (str2double (rows{k}{1}), str2double (rows{k}{2}), rows{k}{3});
    listed(k) = type;
    assert (numel (strsplit (axes, ', ')) == dims, '%s: type %d lists other axes', name, type);
    args = module_inputs (name, nb, type);
    evalc ('image = feval (name, args{:});');
    if (strcmp (name, 'rayfold_lut32'))
      shape = repmat (nb, 1, dims);
    else
      shape = [nb^dims, 1];
    end
    assert (isequal (size (image), shape), '%s: type %d gives %s', name, type, mat2str (size (image)));
  end
  for type = setdiff (0:16, listed)
    message = failure_message (name, 1, module_inputs (name, nb, type));
    assert (! isempty (strfind (message, '(type)')), '%s accepts type %d', name, type);
  end
end

% The messages of refused calls, each as the help and README quote it.
function check_errors (name, text, readme_text)
  base = module_inputs (name, 4, 5);
  with = @(k, value) [base(1:k-1), {value}, base(k+1:end)];
  sized = @(nb, type, varargin) [{zeros(nb, 1, class (base{1}))}, ...
                                 varargin, {0, 0, 0, nb, 1, type}];
  cases = {1, {}
           0, base
           1, with(3, 'a')
           1, with(2, 2 + 1i)
           1, with(2, sparse (2))
           1, with(2, [])
           1, with(8, 3)
           1, with(10, 8)};
  if (strcmp (name, 'rayfold_lut32'))
    cases(end+1, :) = {1, [{zeros(0, 1, 'single')}, {0}, base(3:end)]};
    cases(end+1, :) = {1, sized(4, 5, 0.5, 2, 1)};
    cases(end+1, :) = {1, sized(2^14, 1, 1, 1, 1)};   % 2^56 values: no memory
  else
    cases(end+1, :) = {1, sized(8, 5, -1, -1, 1)};
    cases(end+1, :) = {1, sized(2^14, 1, 1, 1, 1)};   % 2^56 values: too many
    cases(end+1, :) = {1, sized(2^12, 1, 1, 1, 1)};   % 2^48 values: no memory
  end
  help_text = flat (text);
  for k = 1:rows (cases)
    message = flat (failure_message (name, cases{k, :}));
    message = regexprep (message, '[\d.e+]+ GiB', '... GiB');
    assert (! isempty (strfind (help_text, message)), '%s: help lacks "%s"', name, message);
    assert (! isempty (strfind (readme_text, message)), 'README lacks "%s" (%s)', message, name);
  end
end

function s = flat (s)
  s = regexprep (s, '\s+', ' ');
end
