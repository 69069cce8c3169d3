#!/usr/bin/env bash
# Cross-builds the modules, the embedded host and the C++ tests for Windows
# with MinGW-w64 and runs the tests under Wine: 64-bit (build-win64), 32-bit
# (build-win32), and 64-bit modules that carry the compiler's runtimes
# inside, as build_rayfold links them for MATLAB (build-win64-static).
# Needs g++-mingw-w64-x86-64-posix, g++-mingw-w64-i686-posix, googletest,
# wine64 and wine32:i386 (see the README).
#   tools/test_windows.sh                 all three
#   tools/test_windows.sh 64 | 32 | 64-static
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${1:-"64 32 64-static"}
for build in $builds; do
  options=()
  skip=()
  case "$build" in
    64) toolchain=cmake/toolchains/mingw-w64-x86_64.cmake ;;
    32) toolchain=cmake/toolchains/mingw-w64-i686.cmake ;;
    64-static)
      toolchain=cmake/toolchains/mingw-w64-x86_64.cmake
      options=(-DRAYFOLD_STATIC_RUNTIME=ON)
      # These set the thread count of the test's own OpenMP runtime, which
      # a module with a runtime inside does not share.
      skip=(-E 'ThreadCount|ThreadSettings|threads|MemoryRule.ACallFitsExactly|WorkMemory')
      ;;
    *) echo "usage: $0 [64|32|64-static]"; exit 2 ;;
  esac
  dir=build-win$build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${options[@]}"
  cmake --build "$dir" -j"$(nproc)"
  if [ "$(ctest --test-dir "$dir" -N | grep -c 'Test *#')" = 0 ]; then
    echo "$dir has no tests: Wine (wine64, and wine32 for 32 bits) was not found"; exit 1
  fi
  # A test that fails is run once more: Wine can fail to start a process
  # when many start at once (seen as a failure in 0.01 s with no output);
  # a real fault fails both times.
  ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --repeat until-pass:2 "${skip[@]}"
done
