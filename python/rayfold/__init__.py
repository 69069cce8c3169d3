"""Unfiltered, separable three-pass backprojection of multi-angle projection
data into 2-D, 3-D and 4-D images: the rayfold modules called from NumPy.

Each function runs the same gateway and passes as the module of that name
in Octave, with the same checks and messages, and gives the same image bit
for bit for the same inputs.

    lut32     lookup-table backprojector, float32
    direct64  direct backprojector, float64
    direct32  direct backprojector, float32
    filter    ramp filter of the projections, so that a backprojection
              gives the object's values

The module rayfold_direct64_legacy differs from direct64 only in the host
call that creates its output in Octave and MATLAB; it has no counterpart
here (use direct64).
"""

import numpy as _numpy

from . import _rayfold

__version__ = _rayfold.__version__
__all__ = ["lut32", "direct64", "direct32", "filter", "__version__"]

_CONVENTIONS = """
    Parameters
    ----------
    sino : array_like
        The projections, np*na*ns*nb values in C order (the last index
        fastest): a C-contiguous array of shape (np, na, ns, nb) holds
        sino[i, j, k, b] for p angle i, a angle j, s angle k and bin b,
        and is read where it is, without a copy. An array that is not
        C-contiguous (or not aligned, or not in the machine's byte order)
        is copied once. {classes}
    np, na, ns : number
        How many p, a and s angles. {counts}
    plri, azii, speci : number
        Offsets in radians of the p, a and s families: angle i of p is
        plri + (i-1)*pi/np, and so on; each family covers half a turn.
        Some types fix an offset (see type).
    nb : number, optional
        Bins per projection and the image's side; the length of sino's
        last axis when left out.
    bin_center : number, optional
        Where the ray through the image centre meets the detector of the
        first pass, in bins counted from 1, and the half-width of the rays
        kept; (nb + 1) / 2, worked out in float64, when left out.
    type : number
        The scan type, which fixes the axes the image keeps:

            type  image axes (slowest first)  fixed offsets
            1     y1, y2, x3, y3              none
            2     y1, y2, y3                  a: pi/2
            3     y1, y2, x3                  a: 0
            4     y1, x3, y3                  p: 0
            5     y1, y3                      p: 0, a: pi/2
            6     y1, x3                      p: 0, a: 0
            7     y1, y2                      p: pi/2, a: pi/2
            14    y2, x3, y3                  s: 0

    verbose : bool
        Show the module's progress text on sys.stdout as it is produced
        (silent by default).

    Every scalar is passed as an Octave or MATLAB caller passes it: a
    Python int or float as a double, a NumPy scalar or array in its own
    class (the first element is used); the module rounds and truncates it
    as it does there. bool is not numeric, as logical is not there.

    Returns
    -------
    numpy.ndarray
        {returns} Its axes are the kept ones, slowest first, each nb long,
        in C order (the last axis fastest).

    Raises
    ------
    ValueError
        Inputs the module refuses, with the module's own message.
    TypeError
        An input that is not numeric, or is complex.
    MemoryError
        Inputs whose image and work buffers need more memory than the
        machine has, or memory that ran out during the call.
    KeyboardInterrupt
        Ctrl-C during the call: it ends after the slice of work in hand,
        every buffer released.

    The interpreter's lock is released while the passes run, so other
    Python threads go on working; calls from several threads run one
    after another, each on every core.

    Example
    -------
    >>> import numpy, rayfold
    >>> nb = 33
    >>> sino = numpy.zeros((12, 12, 12, nb), numpy.float32)
    >>> sino[..., 16] = 1                       # a point at the centre of every projection
    >>> image = rayfold.{name}(sino, 12, 12, 12, type=5)
    >>> image.shape, image.dtype.name
    ((33, 33), '{dtype}')
    >>> tuple(int(i) for i in numpy.unravel_index(image.argmax(), image.shape))
    (16, 16)
"""


def _doc(name, summary, classes, counts, returns, dtype):
    return summary + "\n" + _CONVENTIONS.format(name=name, classes=classes, counts=counts,
                                                returns=returns, dtype=dtype)


def _host_array(value):
    """A value as the array the module reads: Python numbers as float64
    (complex ones as complex128), float16 widened exactly to float32, and
    C-contiguous, aligned, native byte order (copied once when not); a text
    as it is."""
    if isinstance(value, str):
        return value
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        value = _numpy.float64(value)
    a = _numpy.asarray(value)
    if a.dtype == _numpy.float16:
        a = a.astype(_numpy.float32)
    if not a.dtype.isnative:
        a = a.astype(a.dtype.newbyteorder("="))
    return _numpy.require(a, requirements=["C", "A"])


def _default_bin_center(nb):
    try:
        return (float(_numpy.asarray(nb).flat[0]) + 1.0) / 2.0
    except (TypeError, ValueError, IndexError):
        return nb  # nb is refused first, with the module's message for it


def _call(module, sino, np, na, ns, plri, azii, speci, nb, bin_center, type, verbose):
    sino = _host_array(sino)
    if nb is None:
        nb = sino.shape[-1] if sino.ndim else 1
    if bin_center is None:
        bin_center = _default_bin_center(nb)
    inputs = [sino] + [_host_array(v) for v in (np, na, ns, plri, azii, speci, nb, bin_center, type)]
    return _rayfold.call(module, inputs, bool(verbose))


def lut32(sino, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
          verbose=False):
    return _call("rayfold_lut32", sino, np, na, ns, plri, azii, speci, nb, bin_center, type, verbose)


def direct64(sino, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
             verbose=False):
    return _call("rayfold_direct64", sino, np, na, ns, plri, azii, speci, nb, bin_center, type, verbose)


def direct32(sino, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
             verbose=False):
    return _call("rayfold_direct32", sino, np, na, ns, plri, azii, speci, nb, bin_center, type, verbose)


_DIRECT_COUNTS = ("Truncated toward zero; finite and not negative. np*na*ns*nb, as passed, "
                  "must equal the number of values in sino.")
lut32.__doc__ = _doc(
    "lut32", "Backprojects sino with the lookup-table backprojector (rayfold_lut32), in float32.",
    "Other numeric dtypes are converted to float32 as single() converts them.",
    "Their whole parts are used (at least 1). np*na*ns*nb, as passed, must equal the number of "
    "values in sino rounded to float32, so data of more than 2**24 values can be refused although "
    "the counts match.",
    "A float32 array of nb**D values, D the type's dimension count.", "float32")
direct64.__doc__ = _doc(
    "direct64", "Backprojects sino with the direct backprojector (rayfold_direct64), in float64.",
    "Other numeric dtypes are converted to float64 as double() converts them.", _DIRECT_COUNTS,
    "A float64 array of trunc(nb)**D values, D the type's dimension count (a fractional nb makes "
    "the module's column of another length, returned as one axis).", "float64")
direct32.__doc__ = _doc(
    "direct32", "Backprojects sino with the direct backprojector (rayfold_direct32), in float32.",
    "Other numeric dtypes are converted to float32 as single() converts them.", _DIRECT_COUNTS,
    "A float32 array of trunc(nb)**D values, D the type's dimension count (a fractional nb makes "
    "the module's column of another length, returned as one axis).", "float32")


def filter(sino, nb=None, type=1, filter=None, frequency_scaling=None, *, verbose=False):
    """Filters every projection of sino (rayfold_filter) so that a backprojection
    of the result by lut32, direct64 or direct32 is the object's value in
    each pixel (projections being the object's integrals over hyperplanes).

    Parameters
    ----------
    sino : array_like
        Projections of nb values each, in C order (every nb consecutive
        values are one projection; a C-contiguous array is read where it
        is, any other layout copied once). float32 stays float32 (single
        transforms); float64 and every other numeric dtype give float64.
    nb : int, optional
        Bins per projection, a whole number dividing sino's size; the
        length of sino's last axis when left out.
    type : number
        The scan type of the backprojection to follow (1 to 7 or 14): it
        sets the dimension count D of the filter, 2 for types 5, 6, 7; 3
        for 2, 3, 4, 14; 4 for 1.
    filter : str, optional
        The window of the ramp, case-insensitive: 'Ram-Lak' (the default,
        no window), 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann', or 'None'
        for no filtering at all.
    frequency_scaling : number, optional
        In (0, 1], default 1: the window is stretched over frequencies up
        to this fraction of the highest; higher ones are removed.
    verbose : bool
        Show the module's text on sys.stdout (it prints none).

    With bins of unit length and w in cycles per bin, each projection is
    multiplied by pi**(D-1) * |w|**(D-1) * window(w), zero-padded so that
    the convolution is linear.

    Returns
    -------
    numpy.ndarray
        The filtered projections, of sino's shape, float32 or float64.

    Raises
    ------
    ValueError
        Inputs the module refuses, with its own message.
    TypeError
        A numeric input that is not numeric, or is complex.
    MemoryError
        More memory needed than the machine has, or memory that ran out.
    KeyboardInterrupt
        Ctrl-C during the call.

    Example
    -------
    >>> import numpy, rayfold
    >>> nb, ns = 65, 180
    >>> sino = numpy.zeros((ns, nb)); sino[:, 32] = 1    # a thin line through the centre
    >>> g = rayfold.filter(sino, type=5)
    >>> g.shape, g.dtype.name, bool(g[0, 32] > 0 > g[0, 31])
    ((180, 65), 'float64', True)
    """
    sino = _host_array(sino)
    if nb is None:
        nb = sino.shape[-1] if sino.ndim else 1
    optional = [v for v in (filter, frequency_scaling) if v is not None]
    if frequency_scaling is not None and filter is None:
        optional = ["Ram-Lak", frequency_scaling]
    inputs = [sino, _host_array(nb), _host_array(type)] + [_host_array(v) for v in optional]
    return _rayfold.call("rayfold_filter", inputs, bool(verbose)).reshape(sino.shape)
