// How a gateway ends a call that fails: the failure unwinds out of the body
// first, so every buffer the body owned is released by its owner, and only
// then is the message handed to the host's error call, which does not return.
#pragma once

#include "common/call_error.h"
#include "host_api.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace host {

inline constexpr const char* out_of_memory_message =
    "Out of memory: the image or a work buffer for these inputs could not be obtained.";

// Owns a new output array until the call succeeds; destroys it on unwinding.
class output_guard {
public:
    explicit output_guard(mxArray* array) : array_(array) {}
    ~output_guard() { if (array_) mxDestroyArray(array_); }
    output_guard(const output_guard&) = delete;
    output_guard& operator=(const output_guard&) = delete;
    mxArray* get() const { return array_; }
    mxArray* release() { mxArray* a = array_; array_ = nullptr; return a; }

private:
    mxArray* array_;
};

// Runs body(); on a refusal or an allocation failure calls report(text) once
// the body's frames are gone. The text lives in this frame, not on the heap.
template <class Body, class Report>
void run_gateway(Body&& body, Report&& report) {
    char message[320] = "";
    try {
        body();
    } catch (const rayfold::call_error& e) {
        std::snprintf(message, sizeof message, "%s", e.text());
    } catch (const std::bad_alloc&) {
        std::snprintf(message, sizeof message, "%s", out_of_memory_message);
    } catch (const std::length_error&) {
        std::snprintf(message, sizeof message, "%s", out_of_memory_message);
    }
    if (message[0] != '\0') report(static_cast<const char*>(message));
}

}  // namespace host
