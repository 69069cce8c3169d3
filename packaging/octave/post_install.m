function post_install (desc)
  % Octave reads the help of a MEX module only from a .m file beside it,
  % while pkg install puts the modules in an architecture folder of their
  % own: move each module's help text next to its module.
  modules = dir (fullfile (desc.archprefix, '*', '*.mex'));
  for k = 1:numel (modules)
    [~, name] = fileparts (modules(k).name);
    help_file = fullfile (desc.dir, [name '.m']);
    if (exist (help_file, 'file'))
      movefile (help_file, modules(k).folder);
    end
  end
end
