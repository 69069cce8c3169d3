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
    project   forward projector: the data the backprojectors take
    sirt      iterative reconstruction by SIRT
    cgls      iterative reconstruction by CGLS

The module rayfold_direct64_legacy differs from direct64 only in the host
call that creates its output in Octave and MATLAB; it has no counterpart
here (use direct64).
"""

import numpy as _numpy

from . import _rayfold

__version__ = _rayfold.__version__
__all__ = ["lut32", "direct64", "direct32", "filter", "project", "sirt", "cgls", "__version__"]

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


def _scan_inputs(data, np, na, ns, plri, azii, speci, nb, bin_center, type):
    """The ten inputs of a scan, nb and bin_center filled in when left out."""
    data = _host_array(data)
    if nb is None:
        nb = data.shape[-1] if data.ndim else 1
    if bin_center is None:
        bin_center = _default_bin_center(nb)
    return [data] + [_host_array(v) for v in (np, na, ns, plri, azii, speci, nb, bin_center, type)]


def _call(module, sino, np, na, ns, plri, azii, speci, nb, bin_center, type, verbose):
    inputs = _scan_inputs(sino, np, na, ns, plri, azii, speci, nb, bin_center, type)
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


def project(image, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
            weights=False, verbose=False):
    """Projects an image (rayfold_project) into the data the backprojectors
    take: the forward projector R with the very bins and interpolation
    weights of the backprojectors, each of which is R' * (weights * data).

    Parameters
    ----------
    image : array_like
        nb**D values in C order: an array of the kept axes, slowest first,
        as the backprojectors return it. float32 is projected in the
        geometry and arithmetic of lut32, float64 (and every other numeric
        dtype, converted) in those of direct64.
    np, na, ns, plri, azii, speci, type
        As for lut32; the counts must be whole numbers of at least 1.
    nb : number, optional
        The image's side; the length of image's last axis when left out.
    bin_center : number, optional
        (nb + 1) / 2, worked out in float64, when left out.
    weights : bool
        Also return the data weights W of shape (np, na, ns).
    verbose : bool
        Show the module's text on sys.stdout.

    Returns
    -------
    numpy.ndarray or (numpy.ndarray, numpy.ndarray)
        R * image of shape (np, na, ns, nb) in image's float class (the
        layout lut32 reads in place), and with weights=True the weights
        |cos(s angle)|**e1 * |cos(p angle)|**e2 / (ns*np*na).

    Raises ValueError, TypeError, MemoryError and KeyboardInterrupt as
    lut32 does.

    Example
    -------
    >>> import numpy, rayfold
    >>> image = numpy.zeros((33, 33)); image[16, 16] = 1
    >>> sino, w = rayfold.project(image, 1, 1, 12, type=5, weights=True)
    >>> sino.shape, w.shape, [int(b) for b in sino.argmax(axis=-1).ravel()] == [16] * 12
    ((1, 1, 12, 33), (1, 1, 12), True)
    """
    inputs = _scan_inputs(image, np, na, ns, plri, azii, speci, nb, bin_center, type)
    return _rayfold.call("rayfold_project", inputs, bool(verbose), 2 if weights else 1)


def _iterate(method, sino, scan, iterations, tolerance, nonnegative, initial, verbose):
    inputs = _scan_inputs(sino, *scan)
    options = [method, iterations, tolerance, float(bool(nonnegative)),
               _numpy.zeros(0) if initial is None else initial, float(bool(verbose))]
    return _rayfold.call("rayfold_iterate", inputs + [_host_array(v) for v in options], bool(verbose))


_ITERATIVE = """
    Parameters
    ----------
    sino, np, na, ns, plri, azii, speci, nb, bin_center, type
        As for lut32, with sino in the class to compute in: float32 (the
        pair of lut32 and the projector in its arithmetic) or float64
        (direct64's; other numeric dtypes are converted to float64). The
        counts must be whole numbers of at least 1.
    iterations : int
        Number of iterations, a whole number >= 0.
    tolerance : float
        Stop once ||R*image - sino||_W / ||sino||_W is at most this (0: run
        every iteration).{nonnegative}
    initial : array_like, optional
        The image to start from, nb**D values in C order (default zeros).
    verbose : bool
        Show one line per iteration as it ends on sys.stdout: its number,
        the relative residual and the seconds so far.

    Returns
    -------
    numpy.ndarray
        The image, of the kept axes slowest first, each nb long, float32 or
        float64.

    Raises ValueError, TypeError, MemoryError and KeyboardInterrupt as
    lut32 does.

    Example
    -------
    >>> import numpy, rayfold
    >>> nb, ns = 33, 12
    >>> y1, y3 = numpy.mgrid[1:nb + 1, 1:nb + 1]
    >>> truth = numpy.exp(-((y3 - 12.0) ** 2 + (y1 - 20.0) ** 2) / 8)
    >>> sino = rayfold.project(truth, 1, 1, ns, type=5)
    >>> image = rayfold.{name}(sino, 1, 1, ns, type=5, iterations=50{option})
    >>> image.shape, tuple(int(i) + 1 for i in numpy.unravel_index(image.argmax(), image.shape))
    ((33, 33), (20, 12))
"""


def sirt(sino, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
         iterations=20, tolerance=0.0, nonnegative=False, initial=None, verbose=False):
    scan = (np, na, ns, plri, azii, speci, nb, bin_center, type)
    return _iterate(1.0, sino, scan, iterations, tolerance, nonnegative, initial, verbose)


def cgls(sino, np, na, ns, plri=0.0, azii=0.0, speci=0.0, nb=None, bin_center=None, type=1, *,
         iterations=20, tolerance=0.0, initial=None, verbose=False):
    scan = (np, na, ns, plri, azii, speci, nb, bin_center, type)
    return _iterate(2.0, sino, scan, iterations, tolerance, False, initial, verbose)


sirt.__doc__ = """Reconstructs an image from few or noisy projections by SIRT
    (rayfold_sirt): the image whose projections R*image best fit sino in
    the least squares weighted by the projector's data weights W,
        image <- image + D * B(sino - R*image),   D = 1 / B(R*ones),
    with B the backprojector, all iterations inside one call.
""" + _ITERATIVE.format(name="sirt", option=", nonnegative=True", nonnegative="""
    nonnegative : bool
        Clip the image to values >= 0 after every step (the initial image
        too).""")
cgls.__doc__ = """Reconstructs an image from few or noisy projections by CGLS
    (rayfold_cgls): conjugate gradients on the normal equations of the
    least squares weighted by the projector's data weights W, all
    iterations inside one call.
""" + _ITERATIVE.format(name="cgls", option="", nonnegative="")
