"""The Python host passes every input as the Octave and embedded hosts do:
the image is the embedded host's bit for bit, over types, odd and even nb,
offsets, fractional inputs and the classes of the inputs."""

import numpy
import pytest

import rayfold
from conftest import bits, embedded_image

MODULES = {"rayfold_lut32": rayfold.lut32, "rayfold_direct64": rayfold.direct64,
           "rayfold_direct32": rayfold.direct32}

f32, f64, i16, u8, i64 = numpy.float32, numpy.float64, numpy.int16, numpy.uint8, numpy.int64

# type, nb, (np, na, ns), (plri, azii, speci), bin_center (None: the defaults
# of nb and bin_center), class of sino, of the counts, of the other scalars
CASES = [
    (1, 9, (3, 2, 4), (0.1, 0.0, 0.5), None, f32, float, float),
    (1, 8, (2, 3, 3), (0.0, 0.3, -0.2), 4.25, f64, float, float),
    (2, 11, (4, 3, 2), (0.2, 1.0, 0.1), 6.1, f64, f32, f32),
    (3, 10, (3, 4, 5), (0.0, 0.7, 0.3), 5.0, i16, i64, float),
    (4, 7, (2, 2, 6), (0.4, 0.2, 0.0), None, f32, float, f64),
    (5, 33, (1, 1, 12), (0.0, 0.0, 0.05), None, f32, float, float),
    (6, 16, (2, 1, 9), (0.3, 0.1, 1.2), 8.0, u8, u8, float),
    (7, 15, (1, 2, 10), (0.0, 0.0, 0.0), 7.5, f64, f64, f64),
    (14, 12, (5, 3, 2), (0.6, 0.2, 0.9), None, f32, float, float),
    (2.5, 9, (2, 2, 3), (0.1, 0.2, 0.3), None, f64, float, float),  # a fraction of the same shape
]


def sinogram(nb, counts, dtype, seed):
    rng = numpy.random.default_rng(seed)
    values = rng.uniform(0.0, 3.0, size=counts + (nb,))
    if numpy.issubdtype(dtype, numpy.integer):
        values = numpy.round(values * 40)
    return values.astype(dtype)


def check_same_image(image, expected, module):
    assert image.dtype == (numpy.float64 if module == "rayfold_direct64" else numpy.float32)
    assert expected.dtype == image.dtype
    assert numpy.array_equal(bits(image), bits(expected))


@pytest.mark.parametrize("module", sorted(MODULES))
@pytest.mark.parametrize("case", CASES, ids=lambda c: f"type{c[0]}-nb{c[1]}-{numpy.dtype(c[5]).name}")
def test_image_is_the_embedded_hosts_bit_for_bit(tmp_path, module, case):
    type_, nb, counts, offsets, bin_center, sino_class, count_class, value_class = case
    sino = sinogram(nb, counts, sino_class, seed=nb)
    if bin_center is None:
        sizes = [float(nb), (nb + 1) / 2]
    else:
        sizes = [count_class(nb), value_class(bin_center)]
    leading = [count_class(n) for n in counts] + [value_class(v) for v in offsets]
    expected = embedded_image(tmp_path, module, [sino] + leading + sizes + [value_class(type_)])

    keywords = {} if bin_center is None else dict(nb=sizes[0], bin_center=sizes[1])
    image = MODULES[module](sino, *leading, type=value_class(type_), **keywords)

    check_same_image(image, expected, module)
    assert numpy.isfinite(image).all() and image.max() > 0


# np*na*ns*nb must equal the number of values; the modules then take whole
# parts (rayfold_lut32) or truncate (the direct ones).
FRACTIONAL = [
    ((1.5, 2.0, 2.0, 10.0), 1, {"rayfold_lut32": (10,) * 4, "rayfold_direct64": (10,) * 4}),
    ((4.0, 1.0, 2.0, 2.5), 5, {"rayfold_lut32": (2, 2), "rayfold_direct64": (5,)}),
]


@pytest.mark.parametrize("module", sorted(MODULES))
@pytest.mark.parametrize("counts, type_, shapes", FRACTIONAL)
def test_fractional_counts_agree(tmp_path, module, counts, type_, shapes):
    size = int(numpy.prod(counts))
    sino = sinogram(size, (), f64, seed=size).reshape(-1)
    np_, na, ns, nb = counts
    inputs = [sino, np_, na, ns, 0.25, 0.5, 0.75, nb, 5.3, type_]
    expected = embedded_image(tmp_path, module, inputs)
    image = MODULES[module](*inputs)
    check_same_image(image, expected, module)
    assert image.shape == shapes.get(module, shapes["rayfold_direct64"])
