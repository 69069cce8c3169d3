% The command-line program against the Octave modules. For each case the
% inputs are made here, the module is called in Octave, the inputs are
% saved to a MAT file and "rayfold run" is called on them: the images must
% be identical bit for bit and the module texts identical (the elapsed
% times rayfold_lut32 prints aside). Then: MAT files the program refuses,
% with the message it must give; a module error passed on; the phantom of
% "rayfold phantom" against rayfold_phantom.m; version 7.3 files.
% Arguments: the rayfold program, the Octave module folder, the matlab/
% folder, a scratch folder.
1;

function check (ok, varargin)
  if (~ok)
    error (varargin{:});
  end
end

function b = bits (x)
  if (isa (x, 'single'))
    b = typecast (x(:), 'uint32');
  else
    b = typecast (double (x(:)), 'uint64');
  end
end

% The elapsed times differ from call to call; everything else must match.
function t = without_times (t)
  t = regexprep (t, 'clock= ?[0-9.]+', 'clock=T');
end

function p = inputs_for (c)
  p.np = c{3}(1); p.na = c{3}(2); p.ns = c{3}(3);
  p.plri = 0.1; p.azii = 0.2; p.speci = 0.3;
  p.nb = c{2}; p.bin_center = (p.nb + 1) / 2; p.type = c{1};
  mid = floor ((p.nb + 1) / 2);
  blobs = [mid mid mid mid 1.5 1; mid+2 mid-3 mid+1 mid-2 1.2 0.7];
  p.sino = rayfold_phantom (blobs, p.np, p.na, p.ns, p.plri, p.azii, p.speci, p.nb, p.bin_center, p.type);
end

function v = call_octave (module, p)
  v = feval (module, p.sino, p.np, p.na, p.ns, p.plri, p.azii, p.speci, p.nb, p.bin_center, p.type);
end

addpath (fileparts (mfilename ('fullpath')));   % run_rayfold
args = argv ();
program = args{1};
addpath (args{3});
addpath (args{2});   % in front: matlab/ holds help files with the modules' names
work = args{4};
if (exist (work, 'dir'))
  confirm_recursive_rmdir (false);
  rmdir (work, 's');
end
mkdir (work);
names = {'sino', 'np', 'na', 'ns', 'plri', 'azii', 'speci', 'nb', 'bin_center', 'type'};

% ---- images and texts, program against Octave ----
%          type nb  [np na ns]  sino class  scalar class  MAT format
shapes = {1,   10, [4 3 5],    'same',     'double',     '-v6'
          7,   33, [1 1 24],   'same',     'double',     '-v7'
          14,  16, [5 4 1],    'same',     'double',     '-v6'
          1,   9,  [3 4 3],    'double',   'int32',      '-v7'
          7,   32, [1 1 17],   'single',   'single',     '-v6'
          14,  15, [4 5 1],    'int16',    'uint8',      '-v7'};
modules = {'rayfold_lut32', 'rayfold_direct64', 'rayfold_direct64_legacy', 'rayfold_direct32'};
for m = 1:numel (modules)
  module = modules{m};
  native = 'double';
  if (any (strcmp (module, {'rayfold_lut32', 'rayfold_direct32'})))
    native = 'single';
  end
  for k = 1:rows (shapes)
    c = shapes(k, :);
    p = inputs_for (c);
    sino_class = c{4};
    if (strcmp (sino_class, 'same'))
      sino_class = native;
    end
    if (strcmp (sino_class, 'int16'))
      p.sino = p.sino * 1000;
    end
    p.sino = cast (p.sino, sino_class);
    for n = 2:numel (names)
      p.(names{n}) = cast (p.(names{n}), c{5});
    end
    label = sprintf ('%s type %d nb %d (%s sino, %s scalars, %s)', module, c{1}, c{2}, sino_class, c{5}, c{6});

    text = evalc ('expected = call_octave (module, p);');
    in = fullfile (work, 'in.mat');
    out = fullfile (work, 'out.mat');
    transcript = fullfile (work, 'transcript.txt');
    save (c{6}, in, '-struct', 'p');
    [status, output] = run_rayfold (program, 'run', '--module', module, '--in', in, '--out', out, ...
                                '--transcript', transcript);
    check (status == 0, '%s: rayfold run failed:\n%s', label, output);
    got = load (out).image;
    check (strcmp (class (got), class (expected)) && isequal (size (got), size (expected)), ...
           '%s: image is %s %s, Octave''s %s %s', label, class (got), mat2str (size (got)), ...
           class (expected), mat2str (size (expected)));
    check (isequal (bits (got), bits (expected)), '%s: images differ', label);
    check (strcmp (without_times (fileread (transcript)), without_times (text)), ...
           '%s: texts differ:\n[%s]\n[%s]', label, fileread (transcript), text);
  end
end

% ---- files the program refuses, and what it must say ----
p = inputs_for ({7, 16, [1 1 8]});
p.sino = single (p.sino);
%        variable      stored value      the message must contain
bad = {'nb',          [],               'variable ''nb'' in .* is missing'
       'np',          'one',            'variable ''np'' in .* is 1x3 char; expected a real numeric scalar'
       'ns',          [8 8],            'variable ''ns'' in .* is 1x2 double; expected a scalar'
       'type',        true,             'variable ''type'' in .* is 1x1 logical; expected a real numeric scalar'
       'bin_center',  8.5 + 1i,         'variable ''bin_center'' in .* is complex'
       'sino',        zeros(5, 1),      'variable ''sino'' in .* has 5 elements; expected np\*na\*ns\*nb = 128'};
for k = 1:rows (bad)
  q = p;
  if (isempty (bad{k, 2}))
    q = rmfield (q, bad{k, 1});
  else
    q.(bad{k, 1}) = bad{k, 2};
  end
  in = fullfile (work, 'bad.mat');
  out = fullfile (work, 'bad_out.mat');
  save ('-v7', in, '-struct', 'q');
  [status, output] = run_rayfold (program, 'run', '--module', 'rayfold_lut32', '--in', in, '--out', out);
  check (status ~= 0 && ~isempty (regexp (output, bad{k, 3}, 'once')) && ~exist (out, 'file'), ...
         'refusing %s: status %d, output:\n%s', bad{k, 1}, status, output);
end

% Files Octave writes without -v7 are not MAT files; the refusal says what
% the file is and how to save it.
%          save option   the message must contain
formats = {'-text',      'in Octave''s text format; save it in Octave with save\(''-v7'''
           '-hdf5',      'an HDF5 file, as Octave''s save -hdf5 writes; save it in Octave with save\(''-v7'''
           '-binary',    'in Octave''s binary format; save it in Octave with save\(''-v7'''};
for k = 1:rows (formats)
  in = fullfile (work, 'octave_format.data');
  out = fullfile (work, 'octave_format_out.mat');
  save (formats{k, 1}, in, '-struct', 'p');
  [status, output] = run_rayfold (program, 'run', '--module', 'rayfold_lut32', '--in', in, '--out', out);
  check (status == 1 && ~isempty (regexp (output, formats{k, 2}, 'once')) && ~exist (out, 'file'), ...
         'a file saved with %s: status %d, output:\n%s', formats{k, 1}, status, output);
end

% A module's own refusal is passed on word for word.
q = p;
q.type = 9;
try
  call_octave ('rayfold_direct64', q);
  error ('type 9 was accepted');
catch err
  message = regexprep (err.message, '^rayfold_direct64: ', '');   % Octave names the module first
end
save ('-v6', in, '-struct', 'q');
[status, output] = run_rayfold (program, 'run', '--module', 'rayfold_direct64', '--in', in, '--out', out);
check (status ~= 0 && ~isempty (strfind (output, message)) && ~exist (out, 'file'), ...
       'module error: status %d, expected "%s" in:\n%s', status, message, output);

% ---- "rayfold phantom" against rayfold_phantom.m, every type, both units ----
for t = [1 2 3 4 5 6 7 14]
  for units = {'peak', 'physical'}
    f = fullfile (work, 'phantom.mat');
    [status, output] = run_rayfold (program, 'phantom', '--type', num2str (t), '--nb', '13', '--angles', '3', ...
                                '--plri', '0.3', '--azii', '0.5', '--speci', '0.7', '--units', units{1}, '--out', f);
    check (status == 0, 'rayfold phantom failed:\n%s', output);
    s = load (f);
    mine = rayfold_phantom (s.blobs, s.np, s.na, s.ns, s.plri, s.azii, s.speci, s.nb, s.bin_center, s.type, ...
                            'Units', units{1});
    check (isequal (size (mine), size (s.sino)) && max (abs (mine - s.sino)) <= 1e-12 * max (abs (s.sino)), ...
           'type %d, %s units: the phantoms differ by %g', t, units{1}, max (abs (mine(:) - s.sino(:))));
  end
end
% The default is the projection peak; the option is checked.
check (isequal (rayfold_phantom ([7 7 7 7 1.5 2], 1, 1, 4, 0, 0, 0, 13, 7, 5), ...
                rayfold_phantom ([7 7 7 7 1.5 2], 1, 1, 4, 0, 0, 0, 13, 7, 5, 'units', 'Peak')), ...
       'rayfold_phantom: the default units are not the projection peak');
for bad = {{'Units', 'metres'}, {'Scale', 'physical'}, {'Units'}}
  try
    rayfold_phantom ([7 7 7 7 1.5 2], 1, 1, 4, 0, 0, 0, 13, 7, 5, bad{1}{:});
    error ('rayfold_phantom accepted %s', strjoin (bad{1}, ', '));
  catch err
    check (~isempty (strfind (err.message, 'rayfold_phantom: ')), 'rayfold_phantom: %s', err.message);
  end
end

% ---- "rayfold run --filter" against rayfold_reconstruct, bit for bit ----
for m = {'rayfold_lut32', 'rayfold_direct64'}
  for sino_class = {'single', 'double'}
    p = inputs_for ({14, 12, [3 4 1]});
    p.sino = cast (p.sino, sino_class{1});
    in = fullfile (work, 'in.mat');
    out = fullfile (work, 'out.mat');
    save ('-v7', in, '-struct', 'p');
    [status, output] = run_rayfold (program, 'run', '--module', m{1}, '--in', in, '--out', out, '--filter', 'hann');
    check (status == 0, 'rayfold run --filter failed:\n%s', output);
    evalc ('expected = rayfold_reconstruct (p.sino, p.np, p.na, p.ns, p.plri, p.azii, p.speci, p.nb, p.bin_center, p.type, ''Filter'', ''Hann'', ''Module'', m{1});');
    got = load (out).image;
    check (isequal (bits (got(:)), bits (expected(:))), '%s, %s sino: run --filter differs from rayfold_reconstruct', m{1}, sino_class{1});
  end
end

% ---- version 7.3: read by the program, written by it ----
f5 = fullfile (work, 'phantom5.mat');
f73 = fullfile (work, 'phantom73.mat');
out = fullfile (work, 'image.mat');
run_rayfold (program, 'phantom', '--type', '14', '--nb', '12', '--class', 'single', '--out', f5);
run_rayfold (program, 'phantom', '--type', '14', '--nb', '12', '--class', 'single', '--format', '7.3', '--out', f73);
[s5, o5] = run_rayfold (program, 'run', '--module', 'rayfold_lut32', '--in', f5, '--out', out);
[s73, o73] = run_rayfold (program, 'run', '--module', 'rayfold_lut32', '--in', f73, '--out', [out, '.73'], ...
                      '--format', '7.3');
check (s5 == 0 && s73 == 0, 'version 7.3 runs failed:\n%s\n%s', o5, o73);
% Octave reads a version 7.3 single array as double; widening is exact.
check (isequal (bits (double (load (out).image)), bits (load ([out, '.73']).image)), 'version 7.3 image differs');

printf ('rayfold and the Octave modules agree\n');
