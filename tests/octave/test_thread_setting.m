function test_thread_setting (module_dir)
  % Run with OMP_NUM_THREADS far beyond the machine: every module still
  % completes a call large enough for its passes to go parallel, and a point
  % at the centre of every projection comes back at the centre.
  addpath (module_dir);
  assert (str2double (getenv ('OMP_NUM_THREADS')) >= 10000, 'run this with an absurd OMP_NUM_THREADS');
  nb = 33; np = 8; na = 8; ns = 8;
  sino = zeros (nb, ns, na, np);
  sino(17, :, :, :) = 1;
  for name = module_names (module_dir)
    evalc ('image = feval (name{1}, sino, np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, 1);');
    [~, k] = max (image(:));
    [y3, x3, y2, y1] = ind2sub ([nb nb nb nb], k);
    assert (isequal ([y3 x3 y2 y1], [17 17 17 17]), '%s: peak at %d %d %d %d', name{1}, y3, x3, y2, y1);
  end
end
