#!/usr/bin/env bash
# Builds every C++ test with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer in build-sanitize and runs them; any report
# fails the run. The Octave tests are left out: a module built with the
# sanitizers can only be loaded by a process that starts with their runtime,
# which Octave does not.
#   tools/test_sanitized.sh                          gcc (the default compiler)
#   RAYFOLD_SANITIZE_CXX=clang++ tools/test_sanitized.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${RAYFOLD_SANITIZE_BUILD:-build-sanitize}
cxx=${RAYFOLD_SANITIZE_CXX:-g++}

# With clang (and its own OpenMP runtime) one thread: LeakSanitizer's exit
# check crashes while it scans that runtime's worker threads.
case "$cxx" in
  *clang*) threads=1 ;;
  *) threads=${OMP_NUM_THREADS:-4} ;;
esac

# gcc leaves float-to-integer overflow out of -fsanitize=undefined; ask for it.
# No Octave: an empty mkoctfile path skips the Octave modules and tests.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAYFOLD_SANITIZE=ON -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow" -DRAYFOLD_MKOCTFILE= \
  -DRAYFOLD_TEST_THREADS="$threads"
cmake --build "$build" -j"$(nproc)"

# Modules are loaded with dlopen and kept mapped (-z nodelete), so their
# frames symbolize in reports. Huge requests must come back as failures the
# modules handle, not as a sanitizer abort. Every report ends the process
# with a non-zero status, which fails its test.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:allocator_may_return_null=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=exitcode=23
# Instrumented code pays dearly for waking many threads for tiny calls.
export OMP_NUM_THREADS=$threads
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE octave
