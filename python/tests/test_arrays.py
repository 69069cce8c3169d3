"""How arrays go in and come out: the image's shape and class, sino read
where it is when it is a C-contiguous array, and copied once (with the same
image) when it is not."""

import gc
import tracemalloc

import numpy
import pytest

import rayfold
from conftest import bits, point_scan

FUNCTIONS = [rayfold.lut32, rayfold.direct64, rayfold.direct32]
NB = 7

# type: the kept axes, slowest first
SHAPES = {1: 4, 2: 3, 3: 3, 4: 3, 5: 2, 6: 2, 7: 2, 14: 3}


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_shape_and_class_of_every_type(function):
    sino = point_scan(NB, 3)
    for type_, dims in SHAPES.items():
        image = function(sino, 3, 3, 3, type=type_)
        assert image.shape == (NB,) * dims, type_
        assert image.dtype == (numpy.float64 if function is rayfold.direct64 else numpy.float32)
        assert image.flags.c_contiguous and image.flags.writeable and image.flags.owndata is False


def test_one_side_keeps_every_axis():
    assert rayfold.lut32(numpy.ones((1, 1, 1, 1)), 1, 1, 1, type=1).shape == (1, 1, 1, 1)
    assert rayfold.direct64(numpy.ones((1, 1, 1, 1)), 1, 1, 1, type=14).shape == (1, 1, 1)


def traced_peak(call):
    tracemalloc.start()
    try:
        call()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


@pytest.mark.parametrize("function, dtype", [(rayfold.lut32, numpy.float32), (rayfold.direct32, numpy.float32),
                                             (rayfold.direct64, numpy.float64)], ids=lambda v: getattr(v, "__name__", ""))
def test_c_contiguous_sino_is_read_in_place(function, dtype):
    sino = point_scan(16, 24, dtype)  # 1.7 MB, the image 1 KB
    assert traced_peak(lambda: function(sino, 24, 24, 24, type=5)) < sino.nbytes / 10
    fortran = numpy.asfortranarray(sino)
    assert traced_peak(lambda: function(fortran, 24, 24, 24, type=5)) >= sino.nbytes


@pytest.mark.parametrize("function", FUNCTIONS, ids=lambda f: f.__name__)
def test_every_layout_of_the_same_values_gives_the_same_image(function):
    rng = numpy.random.default_rng(5)
    sino = rng.uniform(0, 1, (3, 2, 4, 8)).astype(numpy.float16).astype(numpy.float32)  # float16 holds them
    expected = bits(function(sino, 3, 2, 4, type=1))
    layouts = {
        "flat": sino.reshape(-1),
        "other shape": sino.reshape(6, 32),
        "fortran order": numpy.asfortranarray(sino),
        "strided": numpy.repeat(sino, 2, axis=3)[..., ::2],
        "big-endian": sino.astype(">f4"),
        "float16": sino.astype(numpy.float16),
    }
    for name, layout in layouts.items():
        assert numpy.array_equal(bits(function(layout, 3, 2, 4, nb=8, type=1)), expected), name


def test_nb_and_bin_center_default_to_the_last_axis():
    sino = point_scan(9, 3)
    assert numpy.array_equal(bits(rayfold.lut32(sino, 3, 3, 3)), bits(rayfold.lut32(sino, 3, 3, 3, 0, 0, 0, 9, 5.0, 1)))
    assert numpy.array_equal(bits(rayfold.direct32(sino, 3, 3, 3, nb=9.0)),
                             bits(rayfold.direct32(sino, 3, 3, 3, bin_center=5.0)))


def test_image_outlives_the_call_and_its_inputs():
    sino = point_scan(5, 2).tolist()
    image = rayfold.direct64(sino, 2, 2, 2, type=7)
    expected = image.copy()
    row = image[2]
    del image, sino
    gc.collect()
    assert numpy.array_equal(row, expected[2]) and row.max() > 0
