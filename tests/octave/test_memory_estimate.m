function test_memory_estimate (module_dir)
  % The memory a module plans for against what the Octave session really
  % holds at the peak of the call (the module's buffers, then Octave's copy
  % of the returned array), and the refusal at the boundary of that plan.
  addpath (module_dir);
  % module, class of sino, nb, np, na, ns, type: image, work buffers,
  % converted sino and Octave's copy each dominate somewhere.
  cases = {'rayfold_direct64',        'double', 56,   1,  1, 1,    1
           'rayfold_direct64_legacy', 'double', 56,   1,  1, 1,    1
           'rayfold_direct64',        'single', 1500, 1,  1, 2000, 5
           'rayfold_direct32',        'single', 1500, 1,  1, 2000, 5
           'rayfold_direct32',        'double', 200,  40, 40, 1,   14
           'rayfold_lut32',           'single', 56,   1,  1, 1,    1
           'rayfold_lut32',           'double', 200,  40, 40, 1,   14
           'rayfold_lut32',           'single', 256,  1,  1, 64,   7};
  slack = 4 * 2^20;   % the session's own bookkeeping during a call
  for k = 1:rows (cases)
    [name, cls, nb, np, na, ns, type] = cases{k, :};
    args = {ones(nb * ns * na * np, 1, cls), np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, type};
    planned = planned_bytes (name, args);
    held = peak_of_call (name, args);
    printf ('%-24s %-6s nb %4d type %2d: planned %7.1f MiB, held %7.1f MiB\n', ...
            name, cls, nb, type, planned / 2^20, held / 2^20);
    assert (held <= planned + slack, '%s, case %d: %g bytes held, only %g planned', name, k, held, planned);
  end

  % Calls that once got the session killed on a machine of 23.5 GiB plan for
  % their image twice over: a refusal there, wherever the memory is short.
  big = {'rayfold_direct64', {ones(200, 1), 1, 1, 1, 0, 0, 0, 200, 100.5, 1}, 2 * 8 * 200^4
         'rayfold_lut32', {ones(240, 1, 'single'), 1, 1, 1, 0, 0, 0, 240, 120.5, 1}, 2 * 4 * 240^4};
  for k = 1:rows (big)
    assert (planned_bytes (big{k, 1}, big{k, 2}) >= big{k, 3}, '%s plans for less than the image and its copy', big{k, 1});
  end

  % At a limit of 0.1 GiB a double 4-D image of nb 50 (47.7 MiB, with
  % Octave's copy 95.4 MiB) fits, one of nb 51 (51.6 MiB) does not, though
  % it alone would.
  setenv ('RAYFOLD_MEMORY_LIMIT', '0.1');
  unwind_protect
    for nb = [50 51]
      args = {zeros(nb, 1), 1, 1, 1, 0, 0, 0, nb, (nb + 1) / 2, 1};
      try
        evalc ('image = rayfold_direct64 (args{:});');
        assert (nb == 50, 'nb %d: accepted beyond the limit', nb);
        assert (numel (image) == nb^4 && ! any (image));
      catch err
        assert (nb == 51, 'nb %d: %s', nb, err.message);
        assert (! isempty (strfind (err.message, 'more than the 0.1 GiB of memory available now.')), err.message);
      end
    end
  unwind_protect_cleanup
    unsetenv ('RAYFOLD_MEMORY_LIMIT');
  end_unwind_protect
end

% The bytes a call plans for, read from its refusal under a tiny limit (the
% message gives three digits: the upper end of what they stand for).
function bytes = planned_bytes (name, args)
  setenv ('RAYFOLD_MEMORY_LIMIT', '1e-12');
  unwind_protect
    message = failure_message (name, 1, args);
  unwind_protect_cleanup
    unsetenv ('RAYFOLD_MEMORY_LIMIT');
  end_unwind_protect
  digits = regexp (message, '^These inputs need ([\d.e+-]+) GiB', 'tokens', 'once');
  assert (! isempty (digits), message);
  gib = str2double (digits{1});
  bytes = (gib + 0.5 * 10^(floor (log10 (gib)) - 2)) * 2^30;
end

% Bytes the session holds at the peak of the call beyond what it held before.
function bytes = peak_of_call (name, args)
  before = status_kib ('VmRSS');
  fid = fopen ('/proc/self/clear_refs', 'w');   % restarts the peak at the present size
  assert (fid >= 0, 'cannot reset the peak size of this process');
  fprintf (fid, '5');
  fclose (fid);
  evalc ('image = feval (name, args{:});');
  bytes = (status_kib ('VmHWM') - before) * 1024;
end

function kib = status_kib (field)
  s = fileread ('/proc/self/status');
  kib = str2double (regexp (s, [field ':\s*(\d+)'], 'tokens', 'once'){1});
end
