% The call's first output, or its error message without the module's name;
% outputs (default 1) is how many outputs the call asks for, 0 for a call
% that is a statement of its own.
function [out, message] = call_module(name, args, outputs)
  if (nargin < 3)
    outputs = 1;
  end
  out = [];
  message = '';
  calls = {'feval(name, args{:});', 'out = feval(name, args{:});', '[out, b] = feval(name, args{:});', ...
           '[out, b, c] = feval(name, args{:});'};
  try
    evalc(calls{outputs + 1});
  catch err
    message = regexprep(err.message, ['^' name ': '], '');
  end
end
