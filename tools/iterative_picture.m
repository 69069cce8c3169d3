function iterative_picture (mexdir, png)
  % Writes the README's picture of iterative reconstruction to PNG: a 4-D
  % phantom (type 1) seen from 8 angles per family, as the truth, its
  % filtered backprojection and 30 CGLS iterations, left to right; top row
  % the (y3, x3) plane, bottom row the (y2, y1) plane, both through the
  % first blob; one grey scale for all. Prints each method's error.
  %   octave-cli --eval "addpath('tools'); iterative_picture('build/mex', 'docs/iterative.png')"
  addpath (mexdir);
  nb = 32; n = 8; c = (nb + 1) / 2; type = 1;
  blobs = [12 20 14 18 2.0 1.0; 21 13 19 14 2.5 0.7; 17 17 17 17 1.5 0.5];
  args = {n, n, n, 0.1, 0.2, 0.3, nb, c, type};
  sino = rayfold_phantom (blobs, args{:}, 'Units', 'physical');
  [y3, x3, y2, y1] = ndgrid (1:nb);
  truth = zeros (nb, nb, nb, nb);
  for k = 1:rows (blobs)
    b = blobs(k, :);
    truth += b(6) * exp (-((y3 - b(1)).^2 + (x3 - b(2)).^2 + (y2 - b(3)).^2 + (y1 - b(4)).^2) / (2 * b(5)^2));
  end
  evalc ('fbp = reshape (rayfold_direct64 (rayfold_filter (sino, nb, type), args{:}), size (truth));');
  cgls = rayfold_cgls (sino, args{:}, 'Iterations', 30);
  images = {truth, fbp, cgls};
  names = {'truth', 'filtered backprojection', 'CGLS'};
  lo = min (cellfun (@(v) min (v(:)), images)); hi = max (cellfun (@(v) max (v(:)), images));
  zoom = 4; gap = 8; side = nb * zoom;
  picture = 255 * ones (2 * side + 3 * gap, 3 * side + 4 * gap);
  b = blobs(1, :);
  for k = 1:3
    v = images{k};
    planes = {v(:, :, b(3), b(4)), squeeze(v(b(1), b(2), :, :))};
    for r = 1:2
      tile = kron ((planes{r} - lo) / (hi - lo) * 255, ones (zoom));
      top = gap + (r - 1) * (side + gap); left = gap + (k - 1) * (side + gap);
      picture(top + (1:side), left + (1:side)) = tile;
    end
    printf ('%s: relative error %.3f\n', names{k}, norm (v(:) - truth(:)) / norm (truth(:)));
  end
  imwrite (uint8 (round (picture)), png);
end
