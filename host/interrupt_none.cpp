// Hosts without an interrupt flag we can read (MATLAB offers none in its
// published interface): a call runs to its end.
#include "interrupt.h"

namespace host {

bool interrupt_pending() { return false; }
void end_call_if_interrupted() {}

}  // namespace host
