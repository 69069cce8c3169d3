#!/usr/bin/env bash
# Builds everything and runs every test (C++, Octave and Python), then the
# Windows cross-build and its tests under Wine where MinGW-w64 is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if command -v mkoctfile >/dev/null && [ "$(ctest --test-dir build -N -L octave | grep -c 'Test *#')" = 0 ]; then
  echo "Octave is installed but no Octave test was configured"; exit 1
fi
# Debian's interpreter holds the packages; another python3 may come first on PATH.
python_usable() { for py in python3 /usr/bin/python3; do "$py" -c 'import numpy, pybind11' 2>/dev/null && return 0; done; return 1; }
if python_usable && [ "$(ctest --test-dir build -N -L python | grep -c 'Test *#')" = 0 ]; then
  echo "NumPy and pybind11 are installed but no Python test was configured"; exit 1
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  tools/test_windows.sh
else
  echo "MinGW-w64 not installed: the Windows cross-build and its tests are skipped"
fi
