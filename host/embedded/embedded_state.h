// What the parts of the embedded host share: the array type, the state of
// the call that is running, and the few operations one part asks of
// another. Not for callers of the host.
#pragma once

#include "host/array_basics.h"

#include "embedded_host.h"
#include "platform.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

using embedded::platform::large_block_bytes;

namespace embedded {
// Whether an array made without clearing gets every bit set (see
// set_uncleared_fill); the host's own setting, for every call.
bool uncleared_fill();
}  // namespace embedded

// Array data: zero from the start, or (for an array whose creator writes
// every value) all bits set, a NaN in every float, so that a value left
// unwritten shows in a test. A large zero block comes as fresh pages
// straight from the system, which its first writer faults in: creating it
// then costs no pass of the host's own over its memory, whatever the heap
// kept from earlier calls (from the heap, a block that earlier arrays used
// would be cleared on one thread). An uncleared block comes from the heap,
// where memory that earlier arrays used is already faulted in and costs its
// writer nothing more (the filter's 15-thread call on 8 MiB: 0.6 to 0.8 ms
// from the heap, 1.1 to 1.3 ms on fresh pages).
class array_block {
public:
    array_block() = default;
    array_block(const array_block&) = delete;
    array_block& operator=(const array_block&) = delete;
    ~array_block() { clear(); }
    void assign(size_t n, bool zero) {
        clear();
        if (n == 0) return;
        mapped_ = zero && n >= large_block_bytes;
        if (mapped_) data_ = static_cast<unsigned char*>(embedded::platform::fresh_pages(n));
        else data_ = static_cast<unsigned char*>(zero ? std::calloc(n, 1) : std::malloc(n));
        if (!data_) throw std::bad_alloc();
        // The advice before the first write, which faults the pages in (fresh pages have had theirs).
        if (!mapped_) embedded::platform::advise_large_pages(data_, n);
        size_ = n;
        if (!zero && embedded::uncleared_fill()) std::memset(data_, 0xff, n);
    }
    void clear() {
        if (mapped_) embedded::platform::release_pages(data_, size_);
        else std::free(data_);
        data_ = nullptr;
        size_ = 0;
        mapped_ = false;
    }
    bool empty() const { return size_ == 0; }
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

struct mxArray_tag {
    mxClassID id = mxUNKNOWN_CLASS;
    std::vector<mwSize> dims{0, 0};
    array_block real;
    array_block imag;
    bool complex = false;
    bool sparse = false;
    void* reserved = nullptr;  // data of an array made by make_reserved
    size_t reserved_bytes = 0;
    mxArray_tag() = default;
    mxArray_tag(const mxArray_tag&) = delete;
    mxArray_tag& operator=(const mxArray_tag&) = delete;
    ~mxArray_tag() { if (reserved) embedded::platform::release_address_space(reserved, reserved_bytes); }
};

namespace embedded {

// Thrown by mexErrMsgTxt: ends the module call; caught only by module::call.
struct host_error {
    std::string message;
};

struct call_state {
    std::string transcript;
    std::set<mxArray*> created;  // made during the call and not yet destroyed
    std::set<void*> blocks;      // obtained with mxMalloc and not yet freed
    long new_line_calls = 0;
    long creations = 0;
    std::map<const void*, size_t> sizes;  // bytes of each block and array made in the call
    size_t bytes = 0, peak_bytes = 0;

    void grow(const void* p, size_t n) {
        sizes[p] = n;
        bytes += n;
        if (bytes > peak_bytes) peak_bytes = bytes;
    }
    void shrink(const void* p) {
        auto it = sizes.find(p);
        if (it == sizes.end()) return;
        bytes -= it->second;
        sizes.erase(it);
    }
};

// The call running on this thread; null outside calls (a core driven
// directly by a test).
extern thread_local call_state* current;

// Arrays alive in the host.
extern long live;

using host::element_count;

// An array of the running call (outside a call, of the host), zeroed or
// with every bit set (array_block). As a real host: a creation that cannot
// be met ends the call with an error.
mxArray* new_array(mxClassID id, std::vector<mwSize> dims, bool complex, bool zero = true);

// Counts an allocation of the running call; true when it is the one to fail.
bool allocation_fails();

// A request over the limit set for calls (limit_allocation_bytes).
bool over_limit(size_t bytes);

// Text the module shows: kept in the transcript and handed to the listener.
void show(const std::string& text);

// Counts the texts for interrupt_at_text.
void note_text_printed();

// Around each call: the clock of interrupt_calls_after.
void start_call_clock();
void stop_call_clock();

}  // namespace embedded
