#include "python_host.h"

#include "embedded_interrupt.h"
#include "embedded_progress.h"
#include "host/embedded/platform.h"
#include "host/array_basics.h"
#include "host/input_values.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <vector>

struct mxArray_tag {
    mxClassID id = mxUNKNOWN_CLASS;
    std::vector<mwSize> dims;
    void* data = nullptr;
    bool owned = false;  // data obtained here, released with the array
    bool complex = false;
    ~mxArray_tag() { if (owned) std::free(data); }
};

namespace python_host {
namespace {

// Thrown by mexErrMsgTxt: ends the module call; caught only by run_call.
struct call_failed {
    std::string message;
};

struct call_state {
    const text_sink* sink = nullptr;
    std::set<mxArray*> created;  // made during the call and not yet destroyed
};

std::mutex state_lock;  // guards `current`'s set: arrays may be freed from any thread
call_state* current = nullptr;
std::atomic<long> arrays_alive{0};
std::atomic<long> blocks_alive{0};
std::atomic<int> interrupt_flag{0};

using host::element_count;

mxArray* registered(std::unique_ptr<mxArray> array) {
    ++arrays_alive;
    std::lock_guard<std::mutex> lock(state_lock);
    if (current) current->created.insert(array.get());
    return array.release();
}

// A creation that cannot be met unwinds to the gateway, which reports it
// as running out of memory once its buffers are released.
mxArray* new_array(mxClassID id, const mwSize* dims, mwSize ndim) {
    auto array = std::make_unique<mxArray>();
    array->id = id;
    array->dims.assign(dims, dims + ndim);
    while (array->dims.size() < 2) array->dims.push_back(1);
    size_t bytes = 0;
    if (!host::byte_count(array->dims, host::element_size(id), bytes)) throw std::bad_alloc();
    if (bytes > 0) {
        array->data = std::calloc(bytes, 1);
        if (!array->data) throw std::bad_alloc();
        // Its pages in large pages where it is large, as the embedded host
        // asks for its own (and mxMalloc's blocks here): the C library serves
        // it from fresh pages, which the passes then fault in. Left to the
        // system's default, they came 4 KiB at a time where free large pages
        // were short (Linux makes them on request only), and the 4-D nb 64
        // call took twice as long at 15 threads (28 to 31 ms against 14 to 16
        // ms from Python): a page fault for every 4 KiB of its 64 MiB image,
        // and a page of the translation buffer for each of its slices' stores.
        embedded::platform::advise_large_pages(array->data, bytes);
        array->owned = true;
    }
    return registered(std::move(array));
}

void show(const std::string& text) {
    if (current && current->sink) (*current->sink)(text);
}

// The characters of a text array in column order.
std::string text_of(const mxArray* a) {
    const auto* chars = static_cast<const uint16_t*>(a->data);
    std::string text(element_count(a->dims), '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(chars[i]);
    return text;
}

}  // namespace

array_ptr borrowed_array(mxClassID id, bool complex, std::vector<size_t> dims, const void* data) {
    auto array = std::make_unique<mxArray>();
    array->id = id;
    array->dims = std::move(dims);
    while (array->dims.size() < 2) array->dims.push_back(1);
    array->complex = complex;
    array->data = complex ? nullptr : const_cast<void*>(data);
    ++arrays_alive;
    return array_ptr(array.release());
}

void* take_data(mxArray* array) {
    void* data = array->data;
    array->data = nullptr;
    array->owned = false;
    return data;
}

call_result run_call(const std::function<void(mxArray** plhs)>& entry, int nlhs, const text_sink& sink) {
    call_result result;
    call_state state;
    state.sink = &sink;
    interrupt_flag = 0;  // a request that came after the previous call ended
    {
        std::lock_guard<std::mutex> lock(state_lock);
        current = &state;
    }
    std::vector<mxArray*> plhs(size_t(std::max(nlhs, 1)), nullptr);
    try {
        entry(plhs.data());
    } catch (const call_failed& e) {
        result.failed = true;
        result.message = e.message;
    } catch (const std::exception& e) {
        result.failed = true;
        result.message = std::string("The call failed inside the host: ") + e.what();
    }
    std::set<mxArray*> left;
    {
        std::lock_guard<std::mutex> lock(state_lock);
        current = nullptr;
        left.swap(state.created);
    }
    for (int i = 0; i < nlhs && !result.failed; ++i) {
        if (plhs[i] && left.erase(plhs[i])) {
            result.outputs.emplace_back(plhs[i]);
        } else {
            result.failed = true;
            result.message = "The module did not set all of its outputs.";
        }
    }
    if (result.failed) result.outputs.clear();
    for (mxArray* a : left) mxDestroyArray(a);
    return result;
}

void request_interrupt() { interrupt_flag = 1; }

long live_arrays() { return arrays_alive; }
long live_blocks() { return blocks_alive; }

}  // namespace python_host

using namespace python_host;

extern "C" {

int mexPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = host::formatted_text(format, args);
    va_end(args);
    if (!text.empty()) show(text);
    return int(text.size());
}

void mexErrMsgTxt(const char* message) { throw call_failed{message}; }

// The host functions the modules call by name: new_line ends the direct
// modules' first progress line, disp shows a text and a newline.
int mexCallMATLAB(int, mxArray*[], int nrhs, mxArray* prhs[], const char* name) {
    const std::string function = name;
    if (function == "new_line") {
        show("\n");
    } else if (function == "disp" && nrhs == 1 && prhs[0]->id == mxCHAR_CLASS) {
        show(text_of(prhs[0]) + '\n');
    } else {
        throw call_failed{"'" + function + "' undefined"};
    }
    return 0;
}

void* mxMalloc(size_t bytes) {
    void* block = std::malloc(bytes ? bytes : 1);
    if (block) embedded::platform::advise_large_pages(block, bytes);
    if (block) ++blocks_alive;
    return block;
}

void mxFree(void* block) {
    if (!block) return;
    --blocks_alive;
    std::free(block);
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity complexity) {
    mxArray* a = new_array(id, dims, ndim);
    a->complex = complexity == mxCOMPLEX;
    return a;
}

// Its values are zero all the same.
mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity complexity) {
    return mxCreateNumericArray(ndim, dims, id, complexity);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
    const mwSize dims[2] = {m, n};
    return mxCreateNumericArray(2, dims, mxDOUBLE_CLASS, complexity);
}

mxArray* mxCreateString(const char* text) {
    const mwSize dims[2] = {1, std::strlen(text)};
    mxArray* a = new_array(mxCHAR_CLASS, dims, 2);
    auto* chars = static_cast<uint16_t*>(a->data);
    for (size_t i = 0; i < dims[1]; ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return a;
}

void mxDestroyArray(mxArray* array) {
    if (!array) return;
    {
        std::lock_guard<std::mutex> lock(state_lock);
        if (current) current->created.erase(array);
    }
    --arrays_alive;
    delete array;
}

bool mxIsNumeric(const mxArray* a) { return a->id >= mxDOUBLE_CLASS && a->id <= mxUINT64_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray*) { return false; }  // NumPy has no sparse arrays
mxClassID mxGetClassID(const mxArray* a) { return a->id; }
bool mxIsChar(const mxArray* a) { return a->id == mxCHAR_CLASS; }

// The text ended by a zero byte; 1 when the array is not text or the text
// does not fit (then as much as fits is copied).
int mxGetString(const mxArray* a, char* text, mwSize room) {
    if (room == 0) return 1;
    const std::string whole = a->id == mxCHAR_CLASS ? text_of(a) : std::string();
    const size_t kept = std::min<size_t>(whole.size(), room - 1);
    std::memcpy(text, whole.data(), kept);
    text[kept] = '\0';
    return a->id == mxCHAR_CLASS && kept == whole.size() ? 0 : 1;
}
double mxGetScalar(const mxArray* a) { return host::first_value_as<double>(a); }
size_t mxGetM(const mxArray* a) { return a->dims[0]; }
size_t mxGetN(const mxArray* a) { return host::column_count(a->dims); }
size_t mxGetNumberOfElements(const mxArray* a) { return element_count(a->dims); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->data); }
void* mxGetData(const mxArray* a) { return a->data; }

// The interrupt flag the passes look at (host/interrupt_embedded.cpp reads it).
int rayfold_embedded_interrupt_pending(void) { return interrupt_flag.load(); }
void rayfold_embedded_clear_interrupt(void) { interrupt_flag = 0; }

// How far the passes are (host/call_display_embedded.cpp reports it): no
// bar is drawn here, the progress text is all that is shown.
void rayfold_embedded_pass_begins(int, long long) {}
void rayfold_embedded_slice_done(void) {}

}  // extern "C"
