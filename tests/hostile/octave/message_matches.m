% Whether a message is the expected one, or starts with it when it ends in "...".
function ok = message_matches(message, expected)
  if (numel(expected) > 3 && strcmp(expected(end-2:end), '...'))
    ok = strncmp(message, expected, numel(expected) - 3);
  else
    ok = strcmp(message, expected);
  end
end
