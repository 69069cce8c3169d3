"""rayfold.project, rayfold.sirt and rayfold.cgls give the Octave modules'
results bit for bit; the projector is the backprojectors' weighted
transpose, and the solvers find a blob where it was placed."""

import numpy
import pytest

import rayfold
from rayfold import _rayfold
from conftest import bits, octave_outputs

NB = 17


def blob(dims, dtype=numpy.float64, centre=(6, 9, 10, 11)):
    grids = numpy.meshgrid(*[numpy.arange(1, NB + 1)] * dims, indexing="ij")
    r2 = sum((g - c) ** 2 for g, c in zip(grids, centre[:dims]))
    return numpy.exp(-r2 / 6.0).astype(dtype)


def scan(counts, offsets, type_):
    return [float(c) for c in counts] + [float(o) for o in offsets] + [float(NB), (NB + 1) / 2, float(type_)]


# type, dims, (np, na, ns), offsets, class of the image
PROJECTIONS = [
    (5, 2, (1, 1, 12), (0.0, 0.0, 0.1), numpy.float32),
    (5, 2, (1, 1, 12), (0.0, 0.0, 0.1), numpy.float64),
    (2, 3, (3, 2, 4), (0.2, 0.0, 0.3), numpy.float64),
    (14, 3, (4, 3, 2), (0.1, 0.5, 0.0), numpy.float32),
    (1, 4, (2, 2, 3), (0.3, 0.2, 0.1), numpy.float64),
]


def test_projections_and_weights_are_octaves_bit_for_bit(tmp_path):
    calls = [("rayfold_project", [blob(dims, dtype)] + scan(counts, offsets, type_), 2)
             for type_, dims, counts, offsets, dtype in PROJECTIONS]
    for (function, inputs, _), (sino, weights) in zip(calls, octave_outputs(tmp_path, calls)):
        np_, na, ns = (int(c) for c in inputs[1:4])
        ours, our_weights = rayfold.project(*inputs, weights=True)
        alone = rayfold.project(*inputs)
        assert ours.shape == (np_, na, ns, NB) and our_weights.shape == (np_, na, ns)
        assert ours.dtype == inputs[0].dtype == our_weights.dtype == alone.dtype
        assert numpy.array_equal(bits(ours), bits(sino.reshape(ours.shape)))
        assert numpy.array_equal(bits(our_weights), bits(weights.reshape(our_weights.shape)))
        assert numpy.array_equal(bits(alone), bits(ours))


@pytest.mark.parametrize("dtype, backproject", [(numpy.float32, rayfold.lut32), (numpy.float64, rayfold.direct64)])
def test_backprojection_is_the_weighted_transpose(dtype, backproject):
    # dot(B(y), x) = dot(W * y, R x) for every image x and data y
    rng = numpy.random.default_rng(1)
    inputs = scan((2, 3, 4), (0.1, 0.2, 0.3), 14)
    x = rng.uniform(-1, 1, (NB,) * 3).astype(dtype)
    y = rng.uniform(-1, 1, (2, 3, 4, NB)).astype(dtype)
    rx, w = rayfold.project(x, *inputs, weights=True)
    left = numpy.dot(backproject(y, *inputs).ravel().astype(float), x.ravel().astype(float))
    right = numpy.dot((w[..., None] * y).ravel().astype(float), rx.ravel().astype(float))
    # up to rounding: the direct geometry narrows its angle tables to float32
    assert left == pytest.approx(right, rel=1e-4 if dtype == numpy.float32 else 1e-6)


SOLVES = [
    ("rayfold_sirt", rayfold.sirt, numpy.float64, dict(iterations=15, nonnegative=True)),
    ("rayfold_sirt", rayfold.sirt, numpy.float32, dict(iterations=10, tolerance=0.2)),
    ("rayfold_cgls", rayfold.cgls, numpy.float64, dict(iterations=8, initial=0.5)),
    ("rayfold_cgls", rayfold.cgls, numpy.float32, dict(iterations=6)),
]
OPTION_NAMES = {"iterations": "Iterations", "tolerance": "Tolerance", "nonnegative": "NonNegative",
                "initial": "Initial"}


def test_solutions_are_octaves_bit_for_bit(tmp_path):
    inputs = scan((1, 1, 10), (0.0, 0.0, 0.2), 5)
    truth = blob(2)
    calls, ours = [], []
    for module, solve, dtype, options in SOLVES:
        sino = rayfold.project(truth.astype(dtype), *inputs)
        if "initial" in options:
            options = dict(options, initial=numpy.full((NB, NB), options["initial"], dtype))
        pairs = [v for name, value in options.items()
                 for v in (OPTION_NAMES[name], float(value) if numpy.isscalar(value) else value)]
        calls.append((module, [sino] + inputs + pairs, 1))
        ours.append(solve(sino, *inputs, **options))
    for image, (octave,) in zip(ours, octave_outputs(tmp_path, calls)):
        assert image.shape == (NB, NB) and octave.dtype == image.dtype
        assert numpy.array_equal(bits(image), bits(octave.reshape(image.shape)))
        assert numpy.unravel_index(image.argmax(), image.shape) == (5, 8)  # where the blob was placed


@pytest.mark.parametrize("solve", [rayfold.sirt, rayfold.cgls], ids=lambda f: f.__name__)
def test_solver_refusals(solve):
    sino = numpy.ones((1, 1, 4, 9))
    cases = [
        (dict(iterations=2.5), ValueError, "Input 12 (iterations) must be a whole number from 0 to 1e9; it is 2.5."),
        (dict(tolerance=-1), ValueError, "Input 13 (tolerance) must be finite and not negative; it is -1."),
        (dict(initial=numpy.ones(5)), ValueError, None),
        (dict(initial=numpy.ones(81, complex)), ValueError,
         "Input 15 (initial) must be a real numeric array, or empty for none."),
    ]
    for change, error, message in cases:
        with pytest.raises(error) as raised:
            solve(sino, 1, 1, 4, type=5, **change)
        assert message is None or str(raised.value) == message
        assert str(raised.value).startswith("Input ")
        assert _rayfold._host_alive() == (0, 0)
    assert solve(sino, 1, 1, 4, type=5, iterations=0).shape == (9, 9)
