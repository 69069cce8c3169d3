// Ctrl-C during a long call. The passes look at interrupt_pending() between
// slices of work (from any thread: it only reads the host's flag) and skip
// what is left; the host's thread then calls end_call_if_interrupted(),
// which ends the call the host's own way, every buffer released on the way.
#pragma once

namespace host {

bool interrupt_pending();

// Host thread only. Does not return when an interrupt is pending.
void end_call_if_interrupted();

}  // namespace host
