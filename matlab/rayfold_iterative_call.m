function image = rayfold_iterative_call (method, caller, inputs, options)
%RAYFOLD_ITERATIVE_CALL Options of rayfold_sirt and rayfold_cgls, then the solve.
%   IMAGE = RAYFOLD_ITERATIVE_CALL(METHOD, CALLER, INPUTS, OPTIONS) reads
%   the name-value pairs OPTIONS of CALLER (names case-insensitive), checks
%   each, and runs rayfold_iterate with the ten INPUTS and METHOD (1 SIRT,
%   2 CGLS). It is the shared part of the two wrappers, not meant to be
%   called directly.
  if (numel (inputs) != 10)
    error ('%s: 10 inputs required, then name-value options. [sino,np,na,ns,plri,azii,speci,nb,bin_center,type, ...]', caller);
  end
  p = inputParser ();
  p.FunctionName = caller;
  p.addParameter ('Iterations', 20, @(v) isnumeric (v) && isscalar (v) && v >= 0 && v == fix (v));
  p.addParameter ('Tolerance', 0, @(v) isnumeric (v) && isscalar (v) && isfinite (v) && v >= 0);
  p.addParameter ('Initial', [], @(v) isnumeric (v) && isreal (v));
  p.addParameter ('Verbose', false, @(v) (islogical (v) || isnumeric (v)) && isscalar (v));
  if (method == 1)
    p.addParameter ('NonNegative', false, @(v) (islogical (v) || isnumeric (v)) && isscalar (v));
  end
  p.parse (options{:});
  o = p.Results;
  nonnegative = method == 1 && o.NonNegative;
  image = rayfold_iterate (inputs{:}, method, double (o.Iterations), double (o.Tolerance), ...
                           double (nonnegative), o.Initial, double (o.Verbose));
end
