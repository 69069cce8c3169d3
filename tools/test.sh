#!/usr/bin/env bash
# Builds everything and runs every test (C++, Octave and Python).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if command -v mkoctfile >/dev/null && [ "$(ctest --test-dir build -N -L octave | grep -c 'Test *#')" = 0 ]; then
  echo "Octave is installed but no Octave test was configured"; exit 1
fi
if python3 -c 'import numpy, pybind11' 2>/dev/null && [ "$(ctest --test-dir build -N -L python | grep -c 'Test *#')" = 0 ]; then
  echo "NumPy and pybind11 are installed but no Python test was configured"; exit 1
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
