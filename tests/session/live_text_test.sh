#!/usr/bin/env bash
# In an interactive Octave session on a terminal, each progress text must
# be on screen as its pass finishes, not all at once when the call returns:
# the text after the first pass is seen while the call still runs. The
# pager is on ("more on"), as in many users' sessions: then Octave holds all
# text until the prompt returns, unless the module flushes it.
#   live_text_test.sh <octave-cli> <module dir> <companion dir>
set -u
octave=$1 modules=$2 companions=$3
work=$(mktemp -d)
session=
trap '[ -n "$session" ] && kill "$session" 2>/dev/null; rm -rf "$work"' EXIT

# live <module> <sino class> <text after pass 1>: one session, one call.
live() {
  local module=$1 class=$2 after_first=$3 fifo=$work/in screen=$work/screen
  rm -f "$fifo" "$screen"
  mkfifo "$fifo"
  # script(1) gives the session a terminal; its output is the screen's text
  # (the typed lines echoed, hence the marker written in two halves).
  OMP_NUM_THREADS=2 script -q -f -c "$octave -q -i --no-init-file" "$screen" < "$fifo" > /dev/null 2>&1 &
  session=$!
  exec 3> "$fifo"
  cat >&3 <<OCT
more on; addpath('$companions'); addpath('$modules');
nb = 128; n = 256; sino = rand(nb*n*n, 1, '$class');
x = $module(sino, n, n, 1, 0, 0, 0, nb, (nb+1)/2, 14); disp(['call', ' ended']);
OCT
  local seen=
  for _ in $(seq 1200); do
    if grep -q "$after_first" "$screen" 2>/dev/null; then seen=yes; break; fi
    sleep 0.05
  done
  local screen_then
  screen_then=$(cat "$screen")
  echo "exit" >&3
  exec 3>&-
  wait "$session"
  session=
  cat "$screen"
  [ "$seen" = yes ] || { echo "FAIL: $module: '$after_first' never appeared"; return 1; }
  if grep -q "DONE\.\|call ended" <<<"$screen_then"; then
    echo "FAIL: $module: '$after_first' appeared only when the call had ended"; return 1
  fi
  grep -q "call ended" "$screen" || { echo "FAIL: $module: the call did not end"; return 1; }
}

live rayfold_direct64 double ", second loop" && live rayfold_lut32 single " second loop, clock" && echo PASS
