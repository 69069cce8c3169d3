function octave_bench (module_dir, repeat)
  % The modules from Octave, at the thread count of the environment
  % (OMP_NUM_THREADS=1 for one core), beside the host's floor: a module
  % (host_floor.cpp, built here with mkoctfile) that only creates and
  % returns an array of the same class and size with the same host call.
  % For rayfold_lut32 it prints call time - pass time (the clock of its
  % progress lines) as a ratio to that floor, and on the 2-D job the image
  % package's iradon(..., 'linear', 'none') where that package is installed.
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
  printf ('OMP_NUM_THREADS=%s, best of %d\n', getenv ('OMP_NUM_THREADS'), repeat);
  %        name                         type  nb   np  na  ns  image dimensions
  cases = {'4-D type 1, nb 64, 16 angles', 1,  64, 16, 16, 16, [64 64 64 64];
           '2-D type 7, nb 256, ns 180',   7, 256,  1,  1, 180, [256 256]};
  for c = 1:rows (cases)
    [name, type, nb, np, na, ns, dims] = cases{c, :};
    sino = rand (nb * ns * na * np, 1);
    args = {np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, type};
    floor_single = best_of (repeat, @() host_floor ('single', dims));
    floor_double = best_of (repeat, @() host_floor ('double', [prod(dims) 1]));
    [call, pass] = lut_call (repeat, single (sino), args);
    printf ('%s\n  host floor, single %8.4f s, double column %8.4f s\n', name, floor_single, floor_double);
    printf ('  rayfold_lut32    %8.4f s, passes %8.4f s, (call - passes) / floor %.2f\n', ...
            call, pass, (call - pass) / floor_single);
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

% A module's image, its progress text dropped.
function image = quiet_call (f, data, args)
  [~, image] = evalc ('f (data, args{:});');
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

% The call's time and its passes' time, the last clock of its progress lines.
function [call, pass] = lut_call (repeat, sino, args)
  call = inf;
  for r = 1:repeat
    t0 = tic ();
    [text, image] = evalc ('rayfold_lut32 (sino, args{:});');
    t = toc (t0);
    clear image
    if (t < call)
      call = t;
      pass = sscanf (text(strfind (text, 'DONE. clock=') + 12:end), '%f', 1);
    end
  end
end
