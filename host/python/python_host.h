// The Python host: the extension interface (host/embedded/include/mex.h,
// the same declarations the embedded host offers) implemented for modules
// built into the Python extension. Arrays are plain memory: an input borrows
// the caller's NumPy data, an output owns zeroed memory that the caller
// takes over. Nothing here touches Python, so a call runs without the
// interpreter's lock; text goes to a sink the caller gives.
#pragma once

#include <mex.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace python_host {

struct array_deleter {
    void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using array_ptr = std::unique_ptr<mxArray, array_deleter>;

// An input with these dimensions (fastest first) whose data stay the
// caller's and must outlive the call. A complex array carries no data:
// every gateway refuses it unread.
array_ptr borrowed_array(mxClassID id, bool complex, std::vector<size_t> dims, const void* data);

// The data of an array the caller owns, handed over: released with std::free.
void* take_data(mxArray* array);

using text_sink = std::function<void(const std::string& text)>;

struct call_result {
    std::vector<array_ptr> outputs;  // plhs of a call that succeeded
    bool failed = false;
    std::string message;             // the module's error text when failed
};

// One module call: entry(plhs) runs the module's entry with nlhs outputs.
// Texts the module shows go to `sink` as they are produced; arrays it made
// and did not return are destroyed when it ends, as a host does.
call_result run_call(const std::function<void(mxArray** plhs)>& entry, int nlhs, const text_sink& sink);

// Raises the interrupt flag the passes look at; any thread.
void request_interrupt();

// What is alive in the host now: arrays (inputs included) and mxMalloc blocks.
long live_arrays();
long live_blocks();

}  // namespace python_host
