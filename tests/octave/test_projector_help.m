function test_projector_help (mexdir)
  % The help of the projector, the solver core and its two wrappers against
  % what they do: each call reaches its function, each example runs and
  % shows what it promises, each refusal the help lists is the module's own
  % message, and the classes and shapes are the ones the help states.
  mexdir = make_absolute_filename (mexdir);
  addpath (mexdir);
  for name = {'rayfold_project', 'rayfold_iterate', 'rayfold_sirt', 'rayfold_cgls'}
    name = name{1};
    assert (strncmp (which (name), mexdir, numel (mexdir)), '%s: the call does not reach the build', name);
    text = get_help_text (name);
    assert (strncmp (text, [upper(name) ' '], numel (name) + 1), '%s: no H1 line', name);
    [code, results] = help_example (text);
    run_example (code, results);
  end

  image = zeros (16, 1);
  ten = @(varargin) [{image, 1, 1, 2, 0, 0, 0, 4, 2.5, 5}(1:end-numel(varargin)), varargin];
  with = @(k, value) [ten(){1:k-1}, {value}, ten(){k+1:end}];
  cases = {1, ten()(1:9)
           0, ten()
           1, with(3, 'a')
           1, with(2, 2 + 1i)
           1, with(2, sparse (2))
           1, with(2, [])
           1, with(2, 2.5)
           1, with(10, 8)
           1, with(1, zeros (15, 1))};
  expect_listed ('rayfold_project', cases);

  sino = zeros (8, 1);
  solve = @(method, nonneg) {sino, 1, 1, 2, 0, 0, 0, 4, 2.5, 5, method, 3, 0, nonneg, [], 0};
  expect_listed ('rayfold_iterate', {1, solve(1, 0)(1:15)
                                     0, solve(1, 0)
                                     1, solve(3, 0)
                                     1, solve(2, 1)});

  % Single stays single, every other class computes in double; the image
  % has the type's dimensions, side nb, whatever the data's shape.
  one = zeros (5, 5); one(3, 3) = 1;
  assert (isa (rayfold_project (single (one), 1, 1, 4, 0, 0, 0, 5, 3, 5), 'single'));
  [sino, weights] = rayfold_project (int16 (one), 1, 1, 4, 0, 0, 0, 5, 3, 5);
  assert (isa (sino, 'double') && isequal (size (sino), [5 4]) && isequal (size (weights), [4 1]));
  assert (isequal (size (rayfold_project (zeros (4^4, 1), 2, 3, 2, 0, 0, 0, 4, 2.5, 1)), [4 2 3 2]));
  for f = {@rayfold_sirt, @rayfold_cgls}
    x = f{1} (single (sino), 1, 1, 4, 0, 0, 0, 5, 3, 5, 'Iterations', 2);
    assert (isa (x, 'single') && isequal (size (x), [5 5]));
  end
  x = rayfold_cgls (zeros (4, 2, 3, 2), 2, 3, 2, 0, 0, 0, 4, 2.5, 1, 'Iterations', 1);
  assert (isa (x, 'double') && isequal (size (x), [4 4 4 4]));

  % Options by name in any case, each checked; Verbose prints one line an iteration.
  printed = evalc ('x = rayfold_sirt (sino, 1, 1, 4, 0, 0, 0, 5, 3, 5, ''iterations'', 3, ''VERBOSE'', true);');
  assert (numel (regexp (printed, '^iteration \d+  residual \S+  time \S+ s$', 'lineanchors')) == 3, printed);
  bad = {{'Iterations', -1}, {'Iterations', 2.5}, {'Tolerance', -1}, {'Tolerance', Inf}, {'Initial', 'a'}, ...
         {'NoSuchOption', 1}};
  for k = 1:numel (bad)
    failed = false;
    try
      x = rayfold_sirt (sino, 1, 1, 4, 0, 0, 0, 5, 3, 5, bad{k}{:});
    catch
      failed = true;
    end
    assert (failed, 'rayfold_sirt accepts %s', bad{k}{1});
  end
  failed = false;
  try
    x = rayfold_cgls (sino, 1, 1, 4, 0, 0, 0, 5, 3, 5, 'NonNegative', true);
  catch err
    failed = true;
  end
  assert (failed, 'rayfold_cgls accepts NonNegative');
end

function expect_listed (name, cases)
  help_text = regexprep (get_help_text (name), '\s+', ' ');
  for k = 1:rows (cases)
    message = regexprep (failure_message (name, cases{k, :}), '\s+', ' ');
    assert (! isempty (strfind (help_text, message)), '%s: help lacks "%s"', name, message);
  end
end
