function octave_bench (module_dir, repeat)
  % The modules from Octave, at the thread count of the environment
  % (OMP_NUM_THREADS=1 for one core), beside the host's floors, built here
  % with mkoctfile: host_floor.cpp only creates and returns an array of the
  % same class and size with the same host call; host_floor_calls.cpp takes
  % rayfold_lut32's ten inputs and makes its other host calls too (reading
  % the inputs, showing the parameter line, printing and flushing the
  % progress texts), in three builds that add them one by one, and a fourth
  % that also writes every value of its image (as a module's passes do: the
  % host then handles an image whose pages are in use). For
  % rayfold_lut32 it prints call time - pass time (the clock of its progress
  % lines) as a ratio to each floor, then the same less our own work before
  % the passes (checks, memory rule, angle tables, kept positions), which the
  % embedded benchmark beside the modules times (rayfold_bench --set-up):
  % what is left is the host's share. On the 2-D job it also times the image
  % package's iradon(..., 'linear', 'none') where that package is installed.
  % On every case it times rayfold_filter on the same data, single and
  % double, as a share of the faster module's call of that class timed here.
  %
  %   octave-cli --eval "addpath('bench'); octave_bench('build/mex')"
  if (nargin < 2)
    repeat = 5;
  end
  addpath (module_dir);
  cleanup = build_host_floors ();
  have_iradon = ~isempty (pkg ('list', 'image'));
  if (have_iradon)
    pkg load image
  else
    printf ('the image package is not installed: the iradon column is skipped\n');
  end
  bench = fullfile (module_dir, '..', 'bench', 'rayfold_bench');
  printf ('OMP_NUM_THREADS=%s, best of %d\n', getenv ('OMP_NUM_THREADS'), repeat);
  stolen = stolen_seconds ();
  started = tic ();
  %        name                         type  nb   np  na  ns  image dimensions
  cases = {'4-D type 1, nb 64, 16 angles',   1,  64, 16, 16, 16, [64 64 64 64];
           '3-D type 14, nb 128, 32/32/16', 14, 128, 32, 32, 16, [128 128 128];
           '2-D type 7, nb 256, ns 180',     7, 256,  1,  1, 180, [256 256]};
  for c = 1:rows (cases)
    [name, type, nb, np, na, ns, dims] = cases{c, :};
    sino = rand (nb * ns * na * np, 1);
    args = {np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, type};
    % The floors inside evalc, as the module's call is timed (its progress
    % text is captured there): the wrapper's cost is in both.
    floor_double = best_of (repeat, @() quiet_call (@host_floor, 'double', {[prod(dims) 1]}));
    t = host_share (repeat, single (sino), args, dims);
    set_up = set_up_time (bench, name, repeat);
    printf ('%s\n  host floor, single %8.3f ms, double column %8.3f ms\n', name, 1e3 * t.floor, 1e3 * floor_double);
    printf (['  floors with rayfold_lut32''s inputs: reading them %.3f ms; and its parameter line %.3f ms; ', ...
             'and its progress texts %.3f ms, that last right after a module call %.3f ms\n'], ...
            1e3 * [t.inputs, t.line, t.texts, t.texts_after]);
    printf (['  rayfold_lut32    %8.4f s, (call - passes) %.3f ms +- %.3f (mean of the faster %d of %d calls; ', ...
             'the pass clock ticks in ms)\n'], t.call, 1e3 * t.beside, 1e3 * t.error, t.used, t.calls);
    print_ratios ('call - passes', t.beside, t);
    printf (['  floor whose image is written (host_floor_written): call - its writing %.3f ms ', ...
             '(its writing %.3f ms)\n'], 1e3 * t.written, 1e3 * t.writing);
    if (isfinite (set_up))
      printf ('  rayfold_lut32    our set-up before the passes %.3f ms (rayfold_bench --set-up)\n', 1e3 * set_up);
      print_ratios ('the host''s share (call - set-up - passes)', t.beside - set_up, t);
    else
      printf ('  rayfold_bench is not built beside the modules: the set-up is not timed\n');
    end
    fastest = struct ('single', {{'rayfold_lut32', t.call}}, 'double', {{'', inf}});
    for m = {'rayfold_direct64', 'rayfold_direct32'}
      class_name = 'double';
      if (strcmp (m{1}, 'rayfold_direct32'))
        class_name = 'single';
      end
      seconds = best_of (repeat, @() quiet_call (str2func (m{1}), cast (sino, class_name), args));
      printf ('  %-16s %8.4f s\n', m{1}, seconds);
      if (seconds < fastest.(class_name){2})
        fastest.(class_name) = {m{1}, seconds};
      end
    end
    for class_name = {'single', 'double'}
      data = cast (sino, class_name{1});
      seconds = best_of (repeat, @() rayfold_filter (data, nb, type));
      [module, of] = fastest.(class_name{1}){:};
      printf ('  rayfold_filter, %-6s %8.4f s, %.1f %% of %s''s call\n', class_name{1}, seconds, 100 * seconds / of, module);
    end
    if (have_iradon && type == 7)
      theta = (0:ns-1) * 180 / ns - 90;
      two_d = reshape (sino, nb, ns);
      printf ('  iradon           %8.4f s\n', best_of (repeat, @() iradon (two_d, theta, 'linear', 'none', 1, nb)));
    end
  end
  printf ('machine: load average %s; processor time taken by the virtual machine''s host: %.0f s in %.0f s\n', ...
          load_average (), stolen_seconds () - stolen, toc (started));
end

% The processor time the virtual machine's host took from all its cores
% (steal, the eighth figure of /proc/stat's cpu line, in 1/100 s); NaN where
% the system does not say.
function s = stolen_seconds ()
  s = NaN;
  [fid, ~] = fopen ('/proc/stat', 'r');
  if (fid < 0)
    return
  end
  line = fgetl (fid);
  fclose (fid);
  v = sscanf (line(5:end), '%f');
  if (numel (v) >= 8)
    s = v(8) / 100;
  end
end

function text = load_average ()
  text = 'unknown';
  [fid, ~] = fopen ('/proc/loadavg', 'r');
  if (fid >= 0)
    fields = strsplit (strtrim (fgetl (fid)));
    fclose (fid);
    text = strjoin (fields(1:min (3, end)), ' ');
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

function print_ratios (label, seconds, t)
  printf ('    %s %.3f ms = %.2f x the floor that only creates the image (host_floor)\n', label, 1e3 * seconds, ...
          seconds / t.floor);
  printf (['    %s %.3f ms = %.2f x the floor that makes the same host calls (host_floor_texts), ', ...
           '%.2f x that floor right after a module call\n'], label, 1e3 * seconds, seconds / t.texts, ...
          seconds / t.texts_after);
  printf ('    %s %.3f ms = %.2f x the floor that writes its image too (host_floor_written, less its writing)\n', ...
          label, 1e3 * seconds, seconds / t.written);
end

% rayfold_lut32's call beside the floors, in rounds of one call of each, as
% many as fit in about 10 s (at least `repeat`, at most 200): the module,
% the floor with its host calls right after it (the host's code and data as
% a long pass leaves them in the caches), then each floor again. Of each it
% keeps the mean over the faster half of the rounds. For the module that is
% the mean of call time - pass time (the last clock of its progress lines):
% the readings are whole milliseconds, so a median would keep their
% rounding, but a mean over calls that start at any moment within a tick
% does not; its standard error is given.
function t = host_share (repeat, sino, args, dims)
  floors = {@() quiet_call (@host_floor, 'single', {dims}), @() quiet_call (@host_floor_inputs, sino, args), ...
            @() quiet_call (@host_floor_line, sino, args), @() quiet_call (@host_floor_texts, sino, args)};
  started = tic ();
  times = zeros (200, 9);
  calls = 0;
  while (calls < 200 && (calls < repeat || toc (started) < 10))
    calls++;
    t0 = tic ();
    [text, image] = evalc ('rayfold_lut32 (sino, args{:});');
    times(calls, 1) = toc (t0);
    clear image
    times(calls, 2) = done_clock (text);
    times(calls, 3) = best_of (1, floors{4});
    for k = 1:numel (floors)
      times(calls, 3 + k) = best_of (1, floors{k});
    end
    t0 = tic ();
    [text, image] = evalc ('host_floor_written (sino, args{:});');
    times(calls, 8) = toc (t0);
    clear image
    times(calls, 9) = done_clock (text);
  end
  times = times(1:calls, :);
  faster = times(:, 1) <= median (times(:, 1));
  beside = times(faster, 1) - times(faster, 2);
  t.call = min (times(:, 1));
  t.beside = mean (beside);
  t.error = std (beside) / sqrt (numel (beside));
  t.used = numel (beside);
  t.calls = calls;
  floor_time = @(k) mean (times(times(:, k) <= median (times(:, k)), k));
  t.texts_after = floor_time (3);
  t.floor = floor_time (4);
  t.inputs = floor_time (5);
  t.line = floor_time (6);
  t.texts = floor_time (7);
  written = times(:, 8) <= median (times(:, 8));
  t.written = mean (times(written, 8) - times(written, 9));
  t.writing = mean (times(written, 9));
end

% The clock of a call's last progress text, in seconds.
function seconds = done_clock (text)
  seconds = sscanf (text(strfind (text, 'DONE. clock=') + 12:end), '%f', 1);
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
