#!/usr/bin/env bash
# Fuzzes each module's gateway with libFuzzer (clang, with AddressSanitizer
# and UndefinedBehaviorSanitizer) for a bounded time in build-fuzz, then
# merges the inputs that reach new code into tests/fuzz/corpus/<module>/,
# the corpus kept in the repository and replayed by every CTest run.
# A crash or a broken contract stops the run and leaves the input in
# build-fuzz/fuzz-artifacts/.
#   tools/fuzz.sh [seconds per module, default 60] [module ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
modules=("$@")
[ ${#modules[@]} -gt 0 ] || modules=(rayfold_lut32 rayfold_direct64 rayfold_direct64_legacy rayfold_direct32 rayfold_filter rayfold_project
                                       rayfold_iterate)
build=${RAYFOLD_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAYFOLD_SANITIZE=ON -DRAYFOLD_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DRAYFOLD_MKOCTFILE=
cmake --build "$build" -j"$(nproc)" --target "${modules[@]/#/rayfold_fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
# One thread: LeakSanitizer's exit check crashes while it scans the threads
# of clang's OpenMP runtime, and the gateways are the target, not the passes.
export OMP_NUM_THREADS=1
# Calls may plan for 1 GiB: counts that pass the gateway's checks can still
# ask for tables of gigabytes, which the memory rule admits on a big machine.
export RAYFOLD_MEMORY_LIMIT=1
for module in "${modules[@]}"; do
  fuzzer=$build/tests/hostile/rayfold_fuzz_$module
  [ -x "$fuzzer" ] || fuzzer=$build/tests/filter/rayfold_fuzz_$module
  kept=tests/fuzz/corpus/$module
  found=$build/fuzz-found/$module
  mkdir -p "$kept" "$found" "$build/fuzz-artifacts"
  echo "== $module: $seconds s"
  "$fuzzer" "$found" "$kept" -max_total_time="$seconds" -max_len=256 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$build/fuzz-artifacts/$module-" -print_final_stats=1
  # Keep an input only for code it reaches first (edges, not hit counts):
  # a corpus of a few dozen files instead of hundreds. The merge replays
  # inputs the run above has already checked, leaks included, so it looks
  # for no leaks itself: LeakSanitizer's exit check, which stops every
  # thread to scan it, once crashed there while OpenMP threads were alive,
  # and a crash of the tool at exit would throw the merge away. One thread
  # and no helper threads of clang's OpenMP runtime, whatever the caller's
  # environment says.
  ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 OMP_NUM_THREADS=1 LIBOMP_NUM_HIDDEN_HELPER_THREADS=0 \
    "$fuzzer" -merge=1 -use_counters=0 -artifact_prefix="$build/fuzz-artifacts/$module-" "$kept" "$found"
done
