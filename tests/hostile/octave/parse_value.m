% A value of the input tables: a kind, kind:number or a number.
function v = parse_value(text)
  v = struct('kind', '', 'has_number', false, 'number', 0);
  [head, rest] = strtok(text, ':');
  word = isletter(head(1)) && ! any(strcmp(head, {'NaN', 'Inf'}));
  if (word)
    v.kind = head;
  end
  if (! isempty(rest) || ! word)
    v.has_number = true;
    if (word)
      v.number = eval(rest(2:end));
    else
      v.number = eval(text);
    end
  end
end
