/*
 * Runs a module inside this process, supplying the mx and mex functions it calls and recording
 * what it does. The module class loads the library and finds its entry; module::call points the
 * thread's current at a fresh call_state, through which the extern C functions reach the running
 * call. Arrays and blocks made meanwhile are listed there, so the end of the call can pass on the
 * outputs and free the rest. Outside a call current is null, and text and arrays go to the loose
 * transcript and the loose set. Injected failures and limits stay set until changed.
 */
#include "embedded_host.h"
#include "embedded_interrupt.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <map>
#include <set>
#include <stdexcept>

// Array data, zero from the start. calloc hands a large block over as fresh
// pages that its first writer faults in, so creating a large array costs no
// pass of the host's own over its memory.
class zeroed_block {
public:
    zeroed_block() = default;
    // The block frees its memory itself, so a copy would free the same pointer twice.
    zeroed_block(const zeroed_block&) = delete;
    zeroed_block& operator=(const zeroed_block&) = delete;
    ~zeroed_block() { clear(); }
    // The fill value is ignored: the contents are zero whatever is passed. The old data goes
    // first, so after a failed allocation the block is empty rather than holding stale bytes.
    void assign(size_t n, unsigned char) {
        clear();
        if (n == 0) return;
        data_ = static_cast<unsigned char*>(std::calloc(n, 1));
        if (!data_) throw std::bad_alloc();
        size_ = n;
    }
    void clear() {
        std::free(data_);
        // Resetting both fields makes a second clear, such as the one in the destructor, do
        // nothing.
        data_ = nullptr;
        size_ = 0;
    }
    bool empty() const { return size_ == 0; }
    unsigned char* data() { return data_; }
    const unsigned char* data() const { return data_; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
};

// The array behind the opaque mxArray pointer. Data lies either in real, with imag of the same
// byte size when complex, or in the reserved range; mxGetData picks between them. Elements are raw
// bytes whose type is given by id alone.
struct mxArray_tag {
    mxClassID id = mxUNKNOWN_CLASS;
    std::vector<mwSize> dims{0, 0};
    zeroed_block real;
    zeroed_block imag;
    bool complex = false;
    bool sparse = false;
    void* reserved = nullptr;  // data of an array made by make_reserved
    size_t reserved_bytes = 0;
    mxArray_tag() = default;
    mxArray_tag(const mxArray_tag&) = delete;
    mxArray_tag& operator=(const mxArray_tag&) = delete;
    // The two blocks free themselves; only the reserved range needs an explicit release, with the
    // size it was mapped with.
    ~mxArray_tag() { if (reserved) munmap(reserved, reserved_bytes); }
};

namespace embedded {
namespace {

// Thrown by mexErrMsgTxt: ends the module call; caught only by module::call.
struct host_error {
    std::string message;
};

// The books of one module call, living on the stack of module::call. An array or block enters both
// its set and sizes when made and leaves both when released, so the sets show what is still held
// and bytes what it amounts to.
struct call_state {
    std::string transcript;
    std::set<mxArray*> created;  // made during the call and not yet destroyed
    std::set<void*> blocks;      // obtained with mxMalloc and not yet freed
    long new_line_calls = 0;
    long creations = 0;
    std::map<const void*, size_t> sizes;  // bytes of each block and array made in the call
    size_t bytes = 0, peak_bytes = 0;

    // The peak only rises. Growing by 100 and 50, releasing the 100 and growing by 30 leaves bytes
    // at 80 and peak_bytes at 150.
    void grow(const void* p, size_t n) {
        sizes[p] = n;
        bytes += n;
        if (bytes > peak_bytes) peak_bytes = bytes;
    }
    void shrink(const void* p) {
        auto it = sizes.find(p);
        // A pointer not made in this call, such as an array the caller passed in, has no entry and
        // leaves the totals alone.
        if (it == sizes.end()) return;
        bytes -= it->second;
        sizes.erase(it);
    }
};

// Null outside a call, and also on any other thread while a call runs, since each thread has its
// own pointer.
thread_local call_state* current = nullptr;
std::string loose_transcript;
long live = 0;
long fail_at = 0;
long last_allocations = 0;
size_t byte_limit = 0;

// Zero stands for the classes without numeric elements; new_array then asks for no data at all.
size_t element_size(mxClassID id) {
    switch (id) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    default: return 0;
    }
}

size_t element_count(const std::vector<mwSize>& dims) {
    size_t n = 1;
    // The product is not checked here. For classes with an element size, byte_count has already
    // passed the same dimensions in new_array or make_reserved. An empty list gives 1.
    for (mwSize d : dims) n *= d;
    return n;
}

// The bytes of an array of these dimensions; false when they overflow.
bool byte_count(const std::vector<mwSize>& dims, size_t element_bytes, size_t& bytes) {
    bytes = element_bytes;
    // Zeros are looked for first for two reasons: the division below needs a nonzero d, and an
    // empty array must succeed even if its other dimensions would overflow, as in {SIZE_MAX, 2,
    // 0}.
    for (mwSize d : dims)
        if (d == 0) { bytes = 0; return true; }
    for (mwSize d : dims) {
        // Tested before multiplying, because the wrapped product could look valid. For {3, 4}
        // doubles bytes goes 8, 24, 96.
        if (bytes > SIZE_MAX / d) return false;
        bytes *= d;
    }
    return true;
}

// A request over the limit set for calls (limit_allocation_bytes).
bool over_limit(size_t bytes) { return current && byte_limit != 0 && bytes > byte_limit; }

// Text printed outside a call collects in the loose transcript until take_loose_transcript fetches
// it.
std::string& transcript() { return current ? current->transcript : loose_transcript; }

// Text the module shows: kept in the transcript and handed to the listener.
void show(const std::string& text) {
    transcript() += text;
    text_printed(text);
}

// Arrays a module creates outside any call (a core driven directly by a
// test) and hands to the host, as it does the text it shows: the host owns
// them, as a real one does, until it ends. Callers' own arrays leave the set.
struct loose_arrays {
    std::set<mxArray*> arrays;
    ~loose_arrays() {
        for (mxArray* a : arrays) delete a;
    }
};
loose_arrays& loose() {
    // Built on first use, so it is ready however early an array is created, and destroyed at exit
    // with the arrays it still holds.
    static loose_arrays registry;
    return registry;
}

array_ptr owned_by_caller(mxArray* array) {
    // Releases the loose set's claim so the array has one owner. An array made during a call would
    // stay in that call's created set, so the makers belong outside calls.
    loose().arrays.erase(array);
    return array_ptr(array);
}

mxArray* adopt(mxArray* array) {
    ++live;
    if (current) current->created.insert(array);
    else loose().arrays.insert(array);
    return array;
}

// Counts an allocation of the current call; true when it is the one to fail.
bool allocation_fails() {
    if (!current) return false;
    // The count goes up for each array and each mxMalloc, starting from 1. With fail_at at 3 the
    // third request fails and later ones succeed again; 0 never matches.
    return ++current->creations == fail_at;
}

// As a real host: a creation that cannot be met ends the call with an error.
mxArray* new_array(mxClassID id, std::vector<mwSize> dims, bool complex) {
    // Checked before the dimensions, so a creation later refused for its size has been counted as
    // well.
    if (allocation_fails()) throw host_error{"out of memory"};
    while (dims.size() < 2) dims.push_back(1);
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    // The dimensions now have the host's form, {4} having become {4, 1} and {2, 3, 1} having
    // become {2, 3}. One message serves overflow, the set limit and a failed allocation alike.
    const char* too_large = "out of memory or dimension too large for the host's index type";
    size_t bytes = 0;
    if (!byte_count(dims, element_size(id), bytes) || over_limit(complex ? 2 * bytes : bytes))
        throw host_error{too_large};
    // Owns the array until its data is in place; if either assign throws, the array and any part
    // already allocated are freed.
    std::unique_ptr<mxArray> made(new mxArray);
    mxArray* array = made.get();
    array->id = id;
    array->dims = dims;
    array->complex = complex;
    try {
        array->real.assign(bytes, 0);
        if (complex) array->imag.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        throw host_error{too_large};
    }
    made.release();
    if (current) current->grow(array, complex ? 2 * bytes : bytes);
    return adopt(array);
}

template <class T>
double first_as_double(const mxArray* a) {
    T value;
    // Reads the first element only, and copies it so that the byte buffer is not accessed through
    // another type.
    std::memcpy(&value, a->real.data(), sizeof value);
    return static_cast<double>(value);
}

}  // namespace

array_ptr make_numeric(mxClassID id, const std::vector<size_t>& dims, bool complex) {
    return owned_by_caller(new_array(id, std::vector<mwSize>(dims.begin(), dims.end()), complex));
}

array_ptr make_double(double value) {
    auto a = make_numeric(mxDOUBLE_CLASS, {1, 1});
    *data<double>(a.get()) = value;
    return a;
}

array_ptr make_single(float value) {
    auto a = make_numeric(mxSINGLE_CLASS, {1, 1});
    *data<float>(a.get()) = value;
    return a;
}

array_ptr make_string(const std::string& text) { return owned_by_caller(mxCreateString(text.c_str())); }

// An m by n sparse double matrix with nothing stored: the dimensions stay as asked, while
// mxGetData gives null and mxGetScalar 0.
array_ptr make_sparse(size_t m, size_t n) {
    auto a = make_numeric(mxDOUBLE_CLASS, {m, n});
    a->real.clear();  // no stored entries
    a->sparse = true;
    return a;
}

array_ptr make_other(mxClassID id) {
    auto a = make_numeric(id, {1, 1});
    if (element_size(id) == 0) a->real.clear();
    return a;
}

// Makes an array that reports its full dimensions and a non-null data pointer without using memory
// for its elements, so size handling can be tried with huge arrays. For example, 2^20 by 2^20
// doubles take 2^43 bytes of address space.
array_ptr make_reserved(mxClassID id, const std::vector<size_t>& dims) {
    auto a = make_numeric(id, {0, 0});
    a->dims.assign(dims.begin(), dims.end());
    size_t bytes = 0;
    // Overflow and an empty array are both refused, since a mapping needs a positive length.
    if (!byte_count(a->dims, element_size(id), bytes) || bytes == 0)
        throw std::invalid_argument("make_reserved: nothing to reserve");
    // PROT_NONE makes any read or write of the data fault, so such an array suits only code that
    // looks at its class, dimensions and pointer.
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    a->reserved = p;
    a->reserved_bytes = bytes;
    return a;
}

std::string take_loose_transcript() {
    std::string text;
    // Swapping returns the text and leaves the transcript empty for the next use.
    text.swap(loose_transcript);
    return text;
}

long live_arrays() { return live; }

void fail_allocation(long k) { fail_at = k; }

void limit_allocation_bytes(size_t bytes) { byte_limit = bytes; }

// Gives the count of the call that ended last, which is the range of k worth passing to
// fail_allocation: after 7 requests, 1 to 7 each hit one of them.
long last_call_allocations() { return last_allocations; }

module::module(const std::string& path) {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a call, and
    // RTLD_LOCAL keeps one module's symbols from serving another loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("cannot load module: ") + dlerror());
    for (const char* name : {"mexFunction", "mexfunction_"}) {
        // The first name found wins, so a library exporting both entries is called by value. The
        // name also settles the calling form that module::call uses.
        if ((entry_address_ = dlsym(handle_, name))) {
            entry_ = name;
            by_reference_ = (entry_ == "mexfunction_");
            return;
        }
    }
    // The destructor does not run when a constructor throws, so the library is closed by hand.
    dlclose(handle_);
    throw std::runtime_error("module has no entry: " + path);
}

module::~module() { dlclose(handle_); }

call_result module::call(int nlhs, const std::vector<const mxArray*>& inputs) const {
    call_result result;
    call_state state;
    // At least one slot exists even for nlhs of 0, because a module may set its first output
    // unasked.
    std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
    std::vector<mxArray*> prhs;
    // The entry's array type needs non-const pointers; the arrays still belong to the caller and
    // stay inputs.
    for (const mxArray* a : inputs) prhs.push_back(const_cast<mxArray*>(a));
    int nrhs = static_cast<int>(inputs.size());

    call_state* outer = current;
    current = &state;
    // Clears the pass and slice counts, so a listener does not see those of the call before.
    reset_progress();
    try {
        if (by_reference_) {
            using entry = void (*)(int&, mxArray**, int&, mxArray**);
            reinterpret_cast<entry>(entry_address_)(nlhs, plhs.data(), nrhs, prhs.data());
        } else {
            using entry = void (*)(int, mxArray**, int, const mxArray**);
            reinterpret_cast<entry>(entry_address_)(nlhs, plhs.data(), nrhs,
                                                    const_cast<const mxArray**>(prhs.data()));
        }
    } catch (const host_error& e) {
        result.failed = true;
        result.message = e.message;
    }
    // Restored before the cleanup; the outer call, if there is one, goes on with its own books.
    current = outer;

    // After an error the outputs stay empty, and arrays already placed in plhs are deleted below
    // with the rest.
    for (int i = 0; i < nlhs && !result.failed; ++i) {
        // Only an array still in created may be handed out, and erasing it keeps the loop below
        // from deleting it. The second slot holding the same array gets null.
        if (plhs[i] && state.created.erase(plhs[i])) result.outputs.emplace_back(plhs[i]);
        else result.outputs.emplace_back(nullptr);
    }
    for (mxArray* a : state.created) {
        --live;
        delete a;
    }
    result.leaked_blocks = static_cast<long>(state.blocks.size());
    // Freed after counting, so leaks are reported without piling up over many calls.
    for (void* b : state.blocks) std::free(b);
    last_allocations = state.creations;
    result.transcript = std::move(state.transcript);
    result.new_line_calls = state.new_line_calls;
    result.peak_bytes = state.peak_bytes;
    return result;
}

}  // namespace embedded

using namespace embedded;

namespace embedded {
void note_text_printed();  // counts the texts for interrupt_at_text
}

extern "C" {

int mexPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // Measuring the length uses up args, so the second pass needs its own copy, taken beforehand.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        // One byte more than the text, for the zero that vsnprintf writes; pop_back then removes
        // it. A text of 5 characters uses a buffer of 6.
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.pop_back();
        show(text);
    }
    embedded::note_text_printed();
    va_end(again);
    return length;
}

// The exception unwinds through the module's own frames to module::call, and so does not return to
// the module, which the caller of mexErrMsgTxt may count on.
void mexErrMsgTxt(const char* message) { throw host_error{message}; }

// Knows two functions, new_line and disp of one char array. Anything else ends the call with an
// error instead of a nonzero return.
int mexCallMATLAB(int, mxArray*[], int nrhs, mxArray* prhs[], const char* name) {
    const std::string function = name;
    if (function == "new_line") {
        show("\n");
        if (current) ++current->new_line_calls;
    } else if (function == "disp" && nrhs == 1 && prhs[0]->id == mxCHAR_CLASS) {
        const auto* chars = reinterpret_cast<const uint16_t*>(prhs[0]->real.data());
        std::string text;
        for (size_t i = 0; i < element_count(prhs[0]->dims); ++i) text += static_cast<char>(chars[i]);
        show(text + '\n');
    } else {
        throw host_error{"'" + function + "' undefined"};
    }
    return 0;
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity complexity) {
    return new_array(id, std::vector<mwSize>(dims, dims + ndim), complexity == mxCOMPLEX);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
    return new_array(mxDOUBLE_CLASS, {m, n}, complexity == mxCOMPLEX);
}

mxArray* mxCreateString(const char* text) {
    const size_t length = std::strlen(text);
    mxArray* a = new_array(mxCHAR_CLASS, {1, length}, false);
    auto* chars = reinterpret_cast<uint16_t*>(a->real.data());
    // The cast keeps a byte such as 0xFF at 255 where char is signed, instead of widening it to
    // 65535.
    for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return a;
}

void* mxMalloc(size_t bytes) {
    // Refusals are reported as null, not thrown as for arrays, so the module's own handling of
    // failed memory is exercised.
    if (allocation_fails() || over_limit(bytes)) return nullptr;
    // Asking for at least one byte keeps a zero-byte request from returning null; the books still
    // record 0 bytes for it.
    void* block = std::malloc(bytes ? bytes : 1);
    if (block && current) {
        current->blocks.insert(block);
        current->grow(block, bytes);
    }
    return block;
}

void mxFree(void* block) {
    if (!block) return;
    if (current) {
        // Taken off the list first, or the end of the call would report the block as leaked and
        // free it again.
        current->blocks.erase(block);
        current->shrink(block);
    }
    std::free(block);
}

void mxDestroyArray(mxArray* array) {
    if (!array) return;
    if (current) {
        current->created.erase(array);
        current->shrink(array);
    }
    loose().arrays.erase(array);
    --live;
    delete array;
}

bool mxIsNumeric(const mxArray* a) {
    return a->id >= mxDOUBLE_CLASS && a->id <= mxUINT64_CLASS;
}
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
mxClassID mxGetClassID(const mxArray* a) { return a->id; }
bool mxIsChar(const mxArray* a) { return a->id == mxCHAR_CLASS; }

// The characters in column order, ended by a zero byte; 1 when the array
// is not text or the text does not fit (then as much as fits is copied).
int mxGetString(const mxArray* a, char* text, mwSize room) {
    if (room == 0) return 1;
    text[0] = '\0';
    if (a->id != mxCHAR_CLASS) return 1;
    const auto* chars = reinterpret_cast<const uint16_t*>(a->real.data());
    // The kept count leaves room for the zero byte: with room 4, a text of 5 gives 3 characters
    // and a result of 1.
    const size_t length = element_count(a->dims), kept = std::min<size_t>(length, room - 1);
    for (size_t i = 0; i < kept; ++i) text[i] = static_cast<char>(chars[i]);
    text[kept] = '\0';
    return kept == length ? 0 : 1;
}

double mxGetScalar(const mxArray* a) {
    // Also reached by reserved arrays, whose data must not be read.
    if (a->real.empty()) return 0.0;
    switch (a->id) {
    case mxDOUBLE_CLASS: return first_as_double<double>(a);
    case mxSINGLE_CLASS: return first_as_double<float>(a);
    case mxINT8_CLASS: return first_as_double<int8_t>(a);
    case mxUINT8_CLASS: case mxLOGICAL_CLASS: return first_as_double<uint8_t>(a);
    case mxINT16_CLASS: return first_as_double<int16_t>(a);
    case mxUINT16_CLASS: case mxCHAR_CLASS: return first_as_double<uint16_t>(a);
    case mxINT32_CLASS: return first_as_double<int32_t>(a);
    case mxUINT32_CLASS: return first_as_double<uint32_t>(a);
    case mxINT64_CLASS: return first_as_double<int64_t>(a);
    case mxUINT64_CLASS: return first_as_double<uint64_t>(a);
    default: return 0.0;
    }
}

size_t mxGetM(const mxArray* a) { return a->dims[0]; }
size_t mxGetN(const mxArray* a) {
    size_t n = 1;
    // Dimensions after the first are folded together: {3, 4, 5} has 3 rows and 20 columns.
    for (size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
    return n;
}
size_t mxGetNumberOfElements(const mxArray* a) { return element_count(a->dims); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(mxGetData(a)); }
void* mxGetData(const mxArray* a) {
    if (a->reserved) return a->reserved;
    return a->real.empty() ? nullptr : const_cast<unsigned char*>(a->real.data());
}

}  // extern "C"

// The interrupt flag: set when the module prints its k-th text of a call
// (embedded::interrupt_at_text), as if the user pressed Ctrl-C then.
namespace embedded {
namespace {
std::atomic<int> interrupt_flag{0};
long interrupt_at = 0;
long texts_printed = 0;
}  // namespace

// Arms the interrupt and restarts the count. The count is not reset when a call begins, so this
// belongs right before the call meant; a k of 0 disarms it.
void interrupt_at_text(long k) {
    interrupt_at = k;
    texts_printed = 0;
    interrupt_flag = 0;
}

void request_interrupt() { interrupt_flag = 1; }

void note_text_printed() {
    // Equality raises the flag once: for k of 3 the third text sets it, and later texts do not set
    // it again after it has been cleared.
    if (interrupt_at > 0 && ++texts_printed == interrupt_at) interrupt_flag = 1;
}

}  // namespace embedded

// Reading leaves the flag set; it stays until the clear function or interrupt_at_text resets it.
extern "C" int rayfold_embedded_interrupt_pending(void) { return embedded::interrupt_flag.load(); }
extern "C" void rayfold_embedded_clear_interrupt(void) { embedded::interrupt_flag = 0; }
