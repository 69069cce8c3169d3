// What the user sees of a running call, beyond the modules' own text.
// Hosts hold printed text back (a terminal session of Octave until the line
// ends, MATLAB until it next draws); show_text() makes what was printed
// visible now, so each progress text appears as its pass finishes. The
// passes also tell the host how far they are: pass_begins() on the host's
// thread before a pass's loop, slice_done() from any thread after each of
// its slices. Hosts that show no bar ignore both.
#pragma once

#include <cstdint>

namespace host {

void show_text();
void pass_begins(int pass, int64_t slices);
void slice_done();

}  // namespace host
