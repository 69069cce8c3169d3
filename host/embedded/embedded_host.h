// The embedded host: a small, self-contained implementation of the
// extension interface that loads a built module file and calls its entry,
// so that tests and the command-line program run the modules without an
// interpreter. A call's text goes into a transcript, an error ends the call
// with its message, and every array the module created but did not return
// is destroyed when the call ends.
#pragma once

#include <mex.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace embedded {

struct array_deleter {
    void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using array_ptr = std::unique_ptr<mxArray, array_deleter>;

// Array makers for callers of the host (tests, the command-line program).
array_ptr make_numeric(mxClassID id, const std::vector<size_t>& dims, bool complex = false);
array_ptr make_double(double value);
array_ptr make_string(const std::string& text);
array_ptr make_sparse(size_t m, size_t n);       // an all-zero sparse double matrix
array_ptr make_other(mxClassID id);              // cell, struct, logical or function handle
// An array of the given class and dimensions whose data is address space
// reserved without access, so that any read of it faults: it stands for an
// input too large to hold, in tests of calls that must be refused unread.
array_ptr make_reserved(mxClassID id, const std::vector<size_t>& dims);

template <class T>
T* data(const mxArray* array) { return static_cast<T*>(mxGetData(array)); }

// The arrays as a call takes them (prhs), still owned by `arrays`.
inline std::vector<const mxArray*> pointers(const std::vector<array_ptr>& arrays) {
    std::vector<const mxArray*> raw;
    raw.reserve(arrays.size());
    for (const auto& a : arrays) raw.push_back(a.get());
    return raw;
}

struct call_result {
    std::vector<array_ptr> outputs;  // plhs, as many as were asked for (null where unset)
    std::string transcript;          // everything printed or shown during the call
    bool failed = false;
    std::string message;             // the error message when failed
    long new_line_calls = 0;         // how often the module called "new_line"
    long leaked_blocks = 0;          // work buffers the module left unreleased
    size_t peak_bytes = 0;           // most memory held at once in the call's arrays and blocks
};

// The file name ending of the module files this host loads.
#if defined(_WIN32)
constexpr char module_suffix[] = ".dll";
#else
constexpr char module_suffix[] = ".so";
#endif

// Whether the module file at `path` is loaded in this process.
bool module_file_loaded(const std::string& path);

// A loaded module file; the file stays loaded for the life of the object.
class module {
public:
    explicit module(const std::string& path);
    ~module();
    module(const module&) = delete;
    module& operator=(const module&) = delete;

    call_result call(int nlhs, const std::vector<const mxArray*>& inputs) const;

private:
    void* handle_ = nullptr;
    void* entry_address_ = nullptr;
    bool by_reference_ = false;
};

// Text printed outside any module call (a core driven directly by a test),
// handed over and cleared.
std::string take_loose_transcript();

// Whether an array that a module creates without clearing it
// (mxCreateUninitNumericArray) has every bit set, a NaN in every float, so
// that a value the module leaves unwritten shows (the default, for the
// tests), or is handed over as the system gives it, as the real hosts do
// (the benchmark, which times what a user of those hosts waits for).
void set_uncleared_fill(bool fill);

// Arrays currently alive in the host, for leak checks.
long live_arrays();

// Makes the k-th allocation of each following call fail (k from 1; 0 turns it
// off), counting array creations and mxMalloc blocks alike. A failed creation
// ends the call with an out-of-memory error, as a real host does; a failed
// mxMalloc returns null, and the module must end the call itself.
void fail_allocation(long k);

// Allocations the last call made, counted as fail_allocation counts them.
long last_call_allocations();

// Makes each allocation of a call larger than `bytes` fail as fail_allocation
// does (0 turns it off): a small host, so that fuzzed calls stay quick.
void limit_allocation_bytes(size_t bytes);

// Raises the host's interrupt flag (its Ctrl-C) when a module prints its
// k-th text of the following call (k from 1; 0 turns it off).
void interrupt_at_text(long k);

// Raises the interrupt flag when a call has run `limit` (0 turns it off), at
// the call's next check: a bound on fuzzed calls, whose counts can ask for
// much work of little data.
void interrupt_calls_after(std::chrono::nanoseconds limit);

// Raises the interrupt flag now; safe in a signal handler. The running call
// ends at its next check with "The call was interrupted.".
void request_interrupt();

// Called with each text a module prints (or shows through "disp" and
// "new_line"), on the calling thread, as it is printed; empty: none.
using text_listener = std::function<void(const std::string&)>;
void set_text_listener(text_listener on_text);

// How far the running call's passes are: pass 1 to 3 (0 before the first),
// and the slices of that pass done and to do. Safe from any thread.
struct pass_progress {
    int pass = 0;
    long long done = 0, total = 0;
};
pass_progress current_progress();

// Internal to the host: a text was printed; a call begins.
void text_printed(const std::string& text);
void reset_progress();

}  // namespace embedded
