#!/usr/bin/env bash
# Cross-builds the modules, the embedded host and the C++ tests for 64-bit
# and 32-bit Windows with MinGW-w64 (build-win64, build-win32) and runs the
# tests under Wine. Needs the packages g++-mingw-w64-x86-64-posix,
# g++-mingw-w64-i686-posix, googletest, wine64 and wine32:i386 (see the README).
#   tools/test_windows.sh            both widths
#   tools/test_windows.sh 64         one of them
set -euo pipefail
cd "$(dirname "$0")/.."
widths=${1:-"64 32"}
for width in $widths; do
  case "$width" in
    64) toolchain=cmake/toolchains/mingw-w64-x86_64.cmake ;;
    32) toolchain=cmake/toolchains/mingw-w64-i686.cmake ;;
    *) echo "usage: $0 [64|32]"; exit 2 ;;
  esac
  build=build-win$width
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
  cmake --build "$build" -j"$(nproc)"
  if [ "$(ctest --test-dir "$build" -N | grep -c 'Test *#')" = 0 ]; then
    echo "$build has no tests: Wine (wine64, and wine32 for 32 bits) was not found"; exit 1
  fi
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
done
