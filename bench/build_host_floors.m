function build_host_floors (floor_dir)
  % Builds the host's floors into floor_dir with mkoctfile: host_floor.cpp,
  % and host_floor_calls.cpp once for each step of rayfold_lut32's host calls
  % it adds (host_floor_inputs, host_floor_line, host_floor_texts).
  here = fileparts (mfilename ('fullpath'));
  root = fileparts (here);
  mkoctfile ('--mex', '-o', fullfile (floor_dir, 'host_floor.mex'), fullfile (here, 'host_floor.cpp'));
  steps = {'inputs', 'line', 'texts'};
  for k = 1:numel (steps)
    mkoctfile ('--mex', sprintf ('-DHOST_CALLS=%d', k), ['-I' root], '-o', ...
               fullfile (floor_dir, ['host_floor_' steps{k} '.mex']), fullfile (here, 'host_floor_calls.cpp'), ...
               fullfile (root, 'lut', 'scan_preset.cpp'));
  end
end
