% A scalar input's elements: its number alone, or for an array kind the
% number followed by others, of which the module must take only the first.
function e = scalar_elements(kind, x)
  switch (kind)
    case {'row', 'column', 'cube'}
      e = [x, x + 7];
    case 'matrix'
      e = [x, x + 1, x + 7, x + 8];
    otherwise
      e = x;
  end
end
