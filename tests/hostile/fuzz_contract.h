// What a fuzz target asks of every gateway call, whatever its inputs: no
// work buffer outlives the call, and a refusal has a message and leaves no
// array behind. A broken promise ends the process loudly, so the fuzzer
// keeps the input that broke it.
#pragma once

#include "embedded_host.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

[[noreturn]] inline void broken(const char* what, const embedded::call_result& r) {
    std::fprintf(stderr, "gateway contract broken: %s (failed=%d, message \"%s\")\n", what, int(r.failed),
                 r.message.c_str());
    std::abort();
}

// The module under test, loaded once from the embedded build's folder.
inline const embedded::module& loaded(const char* name) {
    static const embedded::module m(std::string(RAYFOLD_EMBEDDED_DIR) + "/" + name + embedded::module_suffix);
    return m;
}

// Before the first input: the module loaded, and a small host, whose
// allocations over 8 MiB fail and whose calls are interrupted after two
// seconds, so that every fuzzed call stays quick. Little memory alone does
// not bound the time: with one count 0 the data are empty, and the others
// can still ask for a long run over them.
inline void prepare(const char* name) {
    loaded(name);
    embedded::limit_allocation_bytes(size_t(8) << 20);
    embedded::interrupt_calls_after(std::chrono::seconds(2));
}

// Calls the module; a refused call is checked here and comes back with
// failed set, a call that worked is left to the target's own checks.
inline embedded::call_result checked_call(const char* name, int nlhs, const std::vector<const mxArray*>& inputs,
                                          long& live) {
    live = embedded::live_arrays();
    embedded::call_result r = loaded(name).call(nlhs, inputs);
    if (r.leaked_blocks != 0) broken("a work buffer was not released", r);
    if (r.failed) {
        if (r.message.empty()) broken("an error without a message", r);
        if (!r.outputs.empty()) broken("an output after an error", r);
        if (embedded::live_arrays() != live) broken("an array left behind by a failed call", r);
    }
    return r;
}

}  // namespace fuzz
