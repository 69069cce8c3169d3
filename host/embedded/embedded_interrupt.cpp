// The host's interrupt flag, its Ctrl-C: raised by a caller (a signal
// handler), or when the module prints its k-th text of a call
// (interrupt_at_text) as if the user pressed Ctrl-C then; read by modules.
#include "embedded_host.h"
#include "embedded_interrupt.h"
#include "embedded_state.h"

#include <atomic>

namespace embedded {
namespace {
std::atomic<int> interrupt_flag{0};
long interrupt_at = 0;
long texts_printed = 0;
}  // namespace

void interrupt_at_text(long k) {
    interrupt_at = k;
    texts_printed = 0;
    interrupt_flag = 0;
}

void request_interrupt() { interrupt_flag = 1; }

void note_text_printed() {
    if (interrupt_at > 0 && ++texts_printed == interrupt_at) interrupt_flag = 1;
}

}  // namespace embedded

extern "C" int rayfold_embedded_interrupt_pending(void) { return embedded::interrupt_flag.load(); }
extern "C" void rayfold_embedded_clear_interrupt(void) { embedded::interrupt_flag = 0; }
