% "rayfold project" against rayfold_project in Octave: for each class the
% projections the program writes are the module's bit for bit, beside the
% nine parameters it was given or took by default, and the file goes on to
% "rayfold run" as it is; the progress lines show unless --quiet; --weights
% writes the module's second output beside them; an image with no side for
% the type, a type without a preset and a weights file that is the output
% are refused.
% Arguments: the rayfold program, the Octave module folder, a scratch folder.
addpath (fileparts (mfilename ('fullpath')));   % run_rayfold, test_arguments
[program, work] = test_arguments ();
[a, b, c] = ndgrid (1:12);
blob = exp (-((a - 5).^2 + (b - 7).^2 + (c - 6).^2) / 8);
geometry = {'--type', '14', '--np', '2', '--na', '3', '--ns', '5', '--plri', '0.1', '--azii', '-0.2', ...
            '--speci', '0.3', '--bin-center', '6.25'};
given = {2, 3, 5, 0.1, -0.2, 0.3, 12, 6.25, 14};
names = {'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type'};
for cls = {'double', 'single', 'int16'}
  image = cast (100 * blob, cls{1});
  in = fullfile (work, ['image_' cls{1} '.mat']);
  out = fullfile (work, ['sino_' cls{1} '.mat']);
  save ('-v7', in, 'image');
  [status, text] = run_rayfold (program, 'project', '--in', in, '--out', out, geometry{:});
  assert (status == 0, '%s: %s', cls{1}, text);
  assert (! isempty (strfind (text, 'rayfold_project: running')) && ! isempty (strfind (text, 'rayfold_project: finished')), ...
          'no progress lines: %s', text);
  written = load (out);
  expected = rayfold_project (image, given{:});
  assert (strcmp (class (written.sino), class (expected)) && isequal (written.sino, expected), ...
          '%s: other projections than in Octave', cls{1});
  assert (isequal (cellfun (@(n) written.(n), names, 'UniformOutput', false), given), '%s: other parameters', cls{1});
  [status, text] = run_rayfold (program, 'run', '--module', 'rayfold_direct64', '--in', out, '--out', ...
                                fullfile (work, 'back.mat'), '--quiet');
  assert (status == 0, 'run on the projections: %s', text);
end

% The defaults: type 1, 8 angles in each family, no offsets, the centre bin.
image = rand (6, 6, 6, 6);
save ('-v7', fullfile (work, 'four.mat'), 'image');
[status, text] = run_rayfold (program, 'project', '--in', fullfile (work, 'four.mat'), '--out', ...
                              fullfile (work, 'four_sino.mat'), '--quiet');
assert (status == 0 && isempty (strfind (text, 'rayfold_project:')), 'defaults, --quiet: %s', text);
written = load (fullfile (work, 'four_sino.mat'));
defaults = {8, 8, 8, 0, 0, 0, 6, 3.5, 1};
assert (isequal (cellfun (@(n) written.(n), names, 'UniformOutput', false), defaults), 'other default parameters');
assert (isequal (written.sino, rayfold_project (image, defaults{:})), 'defaults: other projections than in Octave');

% --weights: the data weights, ns x na x np, are the module's second output
% bit for bit, for each class and a 2-D, a 3-D and a 4-D scan, and sino is
% what it is without the option.
weighted = {'single', {'--type', '5', '--ns', '7', '--speci', '0.4'}, 2
            'double', {'--type', '14', '--np', '2', '--na', '3', '--ns', '5', '--plri', '0.1'}, 3
            'int16', {'--type', '1', '--angles', '3', '--azii', '-0.2'}, 4};
for k = 1:rows (weighted)
  [cls, options, dims] = weighted{k, :};
  image = cast (100 * rand (5 * ones (1, dims)), cls);
  save ('-v7', fullfile (work, 'weighted.mat'), 'image');
  [status, text] = run_rayfold (program, 'project', '--in', fullfile (work, 'weighted.mat'), '--out', ...
                                fullfile (work, 'weighted_sino.mat'), '--weights', fullfile (work, 'weights.mat'), ...
                                options{:}, '--quiet');
  assert (status == 0, '--weights, %s: %s', cls, text);
  written = load (fullfile (work, 'weighted_sino.mat'));
  p = cellfun (@(n) written.(n), names, 'UniformOutput', false);
  [sino, W] = rayfold_project (image, p{:});
  weights = load (fullfile (work, 'weights.mat')).weights;
  assert (strcmp (class (weights), class (W)) && isequal (weights, W), '--weights, %s: other weights', cls);
  assert (isequal ([size(weights, 1) size(weights, 2) size(weights, 3)], [p{3} p{2} p{1}]), ...
          '--weights, %s: not ns x na x np', cls);
  assert (isequal (written.sino, sino), '--weights, %s: other projections', cls);
end

refused = {{'--type', '14'}, 1, 'has 1296 elements; --type 14 needs nb^3 for a side nb'
           {'--type', '9'}, 2, '--type: type 9 has no scan preset'
           {'--weights', fullfile(work, 'x.mat')}, 1, '--out and --weights name the same file'};
for k = 1:rows (refused)
  [status, text] = run_rayfold (program, 'project', '--in', fullfile (work, 'four.mat'), '--out', ...
                                fullfile (work, 'x.mat'), refused{k, 1}{:});
  assert (status == refused{k, 2} && ! isempty (strfind (text, refused{k, 3})), 'project %s: status %d, %s', ...
          strjoin (refused{k, 1}), status, text);
end
