function run_example (example_code__, example_results__)
  % Runs an example line by line in a workspace of its own and checks that
  % each line promising results (see help_example) displays those numbers.
  for example_line__ = 1:numel (example_code__)
    example_output__ = evalc (example_code__{example_line__});
    if (! isempty (example_results__{example_line__}))
      shown = str2double (regexp (example_output__, '(?<![\w.])\d+(\.\d+)?', 'match'));
      assert (isequal (shown, example_results__{example_line__}), ...
              '"%s" shows %s', example_code__{example_line__}, mat2str (shown));
    end
  end
end
