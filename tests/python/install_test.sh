#!/usr/bin/env bash
# The README's install command into a fresh virtual environment, then the
# README's Python quick start run by the installed package, outside the
# source tree. Usage: install_test.sh <python3> <source tree> <scratch folder>
set -euo pipefail
python=$1 source=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$source"
"$python" -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/pip" install --no-build-isolation --no-index . >"$scratch/pip.log" 2>&1 ||
  { cat "$scratch/pip.log"; exit 1; }

# The quick start is the README's first python block.
awk '/^```python$/ { on = 1; next } /^```$/ { if (on) exit } on' README.md >"$scratch/quick_start.py"
test -s "$scratch/quick_start.py" || { echo "README has no Python quick start"; exit 1; }
cd "$scratch"
"$scratch/venv/bin/python" - <<'PY'
import runpy, rayfold, numpy
assert rayfold.__file__.startswith(__import__("sys").prefix), rayfold.__file__
found = runpy.run_path("quick_start.py")
image = found["image"]
assert image.shape == (33, 33) and image.dtype == numpy.float32
assert numpy.unravel_index(image.argmax(), image.shape) == (16, 16)
print("installed", rayfold.__version__, "quick start ran")
PY
