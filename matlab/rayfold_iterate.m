%RAYFOLD_ITERATE The solver core behind rayfold_sirt and rayfold_cgls.
%   IMAGE = RAYFOLD_ITERATE(SINO, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE,
%                           METHOD, ITERATIONS, TOLERANCE, NONNEGATIVE, INITIAL, VERBOSE)
%   runs SIRT (METHOD 1) or CGLS (METHOD 2) on the forward projector
%   rayfold_project and its backprojector (rayfold_lut32 for single SINO,
%   rayfold_direct64 otherwise), all in one call. Use rayfold_sirt and
%   rayfold_cgls, which take the options by name; this is what they call.
%
%   Inputs: the ten inputs of rayfold_project with SINO in place of the
%   image (NB*NS*NA*NP values), then, each a real numeric scalar:
%     METHOD       1 (SIRT) or 2 (CGLS)
%     ITERATIONS   a whole number from 0 to 1e9
%     TOLERANCE    stop once the relative weighted residual is at most this
%     NONNEGATIVE  nonzero: clip to values >= 0 after every step (SIRT only)
%     INITIAL      the image to start from (NB^D values), or [] for zeros
%     VERBOSE      nonzero: one line per iteration, "iteration K  residual
%                  R  time T s"
%
%   Errors, beyond those of rayfold_project:
%     16 inputs required. [sino,np,na,ns,plri,azii,speci,nb,bin_center,type,method,iterations,tolerance,nonnegative,initial,verbose]
%     One output required. [image]
%     Input 11 (method) must be 1 (SIRT) or 2 (CGLS); it is 3.
%     Input 14 (nonnegative) is an option of SIRT only (method 1).
%
%   Example: ten CGLS iterations, from the data of a point.
%     nb = 17; image = zeros(nb, nb); image(9, 9) = 1;
%     sino = rayfold_project(image, 1, 1, 8, 0, 0, 0, nb, 9, 5);
%     x = rayfold_iterate(sino, 1, 1, 8, 0, 0, 0, nb, 9, 5, 2, 10, 0, 0, [], 0);
%     size(x)                                        % 17 17
%
%   See also RAYFOLD_SIRT, RAYFOLD_CGLS, RAYFOLD_PROJECT.
