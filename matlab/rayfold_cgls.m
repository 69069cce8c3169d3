function image = rayfold_cgls (sino, np, na, ns, plri, azii, speci, nb, bin_center, type, varargin)
%RAYFOLD_CGLS Reconstruct an image from few or noisy projections by CGLS.
%   IMAGE = RAYFOLD_CGLS(SINO, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   IMAGE = RAYFOLD_CGLS(..., TYPE, 'Iterations', 20, 'Tolerance', 1e-3, ...)
%   finds the image whose projections best fit SINO in the weighted least
%   squares ||R*IMAGE - SINO||_W, where R is the forward projector
%   rayfold_project and W its data weights, by conjugate gradients on the
%   normal equations B*R*IMAGE = B*SINO, B being the backprojector
%   (rayfold_lut32 for single data, rayfold_direct64 otherwise), which is
%   exactly R' * W. The weighted residual never increases from one
%   iteration to the next. Few iterations act as a regularisation: with
%   noisy data stop early. Everything runs inside one call, with no round
%   trip through Octave per iteration.
%
%   Inputs, options and output are those of rayfold_sirt, without
%   'NonNegative' (clipping would break the conjugate directions): the ten
%   inputs of the backprojectors, then 'Iterations' (default 20),
%   'Tolerance' on the relative weighted residual, 'Initial' and 'Verbose'.
%   IMAGE is an array of D dimensions of side NB in the class of SINO
%   (single, or double for every other class).
%
%   Example: data made by the projector itself are fitted closely.
%     nb = 33; ns = 12; c = (nb + 1) / 2;
%     [y3, y1] = ndgrid (1:nb);
%     truth = exp (-((y3 - 12).^2 + (y1 - 20).^2) / 8);
%     sino = rayfold_project (truth, 1, 1, ns, 0, 0, 0, nb, c, 5);
%     image = rayfold_cgls (sino, 1, 1, ns, 0, 0, 0, nb, c, 5, 'Iterations', 30);
%     size (image)                                  % 33 33
%     [~, k] = max (image(:)); [i3, i1] = ind2sub (size (image), k)   % 12 20
%     fit = norm (rayfold_project (image, 1, 1, ns, 0, 0, 0, nb, c, 5) - sino) < 0.01 * norm (sino)   % 1
%
%   See also RAYFOLD_SIRT, RAYFOLD_PROJECT, RAYFOLD_LUT32, RAYFOLD_DIRECT64, RAYFOLD_PHANTOM.
  image = rayfold_iterative_call (2, 'rayfold_cgls', ...
                                  {sino, np, na, ns, plri, azii, speci, nb, bin_center, type}, varargin);
end
