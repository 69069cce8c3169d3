%RAYFOLD_PROJECT Project an image into the data the rayfold backprojectors take.
%   SINO = RAYFOLD_PROJECT(IMAGE, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   [SINO, WEIGHTS] = RAYFOLD_PROJECT(...)
%   sums IMAGE along the rays of the scan, with the very bins and
%   interpolation weights the backprojectors use: the forward projector R
%   of which each backprojector is the weighted transpose,
%     backprojector(Y) = R' * (WEIGHTS .* Y),
%   so that for every image X and data Y
%     dot(backprojector(Y), X) = dot(WEIGHTS .* Y, R*X)
%   up to rounding. Its three passes are the transposes of the
%   backprojectors' passes 3, 2 and 1, in that order. For an object
%   sampled on the grid, SINO approximates its integrals over the
%   hyperplanes of the scan, one per bin and angle triple (the physical
%   units of rayfold_phantom(..., 'Units', 'physical')).
%
%   Inputs (all ten are required; every input but IMAGE is a real scalar):
%     IMAGE       NB^D values in the modules' element order (any shape),
%                 D and the axes those of TYPE (see rayfold_lut32).
%                 Single data are projected in the geometry and arithmetic
%                 of rayfold_lut32, double data in those of
%                 rayfold_direct64; other numeric classes are converted to
%                 double. rayfold_direct32 has no partner of its own: its
%                 rounding differs from rayfold_lut32's.
%     NP, NA, NS  numbers of p, a and s angles, whole numbers of at least 1
%     PLRI, AZII, SPECI  offsets of the p, a and s angles, in radians
%     NB          bins per detector row and side of the image, a whole
%                 number of at least 1
%     BIN_CENTER  detector centre of the first pass, in bins counted from 1
%     TYPE        scan type: 1 to 7 or 14, as for the backprojectors
%
%   Outputs:
%     SINO        R*IMAGE as an NB-by-NS-by-NA-by-NP array (trailing ones
%                 dropped), single for single IMAGE, else double: bin b of
%                 s angle k, a angle j and p angle i is SINO(b, k, j, i),
%                 the layout the backprojectors read.
%     WEIGHTS     the data weights W as an NS-by-NA-by-NP array of the same
%                 class: |cos(s angle)|^e1 * |cos(p angle)|^e2 / (NS*NP*NA),
%                 the cosines of the backprojector's own angle tables, e1
%                 and e2 those of TYPE. They are the quadrature of the
%                 directions: rayfold_sirt and rayfold_cgls minimise
%                 sum(WEIGHTS .* (R*X - SINO).^2) over the image X.
%
%   Each value of SINO is summed by one thread in a fixed order, so the
%   result is the same at every thread count. In Octave, Ctrl-C stops a
%   running call, which then returns nothing.
%
%   Errors. The call ends with one of these messages and returns nothing:
%     10 inputs required. [image,np,na,ns,plri,azii,speci,nb,bin_center,type]
%     One or two outputs required. [sino, weights]
%     Input 3 (na) must be a numeric array.
%     Input 2 (np) must be real, not complex.
%     Input 2 (np) must be a full array, not sparse.
%     Input 2 (np) must be a scalar, not empty.
%     Input 2 (np) must be a whole count of at least 1; it is 2.5.
%     Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14
%         (a fraction is accepted only where it keeps the image shape of its whole part); it is 8.
%     Input 1 (image) must hold nb^D values (D the type's image dimensions),
%         16 elements; it holds 15.
%     These inputs need ... GiB for the image, the work buffers and the host's
%         copy of the result, more than the ... GiB of memory available now.
%
%   Example: a point at the image centre lands at the detector centre of
%   every projection, whole.
%     nb = 33; image = zeros(nb, nb); image(17, 17) = 1;
%     [sino, weights] = rayfold_project(image, 1, 1, 12, 0, 0, 0, nb, 17, 5);
%     size(sino)                                     % 33 12
%     sino(17, :)                                    % 1 1 1 1 1 1 1 1 1 1 1 1
%     weights(1) * 12                                % 1
%
%   See also RAYFOLD_SIRT, RAYFOLD_CGLS, RAYFOLD_LUT32, RAYFOLD_DIRECT64, RAYFOLD_PHANTOM.
