% The array a kind names, holding values (see the table's header).
function a = make_kind(kind, values, own)
  values = values(:);
  n = numel(values);
  if (mod(n, 2) == 0)
    half = [2, n / 2];
  else
    half = [1, n];
  end
  switch (kind)
    case ''
      a = cast(values, own);
    case {'double', 'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64'}
      a = cast(values, kind);
    case 'logical'
      a = logical(values);
    case 'char'
      a = char(values);
    case 'cell'
      a = {values(1)};
    case 'struct'
      a = struct('v', values(1));
    case 'function_handle'
      a = @sin;
    case 'complex'
      a = complex(cast(values, own));
    case 'sparse'
      a = sparse(double(values));
    case 'empty'
      a = zeros(0, 0, own);
    case 'row'
      a = cast(values', own);
    case 'column'
      a = cast(values, own);
    case 'matrix'
      a = reshape(cast(values, own), half);
    case 'cube'
      a = reshape(cast(values, own), [half(1), 1, half(2)]);
    otherwise
      error('unknown kind in the table: %s', kind);
  end
end
