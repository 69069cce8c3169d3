function sino = rayfold_phantom (blobs, np, na, ns, plri, azii, speci, nb, bin_center, type, varargin)
%RAYFOLD_PHANTOM Analytic sinogram of Gaussian blobs for the rayfold modules.
%   SINO = RAYFOLD_PHANTOM(BLOBS, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   SINO = RAYFOLD_PHANTOM(..., TYPE, 'Units', UNITS)
%   returns the sinogram that isotropic Gaussian blobs project to in the
%   geometry the rayfold modules backproject, as a column of NB*NS*NA*NP
%   doubles: bin fastest, then the s, a and p angles. The last nine inputs
%   mean what they mean to the modules, so that
%   rayfold_lut32(single(SINO), NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   reconstructs the blobs where they were placed.
%
%   Inputs:
%     BLOBS       K-by-6, one blob a row: [y3 x3 y2 y1 sigma amplitude].
%                 Positions are image positions (1..NB, the image axes in
%                 the modules' storage order, fastest first); an axis the
%                 type collapses sits at floor((NB+1)/2). sigma is the
%                 width in positions; amplitude the peak of every projection
%                 of the blob (no line-integral normalisation), or with
%                 'Units', 'physical' the blob's own peak value.
%     NP, NA, NS  whole numbers of angles of the p, a and s families, each
%                 covering half a turn in steps of pi/N.
%     PLRI, AZII, SPECI  offsets of the p, a and s families, radians.
%     NB          bins per projection and side of the image.
%     BIN_CENTER  bin coordinate (counted from 1) of the image centre
%                 (NB+1)/2; usually (NB+1)/2 itself.
%     TYPE        scan type: 1 (4-D), 2, 3, 4, 14 (3-D), 5, 6, 7 (2-D).
%     UNITS       'peak' (default): amplitude is the peak of each projection.
%                 'physical': amplitude is the value of the blob at its
%                 centre and every projection is the blob's integral over a
%                 hyperplane, peak amplitude*(2*pi*sigma^2)^((D-1)/2) for a
%                 type of D image dimensions. The filtered backprojection
%                 (rayfold_reconstruct) then gives back the amplitude.
%
%   Conventions: with c = (NB+1)/2 and the angles (ts, ta, tp) of one
%   projection, a point (y3, x3, y2, y1) falls at the bin coordinate
%     BIN_CENTER + cos(ts)*cos(tp)*sin(ta)*(x3-c) + cos(ts)*cos(tp)*cos(ta)*(y3-c)
%                + cos(ts)*sin(tp)*(y2-c) + sin(ts)*(y1-c),
%   a unit direction, so a blob projects to a Gaussian of the same sigma.
%   The angles, i = 1..N:
%     tp(i) = PLRI + (i-1)*pi/NP          (types 1, 2, 3, 14)
%           = (i-1)*pi/NP                 (types 4, 5, 6)
%           = pi/2 + (i-1)*pi/NP          (type 7)
%     ta(i) = pi/2 - AZII - (i-1)*pi/NA   (types 1, 4, 14)
%           = pi/2 - (i-1)*pi/NA          (types 3, 6)
%           = -(i-1)*pi/NA                (types 2, 5, 7)
%     ts(i) = SPECI + (i-1)*pi/NS         (types 1 to 7)
%           = (i-1)*pi/NS                 (type 14)
%   A family with a fixed start needs one angle: its image axis is collapsed.
%   The command-line program writes the same sinogram with "rayfold phantom".
%
%   Example:
%     nb = 32; ns = 32;
%     blobs = [16 16 24 17 1.5 1; 16 16 12 22 1.5 1];   % type 7 keeps y2, y1
%     sino = rayfold_phantom(blobs, 1, 1, ns, 0, 0, 0, nb, (nb+1)/2, 7);
%     img = rayfold_lut32(single(sino), 1, 1, ns, 0, 0, 0, nb, (nb+1)/2, 7);
%     size(img)    % 32 32: the (y2, y1) plane, its peaks at (24,17) and (12,22)
%
%   See also RAYFOLD_LUT32, RAYFOLD_DIRECT64, RAYFOLD_DIRECT32, RAYFOLD_FILTER, RAYFOLD_RECONSTRUCT, RAYFOLD_PROJECT, RAYFOLD_SIRT, RAYFOLD_CGLS.

  if (nargin ~= 10 && nargin ~= 12)
    error (['rayfold_phantom: ten inputs required: (blobs, np, na, ns, plri, azii, speci, nb, bin_center, type),', ...
            ' then optionally ''Units'', ''peak'' or ''physical''']);
  end
  physical = physical_units (varargin{:});
  if (size (blobs, 2) ~= 6)
    error ('rayfold_phantom: BLOBS must have six columns [y3 x3 y2 y1 sigma amplitude]');
  end
  [start_p, start_a, start_s, dims] = family_starts (type);
  tp = ascending (np, start_p, plri);
  ta = descending (na, start_a, azii);
  ts = ascending (ns, start_s, speci);

  c = (nb + 1) / 2;
  bins = (1:nb)';
  cs = cos (ts);
  ss = sin (ts);
  sino = zeros (nb, ns, na, np);
  for p = 1:np
    cp = cos (tp(p));
    sp = sin (tp(p));
    for a = 1:na
      ca = cos (ta(a));
      sa = sin (ta(a));
      rows = zeros (nb, ns);
      for k = 1:size (blobs, 1)
        q = blobs(k, :);
        coord = bin_center + cs*cp*sa*(q(2) - c) + cs*cp*ca*(q(1) - c) + cs*sp*(q(3) - c) + ss*(q(4) - c);
        spread = 2 * (q(5) * q(5));
        d = bins - coord;
        peak = q(6);
        if (physical)
          peak = q(6) * (2 * pi * (q(5) * q(5))) ^ ((dims - 1) / 2);
        end
        rows = rows + peak * exp (-(d .* d) / spread);
      end
      sino(:, :, a, p) = rows;
    end
  end
  sino = sino(:);
end

% True for 'Units', 'physical', false for none or 'Units', 'peak'.
function physical = physical_units (varargin)
  physical = false;
  if (nargin == 0)
    return;
  end
  if (~ischar (varargin{1}) || ~strcmpi (varargin{1}, 'Units'))
    error ('rayfold_phantom: the only option is ''Units'' (''peak'' or ''physical'')');
  end
  units = varargin{2};
  if (~ischar (units) || ~any (strcmpi (units, {'peak', 'physical'})))
    error ('rayfold_phantom: ''Units'' must be ''peak'' or ''physical''');
  end
  physical = strcmpi (units, 'physical');
end

% Where each family starts, per type: 'o' from its offset, 'h' at pi/2, 'z' at 0;
% and the number of image dimensions.
function [p, a, s, dims] = family_starts (type)
  starts = struct ('t1', 'ooo4', 't2', 'ozo3', 't3', 'oho3', 't4', 'hoo3', 't5', 'hzo2', ...
                   't6', 'hho2', 't7', 'zzo2', 't14', 'ooh3');
  key = sprintf ('t%d', type);
  if (~isfield (starts, key))
    error ('rayfold_phantom: TYPE must be one of 1, 2, 3, 4, 5, 6, 7 or 14');
  end
  code = starts.(key);
  p = code(1);
  a = code(2);
  s = code(3);
  dims = code(4) - '0';
end

% The p and s families: offset + (i-1)*pi/n, the offset fixed by the start.
function t = ascending (n, start, offset)
  switch (start)
    case 'h'
      first = 0;
    case 'z'
      first = pi / 2;
    otherwise
      first = offset;
  end
  t = first + (0:n-1) * pi / n;
end

% The a family: pi/2 - offset - (i-1)*pi/n, the start fixed for some types.
function t = descending (n, start, offset)
  switch (start)
    case 'h'
      first = pi / 2;
    case 'z'
      first = 0;
    otherwise
      first = pi / 2 - offset;
  end
  t = first - (0:n-1) * pi / n;
end
