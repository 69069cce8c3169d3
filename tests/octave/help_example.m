function [code, results] = help_example (text)
  % The example of a help text: the lines after its "Example" heading that
  % are indented deeper than the heading, up to the first blank line.
  % RESULTS{k} holds the numbers a trailing "% 33 33" comment on line k
  % promises the line displays (empty when the line promises nothing).
  lines = strsplit (text, "\n");
  start = find (! cellfun (@isempty, regexp (lines, '^\s*Example', 'once')), 1);
  assert (! isempty (start), 'the help text has no Example');
  depth = indentation (lines{start});
  code = {};
  for k = start + 1:numel (lines)
    if (isempty (strtrim (lines{k})))
      break;
    end
    if (indentation (lines{k}) > depth)
      code{end+1} = strtrim (lines{k});
    end
  end
  assert (! isempty (code), 'the Example has no code');
  results = regexp (code, '%\s*([\d\s.]+)$', 'tokens', 'once');
  results = cellfun (@(t) str2num (strjoin (t)), results, 'UniformOutput', false);
end

function n = indentation (line)
  n = numel (regexp (line, '^\s*', 'match', 'once'));
end
