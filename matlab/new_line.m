function new_line ()
%NEW_LINE Print one newline.
%   The direct rayfold modules call new_line after their first progress
%   text; it ships beside them so that a call needs nothing else on the path.
  fprintf ('\n');
end
