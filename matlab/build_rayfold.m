function files = build_rayfold (outdir)
%BUILD_RAYFOLD Compile the rayfold modules with the mex command.
%   BUILD_RAYFOLD compiles rayfold_lut32, rayfold_direct64,
%   rayfold_direct64_legacy, rayfold_direct32, rayfold_filter,
%   rayfold_project and rayfold_iterate from the sources of this source tree
%   into the folder of this file, next to their help texts and new_line.m.
%   BUILD_RAYFOLD(OUTDIR) compiles them into OUTDIR and copies the help
%   texts, new_line.m, rayfold_phantom.m, rayfold_reconstruct.m,
%   rayfold_sirt.m, rayfold_cgls.m and rayfold_iterative_call.m there too.
%   FILES = BUILD_RAYFOLD(...) returns the paths of the seven modules.
%   rayfold_filter links FFTW 3 (libfftw3 and libfftw3f; on Debian the
%   package libfftw3-dev).
%
%   Runs in MATLAB (with a configured C++ compiler, see "mex -setup C++")
%   and in Octave (which needs its development files, mkoctfile). The
%   modules are compiled with exact IEEE rounding (no contraction into fused
%   multiply-adds, no fast-math), with OpenMP, export their entry alone and
%   stay loaded once loaded. On Windows, MATLAB's compiler should be
%   MinGW-w64 (the flags are those our Windows cross-build is tested with);
%   the modules then carry the compiler's runtimes inside. Octave on Linux
%   is what this is tested with; MATLAB and other platforms are untested.
%
%   Example:
%     build_rayfold ();   % then add this folder to the path
%
%   See also RAYFOLD_LUT32, RAYFOLD_DIRECT64, RAYFOLD_DIRECT64_LEGACY, RAYFOLD_DIRECT32, RAYFOLD_FILTER.

  here = fileparts (mfilename ('fullpath'));
  root = fileparts (here);
  if (nargin < 1 || isempty (outdir))
    outdir = here;
  end
  if (~exist (outdir, 'dir'))
    mkdir (outdir);
  end

  in_octave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  % What each module is built from: the lists of cmake/rayfold_targets.cmake
  % and cmake/rayfold_modules.cmake (the Octave test of this function fails
  % when they part). Octave's interrupt flag can be read; MATLAB's cannot.
  % Each host shows printed text at once in its own way.
  if (in_octave)
    interrupt = 'host/interrupt_octave.cpp';
    display = 'host/call_display_octave.cpp';
  else
    interrupt = 'host/interrupt_none.cpp';
    display = 'host/call_display_matlab.cpp';
  end
  shared = {'common/available_memory.cpp', 'common/memory_needs.cpp', 'host/input_values.cpp', ...
            'host/input_checks.cpp', 'lut/scan_preset.cpp', 'host/stay_loaded.cpp', interrupt, display};
  lut = {'lut/lut_setup.cpp', 'lut/ray_bin_table.cpp', 'lut/backproject_three_pass.cpp', 'lut/lut_checks.cpp'};
  direct = {'host/upper_entry.cpp', 'host/upper_binding.cpp', 'direct/direct_setup.cpp', ...
            'direct/direct_sizes.cpp', 'direct/direct_backproject.cpp'};
  filter = {'filter/filter_window.cpp', 'filter/filter_response.cpp', 'filter/filter_projections.cpp', ...
            'filter/fftw_plan_cache.cpp'};
  fftw = {'-lfftw3', '-lfftw3f'};   % the filter's transforms: FFTW 3 (Debian: libfftw3-dev)
  project = {'lut/lut_setup.cpp', 'lut/ray_bin_table.cpp', 'direct/direct_setup.cpp', ...
             'project/projector_rays.cpp', 'project/forward_project.cpp', 'project/projector_inputs.cpp'};
  iterate = [project, {'lut/backproject_three_pass.cpp', 'host/upper_binding.cpp', 'direct/direct_sizes.cpp', ...
                       'direct/direct_backproject.cpp', 'iterative/solvers.cpp', 'iterative/module_operators.cpp'}];
  modules = {'rayfold_lut32',           'lower', [{'lut/lut_gateway.cpp'}, shared, lut], {}
             'rayfold_direct64',        'upper', [{'direct/rayfold_direct64.cpp'}, shared, direct], {}
             'rayfold_direct64_legacy', 'upper', [{'direct/rayfold_direct64_legacy.cpp'}, shared, direct], {}
             'rayfold_direct32',        'upper', [{'direct/rayfold_direct32.cpp'}, shared, direct], {}
             'rayfold_filter',          'lower', [{'filter/filter_gateway.cpp'}, shared, filter], fftw
             'rayfold_project',         'lower', [{'project/project_gateway.cpp'}, shared, project], {}
             'rayfold_iterate',         'lower', [{'iterative/iterate_gateway.cpp'}, shared, iterate], {}};

  files = cell (1, size (modules, 1));
  for k = 1:size (modules, 1)
    [name, binding, sources, libraries] = modules{k, :};
    sources = [cellfun(@(s) fullfile (root, s), sources, 'UniformOutput', false), libraries];
    map = fullfile (root, 'host', [binding '_entry.map']);
    fprintf ('build_rayfold: %s\n', name);
    if (in_octave)
      files{k} = build_with_octave (root, outdir, name, map, sources);
    else
      files{k} = build_with_matlab (root, outdir, name, map, sources);
    end
  end

  if (~strcmp (canonical (outdir), canonical (here)))
    for name = [modules(:, 1)', {'new_line', 'rayfold_phantom', 'rayfold_reconstruct', 'rayfold_sirt', ...
                                 'rayfold_cgls', 'rayfold_iterative_call'}]
      if (exist (fullfile (here, [name{1} '.m']), 'file'))
        copyfile (fullfile (here, [name{1} '.m']), outdir);
      end
    end
  end
end

function file = build_with_octave (root, outdir, name, map, sources)
  file = fullfile (outdir, [name '.mex']);
  % mkoctfile takes compile and link flags from the environment; -O3, as at
  % -O2 the compiler vectorises only the cheapest loops, not the passes'.
  restore = set_env ({'CXXFLAGS', [config('CXXFLAGS') ' -std=c++17 -O3 -fopenmp ' fp_flags()]
                      'LDFLAGS',  [config('LDFLAGS') ' -fopenmp']});
  link = octave_link_flags (root, map);
  mex ('-o', file, ['-I' root], sources{:}, link{:});
end

% Export of the entry alone, and a module that stays loaded: on ELF systems
% the version script and -z nodelete. A Windows DLL exports what its code
% marks (the by-reference entry) or a .def file lists (the lower-case
% entry), and pins itself when loaded (host/stay_loaded.cpp).
function flags = octave_link_flags (root, map)
  if (ispc ())
    flags = {};
    if (is_lower (map))
      flags = {['-Wl,' fullfile(root, 'host', 'lower_entry.def')]};
    end
  else
    flags = {['-Wl,--version-script=' map], '-Wl,-z,nodelete'};
  end
end

function yes = is_lower (map)
  [~, name] = fileparts (map);
  yes = strcmp (name, 'lower_entry');
end

function value = config (name)
  value = strtrim (strrep (mkoctfile ('-p', name), sprintf ('\n'), ' '));
end

% Sets environment variables until the returned object is cleared.
function restore = set_env (pairs)
  old = cellfun (@getenv, pairs(:, 1), 'UniformOutput', false);
  for i = 1:size (pairs, 1)
    setenv (pairs{i, 1}, pairs{i, 2});
  end
  restore = onCleanup (@() restore_env (pairs(:, 1), old));
end

function restore_env (names, values)
  for i = 1:numel (names)
    if (isempty (values{i}))
      unsetenv (names{i});
    else
      setenv (names{i}, values{i});
    end
  end
end

function file = build_with_matlab (root, outdir, name, map, sources)
  args = {'-outdir', outdir, '-output', name, ['-I' root]};
  if (ispc () && ~uses_mingw ())
    % Microsoft's compiler (untested): its OpenMP 2.0 spreads only the
    % outermost loop of each nest, with the same results.
    args{end+1} = 'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:strict /openmp';
  elseif (ispc ())
    args{end+1} = ['CXXFLAGS=$CXXFLAGS -std=c++17 ' fp_flags() openmp_flag() stack_flag()];
  else
    args{end+1} = ['CXXFLAGS=$CXXFLAGS -std=c++17 ' fp_flags() openmp_flag()];
  end
  if (ispc () && uses_mingw ())
    % MinGW-w64, linked as the Windows cross-build links its modules: the
    % C++, OpenMP and thread runtimes inside (-static), so that no compiler
    % DLL has to be found beside the module. A .def file of the entry and
    % of the symbol MATLAB reads the interface version from replaces
    % MATLAB's export list.
    exports = [tempname() '.def'];
    write_def_exports (map, exports);
    cleanup = onCleanup (@() delete (exports));
    args = [args, {'LDFLAGS=$LDFLAGS -fopenmp -static', 'LINKEXPORT=', 'LINKEXPORTVER=', exports}];
  elseif (isunix () && ~ismac ())
    % The module's own version script, widened by the symbol MATLAB reads
    % the interface version from, replaces MATLAB's export list.
    exports = [tempname() '.map'];
    write_exports (map, exports);
    cleanup = onCleanup (@() delete (exports));
    args = [args, {'LDFLAGS=$LDFLAGS -fopenmp -Wl,-z,nodelete', 'LINKEXPORT=', ...
                   ['LINKEXPORTVER=-Wl,--version-script,' exports]}];
  end
  mex (args{:}, sources{:});
  file = fullfile (outdir, [name '.' mexext()]);
end

function flags = fp_flags ()
  % Exact IEEE rounding: the modules' results depend on it. SSE arithmetic
  % is named for x86 Octave builds, as the CMake build does; MATLAB runs on
  % 64-bit platforms only, where it is the default or does not apply.
  flags = '-ffp-contract=off -fno-fast-math';
  if (exist ('OCTAVE_VERSION', 'builtin') && ~isempty (regexp (computer (), '^(x86_64|i.86)', 'once')))
    flags = [flags ' -mfpmath=sse -msse2'];
  end
end

function flag = openmp_flag ()
  flag = '';
  if (~ismac ())
    flag = ' -fopenmp';
  end
end

function yes = uses_mingw ()
  cc = mex.getCompilerConfigurations ('C++', 'Selected');
  yes = ~isempty (cc) && ~isempty (regexpi (cc(1).ShortName, 'mingw', 'once'));
end

function flag = stack_flag ()
  % 32-bit Windows keeps the stack aligned to 4 bytes only.
  flag = '';
  if (strcmp (computer ('arch'), 'win32'))
    flag = ' -mstackrealign';
  end
end

% The Windows names of the entry: MEXFUNCTION, decorated by stdcall on 32-bit.
function write_def_exports (map, exports)
  if (is_lower (map))
    entry = 'mexFunction';
  elseif (strcmp (computer ('arch'), 'win32'))
    entry = 'MEXFUNCTION@16';
  else
    entry = 'MEXFUNCTION';
  end
  fid = fopen (exports, 'w');
  fprintf (fid, 'EXPORTS\n    %s\n    mexfilerequiredapiversion\n', entry);
  fclose (fid);
end

function write_exports (map, exports)
  entry = regexp (fileread (map), 'global:\s*(\w+)', 'tokens', 'once');
  fid = fopen (exports, 'w');
  fprintf (fid, '{ global: %s; mexfilerequiredapiversion; local: *; };\n', entry{1});
  fclose (fid);
end

function p = canonical (p)
  p = strrep (p, '\', '/');
  if (exist (p, 'dir'))
    old = cd (p);
    p = pwd ();
    cd (old);
  end
end
