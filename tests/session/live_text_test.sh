#!/usr/bin/env bash
# In an interactive Octave session on a terminal, each progress text must
# be on screen as its pass finishes, not all at once when the call returns:
# ", second loop" is seen while the call still runs. The pager is on
# ("more on"), as in many users' sessions: then Octave holds all text
# until the prompt returns, unless the module flushes it.
#   live_text_test.sh <octave-cli> <module dir> <companion dir>
set -u
octave=$1 modules=$2 companions=$3
work=$(mktemp -d)
trap 'kill "$session" 2>/dev/null; rm -rf "$work"' EXIT
fifo=$work/in
mkfifo "$fifo"

# script(1) gives the session a terminal; its output is the screen's text
# (the typed lines echoed, hence the marker written in two halves).
OMP_NUM_THREADS=2 script -q -f -c "$octave -q -i --no-init-file" "$work/screen" < "$fifo" > /dev/null 2>&1 &
session=$!
exec 3> "$fifo"
cat >&3 <<OCT
more on; addpath('$companions'); addpath('$modules');
nb = 128; n = 256; sino = rand(nb*n*n, 1);
x = rayfold_direct64(sino, n, n, 1, 0, 0, 0, nb, (nb+1)/2, 14); disp(['call', ' ended']);
OCT

# Wait for the first text after the first pass; the call must still be running.
seen=
for _ in $(seq 1200); do
  if grep -q ", second loop" "$work/screen"; then seen=yes; break; fi
  sleep 0.05
done
screen_then=$(cat "$work/screen")
echo "exit" >&3
exec 3>&-
wait "$session"
cat "$work/screen"
[ "$seen" = yes ] || { echo "FAIL: ', second loop' never appeared"; exit 1; }
if grep -q "DONE\.\|call ended" <<<"$screen_then"; then
  echo "FAIL: ', second loop' appeared only when the call had ended"; exit 1
fi
grep -q "call ended" "$work/screen" || { echo "FAIL: the call did not end"; exit 1; }
echo "PASS"
