function [status, out] = run_rayfold (program, varargin)
  % Runs the rayfold program with the given arguments, each quoted; returns
  % its exit status and everything it wrote to stdout and stderr.
  command = sprintf ('"%s"', program);
  for k = 1:numel (varargin)
    command = [command, sprintf(' "%s"', varargin{k})];
  end
  [status, out] = system ([command, ' 2>&1']);
end
