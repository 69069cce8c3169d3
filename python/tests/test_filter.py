"""rayfold.filter gives the Octave module's projections bit for bit, of
sino's shape and the module's class, and refuses as it does."""

import numpy
import pytest

import rayfold
from rayfold import _rayfold
from conftest import bits, octave_outputs

# nb, type, window (None: the default), frequency_scaling (None: the default), class of sino
CASES = [
    (16, 5, None, None, numpy.float64),
    (15, 7, "Hann", None, numpy.float32),
    (12, 2, "Shepp-Logan", 0.8, numpy.float64),
    (9, 14, "cosine", None, numpy.int16),
    (10, 1, "Hamming", 0.5, numpy.float32),
    (11, 3, None, 0.6, numpy.float64),
    (8, 6, "None", None, numpy.float32),
]


def projections(nb, dtype, seed):
    values = numpy.random.default_rng(seed).uniform(-1, 4, size=(3, 2, nb)) * 30
    return values.astype(dtype)


def octave_filtered(tmp_path, cases):
    calls = []
    for sino, nb, type_, window, scaling in cases:
        inputs = [sino, float(nb), float(type_)]
        if window is not None or scaling is not None:
            inputs.append(window or "Ram-Lak")
        if scaling is not None:
            inputs.append(float(scaling))
        calls.append(("rayfold_filter", inputs, 1))
    return [outputs[0] for outputs in octave_outputs(tmp_path, calls)]


def test_filtered_projections_are_octaves_bit_for_bit(tmp_path):
    cases = [(projections(nb, dtype, nb), nb, type_, window, scaling)
             for nb, type_, window, scaling, dtype in CASES]
    expected = octave_filtered(tmp_path, cases)
    for (sino, nb, type_, window, scaling), octave in zip(cases, expected):
        g = rayfold.filter(sino, type=type_, filter=window, frequency_scaling=scaling)
        assert g.shape == sino.shape and g.dtype == (numpy.float32 if sino.dtype == numpy.float32 else numpy.float64)
        assert octave.dtype == g.dtype and numpy.array_equal(bits(g), bits(octave.reshape(g.shape))), (nb, type_)
        if window == "None":
            assert numpy.array_equal(g, sino)
        else:
            assert not numpy.array_equal(g, sino) and numpy.isfinite(g).all()


def test_filter_refusals():
    sino = numpy.ones((3, 8))
    cases = [
        (dict(nb=5), ValueError, "Input 2 (nb) must divide the 24 elements of input 1 (sino) into whole projections; it is 5."),
        (dict(type=8), ValueError, "Input 3 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 (a fraction "
                                   "is accepted only where it keeps the image shape of its whole part); it is 8."),
        (dict(filter="x"), ValueError, "Input 4 (filter) must be 'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann' "
                                       "or 'None'; it is 'x'."),
        (dict(filter=3), TypeError, "Input 4 (filter) must be a text: 'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', "
                                    "'Hann' or 'None'."),
        (dict(frequency_scaling=0), ValueError, "Input 5 (frequency_scaling) must be a finite number in (0, 1]; it is 0."),
        (dict(frequency_scaling=0.5j), TypeError, "Input 5 (frequency_scaling) must be real, not complex."),
        (dict(nb="8"), TypeError, "Input 2 (nb) must be a numeric array."),
    ]
    for change, error, message in cases:
        with pytest.raises(error) as raised:
            rayfold.filter(sino, **dict(dict(type=5), **change))
        assert str(raised.value) == message
        assert _rayfold._host_alive() == (0, 0)
