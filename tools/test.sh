#!/usr/bin/env bash
# Builds everything and runs every test (C++ and Octave).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if command -v mkoctfile >/dev/null && [ "$(ctest --test-dir build -N -L octave | grep -c 'Test *#')" = 0 ]; then
  echo "Octave is installed but no Octave test was configured"; exit 1
fi
ctest --test-dir build --output-on-failure -j"$(nproc)"
