// What a caller of the embedded host sees while a call runs: each text as
// the module prints it, and how far the passes are.
#include "embedded_host.h"
#include "embedded_progress.h"

#include <atomic>
#include <utility>

namespace embedded {
namespace {

text_listener listener;
std::atomic<int> current_pass{0};
std::atomic<long long> slices_total{0}, slices_done{0};

}  // namespace

void set_text_listener(text_listener on_text) { listener = std::move(on_text); }

void text_printed(const std::string& text) {
    if (listener) listener(text);
}

pass_progress current_progress() {
    return {current_pass.load(), slices_done.load(std::memory_order_relaxed), slices_total.load()};
}

void reset_progress() {
    current_pass = 0;
    slices_total = 0;
    slices_done = 0;
}

}  // namespace embedded

extern "C" void rayfold_embedded_pass_begins(int pass, long long slices) {
    embedded::slices_done = 0;
    embedded::slices_total = slices;
    embedded::current_pass = pass;
}

extern "C" void rayfold_embedded_slice_done(void) {
    embedded::slices_done.fetch_add(1, std::memory_order_relaxed);
}
