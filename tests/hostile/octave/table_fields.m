% The fields of every row of an input table (lines neither blank nor
% comments), each without its blanks.
function rows = table_fields(path)
  rows = {};
  for line = strtrim(strsplit(fileread(path), "\n"))
    if (! isempty(line{1}) && line{1}(1) != '#')
      rows{end+1} = strtrim(strsplit(line{1}, '|'));
    end
  end
end
