function image = rayfold_reconstruct (sino, np, na, ns, plri, azii, speci, nb, bin_center, type, varargin)
%RAYFOLD_RECONSTRUCT Filtered backprojection: the object from its projections.
%   IMAGE = RAYFOLD_RECONSTRUCT(SINO, NP, NA, NS, PLRI, AZII, SPECI, NB, BIN_CENTER, TYPE)
%   IMAGE = RAYFOLD_RECONSTRUCT(..., TYPE, 'Filter', F, 'FrequencyScaling', D, 'Module', M)
%   filters every projection of SINO with RAYFOLD_FILTER and backprojects
%   the result with a rayfold module, so that IMAGE holds the object's
%   value in each pixel (for projections that are the object's integrals
%   over hyperplanes, as RAYFOLD_PHANTOM makes them with 'Units',
%   'physical'). IMAGE is always an array of D dimensions, each NB long, D
%   the type's number of image dimensions; a direct module's column is
%   reshaped to it.
%
%   Inputs: the ten inputs of the modules (see RAYFOLD_LUT32), with NP, NA,
%   NS and NB whole numbers of at least 1 and NUMEL(SINO) = NP*NA*NS*NB.
%   Options, as name-value pairs (names case-insensitive):
%     'Filter'            window of the ramp: 'Ram-Lak' (default),
%                         'Shepp-Logan', 'Cosine', 'Hamming', 'Hann', or
%                         'None' for the unfiltered backprojection
%     'FrequencyScaling'  in (0, 1], default 1 (see RAYFOLD_FILTER)
%     'Module'            'rayfold_lut32' (default), 'rayfold_direct64',
%                         'rayfold_direct64_legacy' or 'rayfold_direct32'
%   SINO is taken in the module's class (single for rayfold_lut32 and
%   rayfold_direct32, double for the others) and filtered in it; IMAGE has
%   that class. The module prints its progress text as usual.
%
%   Example: a blob of value 2 comes back with its value at its centre.
%     nb = 65; ns = 180;
%     sino = rayfold_phantom([33 33 33 33 3 2], 1, 1, ns, 0, 0, 0, nb, 33, 5, 'Units', 'physical');
%     evalc('image = rayfold_reconstruct(sino, 1, 1, ns, 0, 0, 0, nb, 33, 5, ''Module'', ''rayfold_direct64'');');
%     size(image)                                  % 65 65
%     round(100 * image(33, 33)) / 100             % 2
%
%   See also RAYFOLD_FILTER, RAYFOLD_PHANTOM, RAYFOLD_LUT32, RAYFOLD_DIRECT64.

  if (nargin < 10)
    error ('rayfold_reconstruct: the ten inputs of the modules are required: (sino, np, na, ns, plri, azii, speci, nb, bin_center, type)');
  end
  scalars = {np, na, ns, plri, azii, speci, nb, bin_center, type};
  for k = 2:10
    value = scalars{k - 1};
    if (~isnumeric (value) || ~isscalar (value) || ~isreal (value))
      error ('rayfold_reconstruct: input %d must be a real numeric scalar', k);
    end
  end
  counts = double ([np, na, ns, nb]);
  if (any (counts < 1 | counts ~= fix (counts)))
    error ('rayfold_reconstruct: NP, NA, NS and NB must be whole numbers of at least 1');
  end
  if (~isnumeric (sino) || numel (sino) ~= prod (counts))
    error ('rayfold_reconstruct: SINO must be numeric with NP*NA*NS*NB = %d elements; it has %d', ...
           prod (counts), numel (sino));
  end
  dims = dimensions (type);

  o = options (varargin);

  if (any (strcmp (o.Module, {'rayfold_lut32', 'rayfold_direct32'})))
    sino = single (sino);
  else
    sino = double (sino);
  end
  g = rayfold_filter (sino, nb, type, o.Filter, o.FrequencyScaling);
  image = feval (o.Module, g, np, na, ns, plri, azii, speci, nb, bin_center, type);
  if (dims > 1)
    image = reshape (image, repmat (double (nb), 1, dims));
  end
end

% The name-value options, each checked; inputParser matches the names as
% users expect (any case), the values are checked here to say what is wrong.
function o = options (args)
  windows = {'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann', 'None'};
  modules = {'rayfold_lut32', 'rayfold_direct64', 'rayfold_direct64_legacy', 'rayfold_direct32'};
  names = '''Filter'', ''FrequencyScaling'' and ''Module''';
  if (mod (numel (args), 2) ~= 0)
    error ('rayfold_reconstruct: options come in name-value pairs (%s)', names);
  end
  p = inputParser ();
  p.FunctionName = 'rayfold_reconstruct';
  p.addParameter ('Filter', 'Ram-Lak');
  p.addParameter ('FrequencyScaling', 1);
  p.addParameter ('Module', 'rayfold_lut32');
  for k = 1:2:numel (args)
    if (~ischar (args{k}) || ~any (strcmpi (args{k}, {'Filter', 'FrequencyScaling', 'Module'})))
      error ('rayfold_reconstruct: unknown option %s; the options are %s', shown (args{k}), names);
    end
  end
  p.parse (args{:});
  o = p.Results;
  if (~ischar (o.Filter) || ~any (strcmpi (o.Filter, windows)))
    error ('rayfold_reconstruct: ''Filter'' must be one of %s; it is %s', quoted (windows), shown (o.Filter));
  end
  d = o.FrequencyScaling;
  if (~isnumeric (d) || ~isscalar (d) || ~isreal (d) || ~(d > 0 && d <= 1))
    error ('rayfold_reconstruct: ''FrequencyScaling'' must be a real number in (0, 1]; it is %s', shown (d));
  end
  if (~ischar (o.Module) || ~any (strcmp (o.Module, modules)))
    error ('rayfold_reconstruct: ''Module'' must be one of %s; it is %s', quoted (modules), shown (o.Module));
  end
end

function t = quoted (names)
  t = sprintf ('''%s'', ', names{:});
  t = t(1:end-2);
end

function t = shown (value)
  if (ischar (value))
    t = ['''' value ''''];
  elseif (isnumeric (value) && isscalar (value))
    t = num2str (value);
  else
    t = sprintf ('a %s %s', regexprep (num2str (size (value)), '\s+', 'x'), class (value));
  end
end

% The number of image dimensions of a type, as the modules' presets define it.
function dims = dimensions (type)
  table = [4 3 3 3 2 2 2 0 0 0 0 0 0 3];   % types 1 to 14; 0: no preset
  t = floor (double (type));
  dims = 0;
  if (isfinite (t) && t >= 1 && t <= 14)
    dims = table(t);
  end
  if (dims == 0)
    error ('rayfold_reconstruct: TYPE must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14');
  end
end
