// The host's interrupt flag, its Ctrl-C: raised by a caller (a signal
// handler), when the module prints its k-th text of a call
// (interrupt_at_text), or when a call has run longer than a set time
// (interrupt_calls_after), as if the user pressed Ctrl-C then; read by
// modules.
#include "embedded_host.h"
#include "embedded_interrupt.h"
#include "embedded_state.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace embedded {
namespace {
std::atomic<int> interrupt_flag{0};
long interrupt_at = 0;
long texts_printed = 0;

using call_clock = std::chrono::steady_clock;
call_clock::duration longest_call{0};
// When the running call is to be interrupted, in ticks of call_clock; 0: never.
std::atomic<int64_t> call_deadline{0};
std::atomic<bool> raised_by_clock{false};

bool past_deadline() {
    const int64_t deadline = call_deadline.load(std::memory_order_relaxed);
    return deadline != 0 && call_clock::now().time_since_epoch().count() >= deadline;
}
}  // namespace

void interrupt_at_text(long k) {
    interrupt_at = k;
    texts_printed = 0;
    interrupt_flag = 0;
}

void request_interrupt() { interrupt_flag = 1; }

void interrupt_calls_after(std::chrono::nanoseconds limit) {
    longest_call = std::chrono::duration_cast<call_clock::duration>(limit);
}

void start_call_clock() {
    if (longest_call.count() > 0) call_deadline = (call_clock::now() + longest_call).time_since_epoch().count();
}

void stop_call_clock() {
    call_deadline = 0;
    // Raised for this call alone: the next one starts without it.
    if (raised_by_clock.exchange(false)) interrupt_flag = 0;
}

void note_text_printed() {
    if (interrupt_at > 0 && ++texts_printed == interrupt_at) interrupt_flag = 1;
}

}  // namespace embedded

extern "C" int rayfold_embedded_interrupt_pending(void) {
    if (!embedded::interrupt_flag.load() && embedded::past_deadline()) {
        embedded::raised_by_clock = true;
        embedded::interrupt_flag = 1;
    }
    return embedded::interrupt_flag.load();
}
extern "C" void rayfold_embedded_clear_interrupt(void) { embedded::interrupt_flag = 0; }
