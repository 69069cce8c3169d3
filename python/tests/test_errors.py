"""Refusals come back as Python exceptions carrying the module's own
message, of the class that names their kind, and leave nothing behind."""

import re
import subprocess
import textwrap

import numpy
import pytest

import rayfold
from rayfold import _rayfold
from conftest import run_python

SINO = numpy.ones((2, 2, 3, 5), numpy.float32)
GOOD = dict(sino=SINO, np=2, na=2, ns=3, plri=0.0, azii=0.0, speci=0.0, nb=5, bin_center=3.0, type=1)
TYPE_MESSAGE = ("Input 10 (type) must be one of the scan types 1, 2, 3, 4, 5, 6, 7 or 14 (a fraction is "
                "accepted only where it keeps the image shape of its whole part); it is {}.")

# changed inputs, exception, message of rayfold_lut32, message of the direct
# modules (None: the same; ACCEPTED: they return an image of zeros)
ACCEPTED = "accepted"
CASES = [
    (dict(ns=4), ValueError, "Input dimensions are inconsistent.", "Input dimensions are inconsistant."),
    (dict(type=8), ValueError, TYPE_MESSAGE.format(8), None),
    (dict(type=float("nan")), ValueError, TYPE_MESSAGE.format("nan"), "Input dimensions are inconsistant."),
    (dict(sino=numpy.zeros(0), np=0), ValueError, "Input 1 (sino) must not be empty.",
     ACCEPTED),
    (dict(np=-2, na=-2), ValueError,
     "Input 2 (np) must be a finite count of at least 1 (its whole part is used); it is -2.",
     "Input 2 (np) must be a finite count, not negative; it is -2."),
    (dict(azii=numpy.zeros(0)), ValueError, "Input 6 (azii) must be a scalar, not empty.", None),
    (dict(ns="3"), TypeError, "Input 4 must be a numeric array.", None),
    (dict(np=None), TypeError, "Input 2 must be a numeric array.", None),
    (dict(type=True), TypeError, "Input 10 must be a numeric array.", None),
    (dict(sino=SINO.astype(numpy.longdouble)), TypeError, "Input 1 must be a numeric array.", None),
    (dict(nb="5", bin_center=None), TypeError, "Input 8 must be a numeric array.", None),
    (dict(plri=0.5j), TypeError, "Input 5 (plri) must be real, not complex.", None),
    (dict(sino=SINO.astype(numpy.complex64)), TypeError, "Input 1 (sino) must be real, not complex.", None),
]


@pytest.mark.parametrize("function", [rayfold.lut32, rayfold.direct64, rayfold.direct32], ids=lambda f: f.__name__)
def test_refusals(function):
    for change, error, lut_message, direct_message in CASES:
        inputs = dict(GOOD, **change)
        expected = lut_message if function is rayfold.lut32 or direct_message is None else direct_message
        if expected is ACCEPTED:
            assert not function(**inputs).any()
            continue
        with pytest.raises(error) as raised:
            function(**inputs)
        assert str(raised.value) == expected, change
        assert _rayfold._host_alive() == (0, 0), change
    assert function(**GOOD).shape == (5, 5, 5, 5)


@pytest.mark.parametrize("function", [rayfold.lut32, rayfold.direct64, rayfold.direct32], ids=lambda f: f.__name__)
def test_more_memory_than_the_machine_has(function):
    with pytest.raises(MemoryError, match=r"^These inputs need [0-9.e+]+ GiB for the image, .*, more than the "
                                          r"[0-9.e+]+ GiB of memory .*\.$"):
        function(numpy.ones(4096, numpy.float32), 1, 1, 1, nb=4096, type=1)
    assert _rayfold._host_alive() == (0, 0)


def test_memory_running_out_during_the_call():
    # Within the machine's memory (or refused for it where it has less than
    # a few GiB) but beyond the address space this process may use: the
    # image cannot be obtained.
    code = textwrap.dedent("""
        import resource, numpy, rayfold
        resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
        for f in (rayfold.lut32, rayfold.direct64, rayfold.direct32):
            try:
                f(numpy.ones(128, numpy.float32), 1, 1, 1, nb=128, type=1)
            except MemoryError as e:
                print(type(e).__name__, e, rayfold._rayfold._host_alive())
        print(rayfold.lut32(numpy.ones(5), 1, 1, 1, type=5).shape)
    """)
    child = run_python(code, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = child.communicate(timeout=120)
    assert child.returncode == 0, err
    lines = out.splitlines()
    assert len(lines) == 4 and lines[3] == "(5, 5)", out
    for line in lines[:3]:
        assert re.fullmatch(r"MemoryError (Out of memory: the image or a work buffer for these inputs could not be "
                            r"obtained\.|These inputs need .* GiB of memory .*\.) \(0, 0\)", line), line
