function message = failure_message (name, nout, args)
  % The message a call of module NAME with NOUT outputs fails with, without
  % the "name: " prefix Octave puts before it; fails when the call succeeds.
  out = cell (1, nout);
  try
    evalc ('[out{:}] = feval (name, args{:});');
  catch err
    message = regexprep (err.message, ['^' name ': '], '');
    return;
  end
  error ('%s(%d inputs) succeeded where it should fail', name, numel (args));
end
