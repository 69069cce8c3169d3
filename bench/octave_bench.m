function octave_bench (module_dir, repeat)
  % The modules from Octave, at the thread count of the environment
  % (OMP_NUM_THREADS=1 for one core), beside the host's floor: a module
  % (host_floor.cpp, built here with mkoctfile) that only creates and
  % returns an array of the same class and size with the same host call.
  % For rayfold_lut32 it prints call time - pass time (the clock of its
  % progress lines) as a ratio to that floor, then the same less our own
  % work before the passes (checks, memory rule, angle tables, kept
  % positions), which the embedded benchmark beside the modules times
  % (rayfold_bench --set-up): what is left is the host's share. On the 2-D
  % job it also times the image package's iradon(..., 'linear', 'none')
  % where that package is installed.
  %
  %   octave-cli --eval "addpath('bench'); octave_bench('build/mex')"
  if (nargin < 2)
    repeat = 5;
  end
  addpath (module_dir);
  floor_dir = tempname ();
  mkdir (floor_dir);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false, 'local') || rmdir (floor_dir, 's'));
  here = fileparts (mfilename ('fullpath'));
  mkoctfile ('--mex', '-o', fullfile (floor_dir, 'host_floor.mex'), fullfile (here, 'host_floor.cpp'));
  addpath (floor_dir);
  have_iradon = ~isempty (pkg ('list', 'image'));
  if (have_iradon)
    pkg load image
  else
    printf ('the image package is not installed: the iradon column is skipped\n');
  end
  bench = fullfile (module_dir, '..', 'bench', 'rayfold_bench');
  printf ('OMP_NUM_THREADS=%s, best of %d\n', getenv ('OMP_NUM_THREADS'), repeat);
  %        name                         type  nb   np  na  ns  image dimensions
  cases = {'4-D type 1, nb 64, 16 angles', 1,  64, 16, 16, 16, [64 64 64 64];
           '2-D type 7, nb 256, ns 180',   7, 256,  1,  1, 180, [256 256]};
  for c = 1:rows (cases)
    [name, type, nb, np, na, ns, dims] = cases{c, :};
    sino = rand (nb * ns * na * np, 1);
    args = {np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, type};
    % The floor inside evalc, as the module's call is timed (its progress
    % text is captured there): the wrapper's cost is in both.
    floor_single = best_of (repeat, @() quiet_call (@host_floor, 'single', {dims}));
    floor_double = best_of (repeat, @() quiet_call (@host_floor, 'double', {[prod(dims) 1]}));
    % The pass clock ticks in milliseconds: over many calls the mean of
    % call - passes comes near its true value where one call's does not.
    [call, beside] = lut_call (repeat, single (sino), args);
    set_up = set_up_time (bench, name, repeat);
    printf ('%s\n  host floor, single %8.4f s, double column %8.4f s\n', name, floor_single, floor_double);
    printf ('  rayfold_lut32    %8.4f s, (call - passes) %8.5f s = %.2f x the floor\n', call, beside, ...
            beside / floor_single);
    if (isfinite (set_up))
      printf (['  rayfold_lut32    our set-up before the passes %8.5f s (rayfold_bench --set-up); ', ...
               'the host''s share (call - set-up - passes) %8.5f s = %.2f x the floor\n'], set_up, ...
              beside - set_up, (beside - set_up) / floor_single);
    else
      printf ('  rayfold_bench is not built beside the modules: the set-up is not timed\n');
    end
    for m = {'rayfold_direct64', 'rayfold_direct32'}
      data = sino;
      if (strcmp (m{1}, 'rayfold_direct32'))
        data = single (sino);
      end
      f = str2func (m{1});
      printf ('  %-16s %8.4f s\n', m{1}, best_of (repeat, @() quiet_call (f, data, args)));
    end
    if (have_iradon && type == 7)
      theta = (0:ns-1) * 180 / ns - 90;
      two_d = reshape (sino, nb, ns);
      printf ('  iradon           %8.4f s\n', best_of (repeat, @() iradon (two_d, theta, 'linear', 'none', 1, nb)));
    end
  end
end

% A call's output, its printed text dropped.
function out = quiet_call (f, first, rest)
  [~, out] = evalc ('f (first, rest{:});');
end

function t = best_of (repeat, run)
  t = inf;
  for r = 1:repeat
    t0 = tic ();
    out = run ();
    t = min (t, toc (t0));
    clear out
  end
end

% The best call time, and the mean of call time - pass time (the last
% clock of the progress lines) over the faster half of at least `repeat`
% calls, and as many more as fit in about 2 s: the readings are whole
% milliseconds, so a median would keep their rounding, but a mean over calls
% that start at any moment within a tick does not.
function [call, beside] = lut_call (repeat, sino, args)
  t0 = tic ();
  [~, image] = evalc ('rayfold_lut32 (sino, args{:});');
  clear image
  calls = max (repeat, min (100, ceil (2 / toc (t0))));
  times = zeros (calls, 2);
  for r = 1:calls
    t0 = tic ();
    [text, image] = evalc ('rayfold_lut32 (sino, args{:});');
    times(r, 1) = toc (t0);
    clear image
    times(r, 2) = sscanf (text(strfind (text, 'DONE. clock=') + 12:end), '%f', 1);
  end
  call = min (times(:, 1));
  faster = times(:, 1) <= median (times(:, 1));
  beside = mean (times(faster, 1) - times(faster, 2));
end

% rayfold_lut32's work before its passes on the case of this name, from the
% embedded benchmark at the same thread count; NaN where it is not built.
function t = set_up_time (bench, name, repeat)
  t = NaN;
  if (exist (bench, 'file') != 2)
    return
  end
  [status, text] = system (sprintf ('"%s" --set-up --only "%s" --repeat %d', bench, name, max (repeat, 9)));
  at = strfind (text, 'set-up rayfold_lut32 ');
  if (status == 0 && ~isempty (at))
    t = sscanf (text(at(1) + 21:end), '%f', 1) / 1000;
  end
end
