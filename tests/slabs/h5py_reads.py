"""A file written slab by slab, read with h5py: the MAT header, the class
attribute, the shape and the values of the whole call's version 7.3 file.
Arguments: the slab file, the whole call's file."""
import sys

import h5py
import numpy

slabs, whole = sys.argv[1], sys.argv[2]
with open(slabs, "rb") as f:
    header = f.read(128)
assert header.startswith(b"MATLAB 7.3 MAT-file"), header[:40]
assert header[126:128] == b"IM", header[124:128]
with h5py.File(slabs, "r") as a, h5py.File(whole, "r") as b:
    got, want = a["image"], b["image"]
    assert got.attrs["MATLAB_class"] == want.attrs["MATLAB_class"], (got.attrs["MATLAB_class"], want.attrs["MATLAB_class"])
    assert got.shape == want.shape, (got.shape, want.shape)
    assert got.dtype == want.dtype, (got.dtype, want.dtype)
    x, y = got[()], want[()]
    assert numpy.array_equal(x.view(numpy.uint8), y.view(numpy.uint8)), "values differ"
    assert numpy.isfinite(x).all() and x.max() > 0, "an image of blobs has a positive peak"
print("h5py reads", slabs)
