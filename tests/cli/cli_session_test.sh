#!/usr/bin/env bash
# The command line as a user meets it: each command's --help prints that
# command's usage; --quiet leaves out the module's text and the progress;
# on a terminal the module's text appears as each pass finishes, with a
# bar of the passes' slices.
#   cli_session_test.sh <rayfold program>
set -u
rayfold=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# command   what its usage shows          what belongs to another command
while read -r command own other; do
  out=$("$rayfold" "$command" --help) || fail "$command --help exits with $?"
  grep -q -- "rayfold $command " <<<"$out" || fail "$command --help: no usage line: $out"
  grep -q -- "$own" <<<"$out" || fail "$command --help lacks $own"
  grep -q -- "rayfold $other " <<<"$out" && fail "$command --help shows the usage of $other"
  [ "$out" = "$("$rayfold" help "$command")" ] || fail "help $command differs from $command --help"
done <<'TABLE'
demo     --no-png                  run
run      save.-v7.(and.-v6)        phantom
phantom  --class.double|single     demo
project  --bin-center.C            run
TABLE
help=$("$rayfold" --help)
for command in demo run phantom reconstruct project; do
  grep -q "^  rayfold $command " <<<"$help" || fail "--help does not list $command"
done

out=$("$rayfold" demo --quiet --no-png) || fail "demo --quiet exits with $?"
grep -q "Entering first loop\|rayfold_lut32: running\|rayfold_lut32: finished" <<<"$out" && fail "demo --quiet shows the module's text or progress: $out"
grep -q "nearest local maximum" <<<"$out" || fail "demo --quiet lacks its summary: $out"
out=$("$rayfold" demo --no-png) || fail "demo exits with $?"
grep -q "Entering first loop" <<<"$out" || fail "demo without --quiet lacks the module's text"

# One blob is a blob; a refused option names the value it was given.
"$rayfold" demo --blob 16,16,16,16,2,1 --quiet --no-png | grep -q "phantom: 1 Gaussian blob," || fail "one blob is not 'blob'"
"$rayfold" phantom --out "$work/p.mat" --blob 16,16,16,16,2,1 | grep -q ", 1 blob (" || fail "phantom: one blob is not 'blob'"
while IFS='|' read -r args expected; do
  out=$("$rayfold" $args 2>&1); status=$?
  [ "$status" = 2 ] && grep -qF -- "$expected" <<<"$out" || fail "rayfold $args: status $status, $out"
done <<'TABLE'
demo --nb 0|--nb must be a whole number of at least 2, not '0'
demo --units inches|--units must be peak or physical, not 'inches'
demo --blob 1,2,3|--blob takes y3,x3,y2,y1,sigma,amplitude with sigma > 0, not '1,2,3'
run --module rayfold_lut32 --in a.mat --out b.mat --format 6|--format must be auto, 5 (what Octave writes with save -v7 or -v6) or 7.3, not '6'
phantom --out p.mat --class int8|--class must be double or single, not 'int8'
project --in a.mat --out b.mat --np 0|--np must be a whole number of at least 1, not '0'
TABLE

# A direct module on a terminal (script(1) gives it one): ", second loop" is
# on screen while the call still runs, and a bar counts the slices. A bar
# appears only once a pass has run half a second: on one thread, with 512
# angles a family, the second pass runs for seconds (with 256 angles on two
# threads it took under half a second on a fast day).
OMP_NUM_THREADS=1 script -q -f -c "$rayfold demo --module rayfold_direct64 --type 14 --nb 128 --angles 512 --no-png" \
  "$work/screen" > /dev/null 2>&1 &
session=$!
seen=
for _ in $(seq 1200); do
  if grep -q ", second loop" "$work/screen" 2>/dev/null; then seen=yes; break; fi
  sleep 0.05
done
screen_then=$(cat "$work/screen")
wait "$session" || fail "the demo on a terminal failed"
[ "$seen" = yes ] || fail "', second loop' never appeared: $(cat "$work/screen")"
grep -q "DONE\." <<<"$screen_then" && fail "', second loop' appeared only when the call had ended"
grep -Eq "pass [23] of 3 \[[#.]+\] [0-9]+ of [0-9]+ slices" "$work/screen" || fail "no bar of the slices: $(cat -v "$work/screen")"
grep -q "nearest local maximum" "$work/screen" || fail "the demo did not end"
echo PASS
