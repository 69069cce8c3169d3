% Every row of beside_matrix.txt against the functions beside the four
% modules, built for Octave.
%   octave-cli beside_matrix.m MODULE_DIR TABLE_FILE
1;

% Each function's inputs, base values and what "scalars=" and "options="
% stand for, as test_beside_matrix.cpp has them (beside_table.cpp).
function f = functions_beside()
  nine = {'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type'};
  nine_base = [2, 2, 3, 1, 2, 3, 4, 2, 14];
  f = struct('name', {'rayfold_filter', 'rayfold_project', 'rayfold_iterate'}, ...
             'inputs', {{'sino', 'nb', 'type', 'filter', 'frequency_scaling'}, [{'image'}, nine], ...
                        [{'sino'}, nine, {'method', 'iterations', 'tolerance', 'nonnegative', 'initial', 'verbose'}]}, ...
             'base', {[24, 8, 5, 0, 1], [64, nine_base], [48, nine_base, 2, 3, 0, 0, 0, 0]}, ...
             'scalars', {[2, 3], 2:10, 2:10}, 'options', {[], [], [11:14, 16]}, ...
             'text', {4, 0, 0}, 'initial', {0, 0, 15});
end

function text = filled_in(text, k, f)
  text = strrep(strrep(text, '{k}', num2str(k)), '{name}', f.inputs{k});
end

% The rows of the table that apply to function number column, f.
function rows = read_rows(path, column, f)
  rows = {};
  for fields = table_fields(path)
    fields = fields{1};
    own = column + 1;
    while (strcmp(fields{own}, '='))
      own--;
    end
    if (strcmp(fields{own}, '-'))
      continue;
    end
    row = struct('text', fields{1}, 'pos', [], 'vals', {{}}, 'inputs', numel(f.inputs), 'outputs', 1, ...
                 'outcome', fields{own});
    group = [];
    for w = strsplit(fields{1}, ' ')
      if (isempty(w{1}))
        continue;
      end
      [name, value] = strtok(w{1}, '=');
      value = value(2:end);
      switch (name)
        case 'inputs'
          row.inputs = str2double(value);
        case 'outputs'
          row.outputs = str2double(value);
        case {'scalars', 'options'}
          group = f.(name);
          group_value = parse_value(value);
        otherwise
          k = find(strcmp(f.inputs, name));
          if (strcmp(name, 'data'))
            k = 1;
          elseif (isempty(k))
            error('%s has no input %s: %s', f.name, name, fields{1});
          end
          row.pos(end+1) = k;
          row.vals{end+1} = parse_value(value);
      end
    end
    if (isempty(group))
      rows{end+1} = row;
      continue;
    end
    for k = group
      one = row;
      one.text = [row.text ' (' f.inputs{k} ')'];
      one.pos(end+1) = k;
      one.vals{end+1} = group_value;
      one.outcome = filled_in(row.outcome, k, f);
      rows{end+1} = one;
    end
  end
end

% The row's call, or the canonical one: every input a double (data single
% where the row makes it single), a text its text.
function args = build_call(f, row, canonical)
  n = numel(f.inputs);
  [kinds, number] = row_values(row, f.base);
  own = 'double';
  if (strcmp(kinds{1}, 'single'))
    own = 'single';
  end
  given = kinds;
  if (canonical)
    kinds = repmat({''}, 1, n);
  end
  args = {make_kind(kinds{1}, mod((0:f.base(1) - 1)' * 3, 5), own)};
  for k = 2:n
    if (k == f.text && isempty(given{k}))
      args{k} = 'Hann';
    elseif (k == f.initial && isempty(given{k}))
      args{k} = [];
    else
      args{k} = make_kind(kinds{k}, scalar_elements(kinds{k}, number(k)), 'double');
    end
  end
  if (! canonical)
    args = [args(1:min(n, row.inputs)), num2cell(ones(1, max(0, row.inputs - n)))];
  end
end

function problems = check_row(f, row, problems)
  [out, message] = call_module(f.name, build_call(f, row, false), row.outputs);
  where = sprintf('%s: %s: ', f.name, row.text);
  if (! any(strcmp(row.outcome, {'image', 'zeros'})))
    if (! message_matches(message, row.outcome))
      problems{end+1} = [where 'expected "' row.outcome '", got "' message '"'];
    end
    return;
  end
  [want, want_message] = call_module(f.name, build_call(f, row, true));
  if (! isempty(message) || ! isempty(want_message))
    problems{end+1} = [where 'expected an output, got "' message want_message '"'];
  elseif (! strcmp(class(out), class(want)) || ! isequal(bits(out), bits(want)))
    problems{end+1} = [where 'the output differs from the one of the canonical call'];
  elseif (strcmp(row.outcome, 'zeros') && any(out(:) != 0))
    problems{end+1} = [where 'expected an output of zeros'];
  end
end

args = argv();
addpath(args{1});
addpath(fullfile(fileparts(mfilename('fullpath')), 'octave'));
functions = functions_beside();
problems = {};
count = 0;
for column = 1:numel(functions)
  f = functions(column);
  if (isempty(which(f.name)))
    printf('%s is not built: its rows are left out\n', f.name);
    continue;
  end
  rows = read_rows(args{2}, column, f);
  for r = 1:numel(rows)
    problems = check_row(f, rows{r}, problems);
  end
  count += numel(rows);
end
printf('%d rows\n', count);
if (! isempty(problems))
  printf('%s\n', problems{:});
  exit(1);
end
printf('every row as the table says\n');
