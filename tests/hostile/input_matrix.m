% Every row of input_matrix.txt against every built module in Octave, then
% checks that the session is still usable and that the modules work again
% after "clear all".
%   octave-cli input_matrix.m MODULE_DIR TABLE_FILE
% MODULE_DIR holds the built modules and the .m files shipped beside them.
1;

function rows = read_table(path)
  names = {'sino', 'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type'};
  rows = {};
  for f = table_fields(path)
    f = f{1};
    row = struct('text', f{1}, 'pos', [], 'vals', {{}}, 'varied', 0, 'lut', f{2}, 'direct', f{3});
    if (strcmp(row.direct, '='))
      row.direct = row.lut;
    end
    scalars = [];
    for w = strsplit(f{1}, ' ')
      if (isempty(w{1}))
        continue;
      end
      [name, value] = strtok(w{1}, '=');
      if (strcmp(name, 'scalars'))
        scalars = parse_value(value(2:end));
      else
        row.pos(end+1) = find(strcmp(names, name));
        row.vals{end+1} = parse_value(value(2:end));
      end
    end
    if (isempty(scalars))
      rows{end+1} = row;
      continue;
    end
    for k = 2:10
      one = row;
      one.text = [row.text ' (' names{k} ')'];
      one.pos(end+1) = k;
      one.vals{end+1} = scalars;
      one.varied = k;
      rows{end+1} = one;
    end
  end
end

function text = expected_outcome(row, is_lut)
  names = {'sino', 'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type'};
  if (is_lut)
    text = row.lut;
  else
    text = row.direct;
  end
  if (row.varied)
    text = strrep(strrep(text, '{k}', num2str(row.varied)), '{name}', names{row.varied});
  end
end

function [inputs, canonical] = build_call(row, own)
  [kinds, number] = row_values(row, [0, 2, 2, 3, 1, 2, 3, 6, 3, 1]);
  product = number(2) * number(3) * number(4) * number(8);
  if (product >= 0 && product <= 100000 && product == floor(product))
    count = product;
  else
    count = 72;
  end
  sino = mod((0:count - 1)' * 3, 5);
  inputs = {make_kind(kinds{1}, sino, own)};
  canonical = {make_kind('', sino, own)};
  for k = 2:10
    inputs{k} = make_kind(kinds{k}, scalar_elements(kinds{k}, number(k)), own);
    canonical{k} = make_kind('', number(k), own);
  end
end

function problems = check_row(name, own, row, problems)
  [inputs, canonical] = build_call(row, own);
  expected = expected_outcome(row, strcmp(name, 'rayfold_lut32'));
  [image, message] = call_module(name, inputs);
  where = sprintf('%s: %s: ', name, row.text);
  if (! any(strcmp(expected, {'image', 'zeros'})))
    if (! message_matches(message, expected))
      problems{end+1} = [where 'expected "' expected '", got "' message '"'];
    end
    return;
  end
  [want, want_message] = call_module(name, canonical);
  if (! isempty(message) || ! isempty(want_message))
    problems{end+1} = [where 'expected an image, got "' message want_message '"'];
  elseif (! isa(image, own) || ! isequal(size(image), size(want)) || ! isequal(bits(image), bits(want)))
    problems{end+1} = [where 'the image differs from the one of the canonical call'];
  elseif (strcmp(expected, 'zeros') && any(image(:) != 0))
    problems{end+1} = [where 'expected an image of zeros'];
  end
end

args = argv();
addpath(args{1});
addpath(fullfile(fileparts(mfilename('fullpath')), 'octave'));
modules = {'rayfold_lut32', 'rayfold_direct64', 'rayfold_direct64_legacy', 'rayfold_direct32'};
classes = {'single', 'double', 'double', 'single'};
rows = read_table(args{2});
problems = {};
for m = 1:numel(modules)
  for r = 1:numel(rows)
    problems = check_row(modules{m}, classes{m}, rows{r}, problems);
  end
end

% Octave asks for no output when a call is a statement of its own.
for m = 1:numel(modules)
  [~, args] = build_call(rows{1}, classes{m});
  if (m == 1)
    usage = "10 inputs required. \t\t   [sino,np,na,ns, plri,azii,speci,nb,bin_center,type]";
  else
    usage = '10 inputs required. [sino,np,na,ns,   plri,azii,speci,nb,bin_center,type]';
  end
  calls = {'feval(modules{m}, args{:});', '[a, b] = feval(modules{m}, args{:});', ...
           'a = feval(modules{m}, args{1:9});'};
  expected = {'One output required. [image]', 'One output required. [image]', usage};
  for c = 1:numel(calls)
    try
      evalc(calls{c});
      problems{end+1} = sprintf('%s: %s gave no error', modules{m}, calls{c});
    catch err
      if (! strcmp(regexprep(err.message, ['^' modules{m} ': '], ''), expected{c}))
        problems{end+1} = sprintf('%s: %s: "%s"', modules{m}, calls{c}, err.message);
      end
    end
  end
end

% The session goes on: plain work, then each module again after "clear
% all", which unloads every module and this script's functions and
% variables (so what the check needs goes through a file whose name waits in
% the environment, and the check itself uses none of the functions).
assert(1 + 1 == 2);
setenv('RAYFOLD_HOSTILE_STATE', [tempname() '.mat']);
calls = cell(1, numel(modules));
images = cell(1, numel(modules));
for m = 1:numel(modules)
  [~, calls{m}] = build_call(rows{1}, classes{m});
  images{m} = call_module(modules{m}, calls{m});
end
save('-binary', getenv('RAYFOLD_HOSTILE_STATE'), 'calls', 'images', 'modules', 'rows', 'problems');
clear all;
load(getenv('RAYFOLD_HOSTILE_STATE'));
delete(getenv('RAYFOLD_HOSTILE_STATE'));
for m = 1:numel(modules)
  try
    args = calls{m};
    evalc('again = feval(modules{m}, args{:});');
    if (! strcmp(class(again), class(images{m})) || ! isequal(size(again), size(images{m})) ...
        || ! isequal(again, images{m}) || isempty(again))
      problems{end+1} = [modules{m} ': after clear all the image differs'];
    end
  catch err
    problems{end+1} = [modules{m} ': after clear all: ' err.message];
  end
end

printf('%d rows x %d modules\n', numel(rows), numel(modules));
if (! isempty(problems))
  printf('%s\n', problems{:});
  exit(1);
end
printf('every row as the table says\n');
