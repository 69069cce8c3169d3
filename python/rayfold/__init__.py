"""Unfiltered, separable three-pass backprojection of multi-angle projection
data into 2-D, 3-D and 4-D images: the rayfold modules called from NumPy.

Each function runs the same gateway and passes as the module of that name
in Octave, with the same checks and messages, and gives the same image bit
for bit for the same inputs.

    lut32     lookup-table backprojector, float32
    direct64  direct backprojector, float64
    direct32  direct backprojector, float32

The module rayfold_direct64_legacy differs from direct64 only in the host
call that creates its output in Octave and MATLAB; it has no counterpart
here (use direct64).
"""

import numpy as _numpy

from . import _rayfold

__version__ = _rayfold.__version__
__all__ = ["lut32", "direct64", "direct32", "__version__"]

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
    C-contiguous, aligned, native byte order (copied once when not)."""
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
