%RAYFOLD_FILTER Filter projections so that backprojection gives the object.
%   G = RAYFOLD_FILTER(SINO, NB, TYPE)
%   G = RAYFOLD_FILTER(SINO, NB, TYPE, FILTER, FREQUENCY_SCALING)
%   filters every projection of SINO (every run of NB consecutive values)
%   with the ramp filter that makes the unfiltered backprojection of the
%   rayfold modules an inverse: IMAGE = module(G, NP, NA, NS, ..., NB,
%   BIN_CENTER, TYPE) is then the object's value in each pixel (projections
%   being the object's integrals over hyperplanes, as RAYFOLD_PHANTOM makes
%   them with 'Units', 'physical').
%
%   Inputs:
%     SINO        projection data, any shape; bins run fastest, so every NB
%                 consecutive values are one projection. Single stays single
%                 (single-precision transforms); double and every other
%                 numeric class give double.
%     NB          bins per projection: a whole number dividing NUMEL(SINO)
%     TYPE        scan type, as for the modules (1 to 7 or 14); it decides
%                 the number D of image dimensions: 2 for 5, 6, 7; 3 for 2,
%                 3, 4, 14; 4 for 1
%     FILTER      window of the ramp, case-insensitive: 'Ram-Lak' (default,
%                 none), 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann', or
%                 'None' for no filtering at all (G = SINO)
%     FREQUENCY_SCALING  in (0, 1], default 1: the window is stretched over
%                 frequencies up to FREQUENCY_SCALING times the highest, and
%                 frequencies above are removed
%
%   The filter. With bins of unit length and w in cycles per bin, G is
%   pi^(D-1) * |w|^(D-1) * window(w) applied to each projection: for D = 2
%   the band-limited ramp (its kernel sampled in space, so that the image
%   has no constant offset), for D = 3 and 4 |w|^(D-1) sampled in
%   frequency. Each projection is padded with zeros to an even length of
%   at least 2*NB (a product of 2, 3, 5 and 7), so the convolution is
%   linear, not circular. Projections are filtered in parallel; the result
%   is the same for any thread count, and a NaN or Inf spreads only within
%   its own projection.
%
%   Errors. The call ends with one of these messages and returns nothing:
%     3 to 5 inputs required. [sino,nb,type, filter,frequency_scaling]
%     One output required. [g]
%     Input 2 (nb) must be a numeric array.
%     Input 1 (sino) must be real, not complex.
%     Input 1 (sino) must be a full array, not sparse.
%     Input 2 (nb) must be a scalar, not empty.
%     Input 2 (nb) must be a whole number from 1 to 268435456; it is 7.5.
%     Input 2 (nb) must divide the 24 elements of input 1 (sino) into whole projections; it is 5.
%     Input 3 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14
%         (a fraction is accepted only where it keeps the image shape of its whole part); it is 8.
%     Input 4 (filter) must be 'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann' or 'None'; it is 'x'.
%     Input 4 (filter) must be a text: 'Ram-Lak', ..., 'Hann' or 'None'.
%     Input 5 (frequency_scaling) must be a finite number in (0, 1]; it is 0.
%     These inputs need ... GiB for the image, the work buffers and the host's
%         copy of the result, more than the ... GiB of memory available now.
%
%   Example: a blob of value 2 and width 3 comes back with its value.
%     nb = 65; ns = 180;
%     sino = rayfold_phantom([33 33 33 33 3 2], 1, 1, ns, 0, 0, 0, nb, 33, 5, 'Units', 'physical');
%     g = rayfold_filter(sino, nb, 5);
%     image = reshape(rayfold_direct64(g, 1, 1, ns, 0, 0, 0, nb, 33, 5), nb, nb);
%     round(100 * image(33, 33)) / 100                  % 2
%
%   See also RAYFOLD_RECONSTRUCT, RAYFOLD_PHANTOM, RAYFOLD_LUT32, RAYFOLD_DIRECT64.
