% The bits of an array of single or double values, to compare exactly.
function b = bits(x)
  if (isa(x, 'single'))
    b = typecast(x(:), 'uint32');
  else
    b = typecast(double(x(:)), 'uint64');
  end
end
