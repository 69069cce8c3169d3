"""Shared pieces of the Python tests: the command-line program that runs a
module in the embedded host (RAYFOLD_CLI, set by CTest), and small scans."""

import os
import subprocess
import sys
from pathlib import Path

import numpy
import pytest
import scipy.io

import rayfold

INPUT_NAMES = ["sino", "np", "na", "ns", "plri", "azii", "speci", "nb", "bin_center", "type"]
SOURCE_DIR = Path(__file__).resolve().parents[2]


def embedded_image(tmp_path, module, inputs):
    """The image of one module call in the embedded host, read back in its
    own element order (fastest first), with the class it was stored in."""
    cli = os.environ.get("RAYFOLD_CLI")
    if not cli:
        pytest.fail("RAYFOLD_CLI must name the command-line program (CTest sets it)")
    stored = {name: value for name, value in zip(INPUT_NAMES, inputs)}
    stored["sino"] = numpy.asarray(inputs[0]).T  # its C order as the host's order, bin fastest
    scipy.io.savemat(tmp_path / "in.mat", stored)
    subprocess.run([cli, "run", "--module", module, "--in", str(tmp_path / "in.mat"),
                    "--out", str(tmp_path / "out.mat"), "--format", "5"],
                   check=True, capture_output=True)
    return scipy.io.loadmat(tmp_path / "out.mat")["image"].ravel(order="F")


def octave_outputs(tmp_path, calls):
    """The outputs of module calls in Octave, where the build has the Octave
    modules: calls are (function, inputs, output count); arrays are handed
    over in their C order (Octave's element order) and come back so."""
    octave, modules = os.environ.get("RAYFOLD_OCTAVE_CLI"), os.environ.get("RAYFOLD_MODULE_DIR")
    if not octave:
        pytest.skip("no Octave build to compare with")
    stored = {}
    for k, (function, inputs, _) in enumerate(calls, 1):
        stored[f"count_{k}"] = float(len(inputs))
        for i, value in enumerate(inputs, 1):
            stored[f"in_{k}_{i}"] = value if isinstance(value, str) else numpy.asarray(value).T
    scipy.io.savemat(tmp_path / "in.mat", stored)
    lines = [f"addpath('{modules}'); S = load('{tmp_path / 'in.mat'}'); R = struct();"]
    for k, (function, _, outputs) in enumerate(calls, 1):
        lines.append(f"a = arrayfun(@(i) S.(sprintf('in_{k}_%d', i)), 1:S.count_{k}, 'UniformOutput', false);")
        lines.append(f"o = cell(1, {outputs}); [o{{:}}] = {function}(a{{:}});")
        lines.append(f"for j = 1:{outputs}, R.(sprintf('out_{k}_%d', j)) = o{{j}}; end")
    lines.append(f"save('-v7', '{tmp_path / 'out.mat'}', '-struct', 'R');")
    subprocess.run([octave, "--no-gui", "--no-init-file", "--quiet", "--eval", "\n".join(lines)], check=True,
                   capture_output=True)
    out = scipy.io.loadmat(tmp_path / "out.mat")
    return [[out[f"out_{k}_{j}"].T for j in range(1, outputs + 1)] for k, (_, _, outputs) in enumerate(calls, 1)]


def bits(a):
    """The values' bit patterns, so that comparisons are exact (NaN and -0 included)."""
    a = numpy.ascontiguousarray(a)
    return a.view(numpy.uint32 if a.dtype.itemsize == 4 else numpy.uint64).ravel()


def point_scan(nb, n, dtype=numpy.float32):
    """Every projection of a point at the centre: n angles in each family."""
    sino = numpy.zeros((n, n, n, nb), dtype)
    sino[..., (nb - 1) // 2] = 1
    return sino


def run_python(code, *args, env_extra=None, **kwargs):
    """Runs code (with sys.argv[1:] = args) in a fresh interpreter that imports the same rayfold."""
    env = dict(os.environ, **(env_extra or {}))
    env["PYTHONPATH"] = str(Path(rayfold.__file__).resolve().parents[1])
    return subprocess.Popen([sys.executable, "-c", code, *args], env=env, **kwargs)
