function args = module_inputs (name, nb, type)
  % Ten valid inputs for module NAME: a small, fixed sinogram of the class
  % the module computes in, 2 angles per family, offsets that differ.
  np = 2; na = 2; ns = 2;
  sino = mod ((1:nb*ns*na*np)', 7) / 7;
  if (any (strcmp (name, {'rayfold_lut32', 'rayfold_direct32'})))
    sino = single (sino);
  end
  args = {sino, np, na, ns, 0.1, 0.2, 0.3, nb, (nb + 1) / 2, type};
end
