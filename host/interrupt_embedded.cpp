/*
 * Turns the embedded host's interrupt flag into a call_error on the host's thread.
 */
#include "interrupt.h"

#include "common/call_error.h"
#include "embedded_interrupt.h"

namespace host {

bool interrupt_pending() { return rayfold_embedded_interrupt_pending() != 0; }

void end_call_if_interrupted() {
    if (!interrupt_pending()) return;
    // Lowered before the throw, which leaves the function.
    rayfold_embedded_clear_interrupt();
    throw rayfold::call_error("The call was interrupted.");
}

}  // namespace host
