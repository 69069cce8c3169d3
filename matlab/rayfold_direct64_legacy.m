%RAYFOLD_DIRECT64_LEGACY Reconstruct an image column from double projection data (older output call).
%   IMAGE = RAYFOLD_DIRECT64_LEGACY(SINO, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   reconstructs a 2-D, 3-D or 4-D image from multi-angle projection data
%   by unfiltered, separable backprojection in three passes with linear
%   interpolation between detector bins, and returns it as one column of
%   doubles. It is RAYFOLD_DIRECT64 in every respect but one: it creates
%   its output column with the older host call mxCreateFull instead of
%   mxCreateDoubleMatrix. The two return the same values.
%
%   Inputs (all ten are required; every input but SINO is a real scalar):
%     SINO        projection data, NB*NS*NA*NP values in any shape. Bin b of
%                 s angle k, a angle j and p angle i is SINO(b, k, j, i) of
%                 reshape(SINO, NB, NS, NA, NP): bins run fastest, p angles
%                 slowest. Double; other numeric classes are converted.
%     NP          number of p angles (used by the second pass)
%     NA          number of a angles (third pass)
%     NS          number of s angles (first pass)
%     PLRI        offset of the p angles, in radians
%     AZII        offset of the a angles, in radians
%     SPECI       offset of the s angles, in radians
%     NB          bins per detector row; also the side of the image
%     BIN_CENTER  detector centre of the first pass, in bins counted from 1:
%                 the bin position at which the ray through the image centre
%                 meets the detector, and the half-width of the band of rays
%                 kept. (NB+1)/2 centres the detector on the row.
%     TYPE        scan type: 1 to 7 or 14 (see Types)
%   The scalars are double; other numeric classes are converted. The counts
%   NP, NA, NS and NB must be finite and not negative; they are truncated
%   toward zero (FIX). NUMEL(SINO) must equal NP*NA*NS*NB exactly as passed.
%
%   Angles. Each family covers half a turn in equal steps:
%     p angles  PLRI  + (i-1)*pi/NP,  i = 1..NP
%     a angles  AZII  + (j-1)*pi/NA,  j = 1..NA
%     s angles  SPECI + (k-1)*pi/NS,  k = 1..NS
%   Some types fix an offset and ignore its input (see Types).
%
%   Passes. The image has the centre c = (NB+1)/2 on every axis. A ray
%   through pixel (x, y) at angle t meets the detector at bin position
%   Z + (x-c)*cos(t) + (y-c)*sin(t); it contributes when it lies within Z
%   of the centre Z and in [1, NB), interpolating bins fix(pos) and
%   fix(pos)+1. Pass 1 backprojects every row of SINO over the s angles
%   into planes (x1, y1) with Z = BIN_CENTER; pass 2 backprojects those
%   planes, x1 as the detector axis, over the p angles into (x2, y2); pass 3
%   backprojects, x2 as the detector axis, over the a angles into (x3, y3);
%   passes 2 and 3 use Z = c. Each contribution is divided by its angle
%   count. Pass 1 weights each s angle by |cos|^e1 of it, pass 2 each p
%   angle by |cos|^e2.
%
%   Types. The image axes are y3, x3, y2, y1, fastest first; a type keeps
%   some of them and holds the others at the centre position fix(c).
%     TYPE  dims  image axes (fastest first)  fixed offsets       e1  e2
%        1     4  y3, x3, y2, y1              none                 2   1
%        2     3  y3, y2, y1                  a: pi/2              1   0
%        3     3  x3, y2, y1                  a: 0                 1   0
%        4     3  y3, x3, y1                  p: 0                 1   0
%        5     2  y3, y1                      p: 0, a: pi/2        0   0
%        6     2  x3, y1                      p: 0, a: 0           0   0
%        7     2  y2, y1                      p: pi/2, a: pi/2     0   0
%       14     3  y3, x3, y2                  s: 0                 0   1
%   A fraction of TYPE is accepted where its whole part keeps the same
%   number of image axes (2.5 acts as 2).
%
%   Output. IMAGE is a double column of NB^dims elements in the element
%   order of the axes above; reshape(IMAGE, NB, NB) (2 dimensions) or
%   reshape(IMAGE, NB, NB, NB) (3) gives the array RAYFOLD_LUT32 returns.
%   With a fractional NB the column is longer than fix(NB)^dims, and only
%   its first fix(NB)^dims elements hold the image.
%
%   Progress. The module prints "Entering first loop", calls NEW_LINE
%   (which ships beside it and prints a newline), and then adds one text
%   per pass to the same line, with no newline at the end:
%     Entering first loop
%     , second loop, third loop, DONE.
%   Each text is on screen as soon as it is printed, while the next pass
%   runs. EVALC(...) keeps it out of the window and returns it as a string.
%   In Octave, Ctrl-C stops a running call, which then returns nothing.
%
%   Errors. The call ends with one of these messages and returns nothing:
%     10 inputs required. [sino,np,na,ns,   plri,azii,speci,nb,bin_center,type]
%     One output required. [image]
%     Input 3 must be a numeric array.        (char, logical, cell, struct)
%     Input 2 (np) must be real, not complex.
%     Input 2 (np) must be a full array, not sparse.
%     Input 2 (np) must be a scalar, not empty.
%     Input dimensions are inconsistant.      (NUMEL(SINO) ~= NP*NA*NS*NB, or TYPE is NaN)
%     Input 2 (np) must be a finite count, not negative; it is -1.
%     Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14
%         (a fraction is accepted only where it keeps the image shape of its whole part); it is 8.
%     The image for these inputs has too many elements for the host (nb 16384, 4 dimensions).
%     These inputs need ... GiB for the image, the work buffers and the host's
%         copy of the result, more than the ... GiB of memory available now.
%     Input 3 (na) is 0.5, below 1, so the image is all zeros; yet the other
%         counts need ... GiB of tables and buffers, more than the ... GiB of
%         memory available now.
%     Out of memory: the image or a work buffer for these inputs could not be obtained.
%   When NEW_LINE is not on the path the call fails after its first text;
%   Octave reports "feval: function 'new_line' not found".
%
%   Example: a point at the centre of every projection comes back as a
%   peak at the centre of the image.
%     nb = 33; np = 12; na = 12; ns = 12;
%     sino = zeros(nb, ns, na, np);
%     sino(17, :, :, :) = 1;
%     image = rayfold_direct64_legacy(sino, np, na, ns, 0, 0, 0, nb, (nb + 1) / 2, 5);
%     size(image)                                    % 1089 1
%     image = reshape(image, nb, nb);
%     [~, k] = max(image(:)); [y3, y1] = ind2sub(size(image), k)   % 17 17
%
%   See also RAYFOLD_DIRECT64, RAYFOLD_DIRECT32, RAYFOLD_LUT32, NEW_LINE, RAYFOLD_PHANTOM, RAYFOLD_FILTER, RAYFOLD_RECONSTRUCT, RAYFOLD_PROJECT, RAYFOLD_SIRT, RAYFOLD_CGLS.
