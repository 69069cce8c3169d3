function cleanup = build_host_floors ()
  % Builds the host's floors with mkoctfile into a fresh temporary folder and
  % puts it on the path: host_floor.cpp, and host_floor_calls.cpp once for
  % each step of rayfold_lut32's host calls it adds (host_floor_inputs,
  % host_floor_line, host_floor_texts, host_floor_written). The folder goes
  % when the caller lets go of `cleanup`.
  floor_dir = tempname ();
  mkdir (floor_dir);
  cleanup = onCleanup (@() confirm_recursive_rmdir (false, 'local') || rmdir (floor_dir, 's'));
  here = fileparts (mfilename ('fullpath'));
  root = fileparts (here);
  mkoctfile ('--mex', '-o', fullfile (floor_dir, 'host_floor.mex'), fullfile (here, 'host_floor.cpp'));
  steps = {'inputs', 'line', 'texts', 'written'};
  for k = 1:numel (steps)
    mkoctfile ('--mex', sprintf ('-DHOST_CALLS=%d', k), ['-I' root], '-o', ...
               fullfile (floor_dir, ['host_floor_' steps{k} '.mex']), fullfile (here, 'host_floor_calls.cpp'), ...
               fullfile (root, 'lut', 'scan_preset.cpp'));
  end
  addpath (floor_dir);
end
