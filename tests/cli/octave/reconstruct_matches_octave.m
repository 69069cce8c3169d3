% "rayfold reconstruct" against the Octave functions it shares its core
% with: for each method and class the image the program writes is the one
% rayfold_sirt, rayfold_cgls or the filter and backprojector give in Octave,
% bit for bit; options that do not fit the method are refused.
% Arguments: the rayfold program, the Octave module folder, a scratch folder.
addpath (fileparts (mfilename ('fullpath')));   % run_rayfold, test_arguments
[program, work] = test_arguments ();
nb = 24; np = 1; na = 1; ns = 10; plri = 0; azii = 0; speci = 0.2; bin_center = 12.7; type = 5;
blobs = [9 12 12 15 2 1; 16 12 12 9 3 0.5];
for cls = {'double', 'single'}
  sino = cast (rayfold_phantom (blobs, np, na, ns, plri, azii, speci, nb, bin_center, type, 'Units', 'physical'), cls{1});
  in = fullfile (work, ['in_' cls{1} '.mat']);
  save ('-v7', in, 'sino', 'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type');
  p = {sino, np, na, ns, plri, azii, speci, nb, bin_center, type};
  g = rayfold_filter (sino, nb, type);
  if (strcmp (cls{1}, 'single'))
    fbp = rayfold_lut32 (g, p{2:end});
  else
    evalc ('fbp = reshape (rayfold_direct64 (g, p{2:end}), nb, nb);');
  end
  expected = {'sirt', {'--iterations', '7', '--nonnegative'}, rayfold_sirt(p{:}, 'Iterations', 7, 'NonNegative', true)
              'cgls', {'--iterations', '5', '--tolerance', '0.01'}, rayfold_cgls(p{:}, 'Iterations', 5, 'Tolerance', 0.01)
              'fbp', {}, fbp};
  for k = 1:rows (expected)
    out = fullfile (work, ['out_' expected{k, 1} '.mat']);
    [status, text] = run_rayfold (program, 'reconstruct', '--method', expected{k, 1}, '--in', in, '--out', out, ...
                              '--quiet', expected{k, 2}{:});
    assert (status == 0, '%s: %s', expected{k, 1}, text);
    written = load (out);
    assert (strcmp (class (written.image), cls{1}) && isequal (size (written.image), [nb nb]), ...
            '%s %s: %s %s', expected{k, 1}, cls{1}, class (written.image), mat2str (size (written.image)));
    assert (isequal (written.image, expected{k, 3}), '%s %s: another image than in Octave', expected{k, 1}, cls{1});
  end
end

refused = {{'--method', 'cgls', '--nonnegative'}, {'--method', 'fbp', '--iterations', '3'}, ...
           {'--method', 'sirt', '--filter', 'Hann'}, {'--method', 'art'}};
for k = 1:numel (refused)
  [status, text] = run_rayfold (program, 'reconstruct', refused{k}{:}, '--in', in, '--out', fullfile (work, 'x.mat'));
  assert (status == 2, 'reconstruct %s: status %d, %s', strjoin (refused{k}), status, text);
end
