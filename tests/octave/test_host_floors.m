function test_host_floors (bench_dir, module_dir)
  % The benchmark's floors make rayfold_lut32's host calls: for the same
  % inputs each returns an array of the module's class and size, and prints
  % what the module prints up to its step (host_floor_texts and
  % host_floor_written all of it, the clock readings aside; host_floor_line
  % the parameter line; host_floor_inputs nothing); host_floor_written's
  % image has every value written.
  addpath (bench_dir);
  addpath (module_dir);
  cleanup = build_host_floors ();
  %        type  nb  np  na  ns
  cases = {7,    33,  1,  1, 12;
           14,   17,  4,  5,  6;
           1,     9,  3,  2,  4};
  no_clock = @(text) regexprep (text, 'clock=( ?)[-0-9.]+', 'clock=$1#');
  for c = 1:rows (cases)
    [type, nb, np, na, ns] = cases{c, :};
    sino = single (rand (nb * ns * na * np, 1));
    args = {np, na, ns, 0.25, 0.5, 0.75, nb, (nb + 1) / 2, type};
    [text, image] = evalc ('rayfold_lut32 (sino, args{:});');
    line_end = strfind (text, 'Entering first loop');
    assert (numel (line_end) == 1, 'type %d: the module printed no first-loop text', type);
    expected = {'host_floor_inputs', ''; 'host_floor_line', text(1:line_end - 1); 'host_floor_texts', text;
                'host_floor_written', text};
    for k = 1:rows (expected)
      f = str2func (expected{k, 1});
      [floor_text, floor_image] = evalc ('f (sino, args{:});');
      assert (strcmp (class (floor_image), class (image)) && isequal (size (floor_image), size (image)), ...
              'type %d: %s returns %s %s, the module %s %s', type, expected{k, 1}, class (floor_image), ...
              mat2str (size (floor_image)), class (image), mat2str (size (image)));
      assert (strcmp (no_clock (floor_text), no_clock (expected{k, 2})), ...
              'type %d: %s prints\n%s\nwhere the module prints\n%s', type, expected{k, 1}, floor_text, ...
              expected{k, 2});
      written = all (floor_image(:) == 1);
      assert (written == strcmp (expected{k, 1}, 'host_floor_written'), 'type %d: %s %s its image', type, ...
              expected{k, 1}, ifelse_text (written, 'writes', 'does not write'));
    end
  end
end

function t = ifelse_text (condition, yes, no)
  t = no;
  if (condition)
    t = yes;
  end
end
