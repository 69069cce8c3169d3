function test_recipes (readme, part)
  % Runs the README's recipes as they are written, in order and in one
  % workspace, and checks what their comments promise. PART 'modules' runs
  % every recipe but the comparison with iradon and checks the statements
  % about the two algorithms; PART 'iradon' runs the 2-D recipe and its
  % comparison, and exits with 77 (skipped) where the image package is
  % not installed.
  blocks__ = recipe_blocks (readme);
  if (strcmp (part, 'iradon'))
    if (isempty (pkg ('list', 'image')))
      printf ('the image package is not installed: iradon comparison skipped\n');
      exit (77);
    end
    evalc (blocks__{1});
    evalc (blocks__{2});
    assert (err < 1e-6, 'rayfold and iradon differ by %g inside the circle', err);
    assert (err > 0, 'the comparison compared nothing');
    return;
  end

  evalc (blocks__{1});                       % 2-D
  assert (isequal (size (image), [nb nb]));
  assert (all (image(end, :) == 0), 'the last row of the 2-D image is not zero');
  assert (any (image(end - 1, :) != 0), 'the row before the last is zero too');
  for type = [6 7]                           % "types 5, 6 and 7 give the same image then"
    [~, other] = evalc ('rayfold_direct64 (sino, 1, 1, K, 0, 0, 0, nb, (nb + 1) / 2, type)');
    assert (isequal (reshape (other, nb, nb), image), 'type %d gives another image than type 5', type);
  end

  evalc (blocks__{3});                       % 4-D, one projection at a time
  whole = rayfold_phantom (blob, np, na, ns, 0, 0, 0, nb, c, 1);
  assert (isequal (sino(:), whole), 'sino(:, k, j, i) is not the element order of the modules');
  assert (isequal (size (image), [nb nb nb nb]));
  assert (isequal ([y3 x3 y2 y1], blob(1:4)), 'the 4-D blob came back at %s', mat2str ([y3 x3 y2 y1]));

  evalc (blocks__{4});                       % 3-D, type 14
  assert (isequal (size (volume), [nb nb nb]));
  assert (isequal ([y3 x3 y2], blob(1:3)), 'the 3-D blob came back at %s', mat2str ([y3 x3 y2]));

  evalc (blocks__{5});                       % quietly
  assert (! isempty (strfind (text, 'Entering first loop')) && ! isempty (strfind (text, ', DONE.')), ...
          'evalc did not capture the progress text: %s', text);
  assert (isequal (image, rayfold_direct64 (sino, 1, 1, 16, 0, 0, 0, 33, 17, 5)));

  check_faces ();
  check_edges ();
end

% The README's edges picture: a sinogram of ones, nb 32, 32 angles, type 5,
% offset 0. The last row is zero, the last column misses the first angle
% (31/32 where every other angle counts), the inscribed circle holds 1,
% the corners about half of it.
function check_edges ()
  [nb, K] = deal (32, 32);
  [~, image] = evalc ('double (rayfold_lut32 (single (ones (nb, K)), 1, 1, K, 0, 0, 0, nb, (nb + 1) / 2, 5))');
  assert (all (image(end, :) == 0), 'the last row is not zero');
  assert (image(16, end) == 31 / 32, 'the last column holds %g in the middle', image(16, end));
  [y, x] = ndgrid (1:nb);
  inside = hypot (y - (nb + 1) / 2, x - (nb + 1) / 2) < nb / 2 - 2 & x < nb & y < nb;
  assert (all (abs (image(inside) - 1) < 1e-6), 'the inscribed circle is not 1');
  assert (abs (image(2, 2) - 0.5) < 0.1, 'a corner holds %g, not about half', image(2, 2));
end

% The README's statement about the two algorithms: inside the image they
% agree to the last bits; on the faces, with offsets 0, they can differ by
% one angle's share, and with offsets of 0.1 they agree there too.
function check_faces ()
  rand ('seed', 3);
  for type = [1 14]
    for nb = [16 17]
      [np, na, ns] = deal (6, 5, 7);
      sino = single (rand (nb, ns, na, np));
      for offset = [0 0.1]
        args = {np, na, ns, offset, offset, offset, nb, (nb + 1) / 2, type};
        [~, lut] = evalc ('double (rayfold_lut32 (sino, args{:}))');
        [~, direct] = evalc ('double (rayfold_direct32 (sino, args{:}))');
        direct = reshape (direct, size (lut));
        inner = repmat ({2:nb-1}, 1, ndims (lut));
        gap = abs (lut - direct) / max (abs (direct(:)));
        where = sprintf ('type %d nb %d offset %g', type, nb, offset);
        assert (max (max (gap(inner{:}))) < 1e-6, '%s: the inside differs by %g', where, max (gap(:)));
        if (offset == 0)
          assert (max (gap(:)) > 1e-2, '%s: the faces agree', where);
        else
          assert (max (gap(:)) < 1e-6, '%s: the faces differ by %g', where, max (gap(:)));
        end
      end
    end
  end
end

% The ```octave blocks of the README's Recipes section, in order.
function blocks = recipe_blocks (readme)
  text = fileread (readme);
  section = regexp (text, '\n## Recipes\n(.*?)\n## ', 'tokens', 'once');
  assert (! isempty (section), 'README has no Recipes section');
  blocks = regexp (section{1}, '```octave\n(.*?)```', 'tokens');
  blocks = cellfun (@(b) b{1}, blocks, 'UniformOutput', false);
  assert (numel (blocks) == 5, 'the Recipes section has %d examples, this test knows 5', numel (blocks));
end
