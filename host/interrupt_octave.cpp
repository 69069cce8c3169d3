// Octave notes Ctrl-C in a flag while an extension runs; its own quit check
// turns a pending interrupt into the exception that returns to the prompt.
#include "interrupt.h"

#include "common/call_error.h"

#include <octave/octave-config.h>
#include <octave/quit.h>

namespace host {

bool interrupt_pending() { return octave_signal_caught != 0 || octave_interrupt_state > 0; }

void end_call_if_interrupted() {
    if (!interrupt_pending()) return;
    octave_quit();
    // A signal that was not an interrupt: the work it made us skip cannot be returned.
    throw rayfold::call_error("The call was interrupted.");
}

}  // namespace host
