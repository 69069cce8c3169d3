% The kind and number of each input a row gives (row.pos, row.vals): the
% base numbers and no kind where it gives none.
function [kinds, number] = row_values(row, base)
  kinds = repmat({''}, 1, numel(base));
  number = base;
  for i = 1:numel(row.pos)
    k = row.pos(i);
    kinds{k} = row.vals{i}.kind;
    if (row.vals{i}.has_number)
      number(k) = row.vals{i}.number;
    end
  end
end
