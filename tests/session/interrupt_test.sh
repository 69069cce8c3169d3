#!/usr/bin/env bash
# Ctrl-C in an interactive Octave session during a long module call: the
# call ends, the session returns to its prompt, and the next call works.
#   interrupt_test.sh <octave-cli> <module dir> <companion dir>
set -u
octave=$1 modules=$2 companions=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fifo=$work/in
mkfifo "$fifo"

# A call of some seconds on two threads that holds about 100 MB, so that it
# runs on a busy machine too (a large 4-D image would be refused for memory).
OMP_NUM_THREADS=2 "$octave" -q -i --no-init-file < "$fifo" > "$work/out" 2>&1 &
session=$!
exec 3> "$fifo"
cat >&3 <<OCT
addpath('$companions'); addpath('$modules');
nb = 128; n = 256; sino = single(rand(nb*n*n, 1));
x = rayfold_lut32(sino, n, n, 1, 0, 0, 0, nb, (nb+1)/2, 14);
OCT

# Interrupt once the call is under way.
for _ in $(seq 600); do
  grep -q "second loop" "$work/out" && break
  sleep 0.1
done
kill -INT "$session"
cat >&3 <<'OCT'
printf('x exists: %d\n', exist('x'));
y = rayfold_lut32(single(ones(8*2*2*2, 1)), 2, 2, 2, 0, 0, 0, 8, 4.5, 7);
printf('next call: %d x %d\n', size(y));
exit
OCT
exec 3>&-
wait "$session"
cat "$work/out"
grep -q "x exists: 0" "$work/out" && grep -q "next call: 8 x 8" "$work/out" && ! grep -q " DONE. clock" <(sed -n '1,/x exists/p' "$work/out")
