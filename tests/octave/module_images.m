function images = module_images (names)
  % The image each module in NAMES gives for one fixed call of type 1 (every
  % pass, both weights), keyed by module name; progress text is swallowed.
  images = struct ();
  for k = 1:numel (names)
    args = module_inputs (names{k}, 6, 1);
    evalc ('images.(names{k}) = feval (names{k}, args{:});');
  end
end
