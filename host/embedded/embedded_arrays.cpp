// The host's arrays: creation (zeroed, accounted to the running call),
// the makers callers use, destruction, and the accessors modules call.
#include "embedded_state.h"
#include "host/array_basics.h"
#include "platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace embedded {

// Raised in adopt, and lowered by mxDestroyArray and by the cleanup at the end of module::call. A
// creation that throws never reaches adopt and is not counted.
long live = 0;

namespace {

using host::byte_count;
using host::element_size;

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
    static loose_arrays registry;
    return registry;
}

array_ptr owned_by_caller(mxArray* array) {
    // Takes the array out of the loose set only, not out of a call's created set. The makers are
    // therefore for use while no call runs on this thread: current is then null and adopt has put
    // the array in the loose set, which would otherwise delete it a second time at exit.
    loose().arrays.erase(array);
    return array_ptr(array);
}

mxArray* adopt(mxArray* array) {
    ++live;
    // The set chosen here decides who deletes the array if nobody claims it: module::call when the
    // call ends, or the loose registry when the process ends.
    if (current) current->created.insert(array);
    else loose().arrays.insert(array);
    return array;
}

template <class T>
double first_as_double(const mxArray* a) {
    // Copying the bytes reads the element without treating the byte buffer as a T. 64-bit integers
    // beyond 2^53 are rounded by the conversion: 9007199254740993 comes back as 9007199254740992.
    T value;
    std::memcpy(&value, a->real.data(), sizeof value);
    return static_cast<double>(value);
}

}  // namespace


// Dimensions are brought to the host's form first: at least two, with no trailing ones after the
// second, so {5} becomes {5, 1} and {2, 3, 1, 1} becomes {2, 3}. mxGetM and mxGetN rely on this.
// Failures leave as host_error, which module::call turns into a failed result.
mxArray* new_array(mxClassID id, std::vector<mwSize> dims, bool complex, bool zero) {
    if (allocation_fails()) throw host_error{"out of memory"};
    while (dims.size() < 2) dims.push_back(1);
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    const char* too_large = "out of memory or dimension too large for the host's index type";
    size_t bytes = 0;
    if (!byte_count(dims, element_size(id), bytes) || over_limit(complex ? 2 * bytes : bytes))
        throw host_error{too_large};
    // Held by a smart pointer until both parts have their memory, so a failure on the imaginary
    // part also frees the real one.
    std::unique_ptr<mxArray> made(new mxArray);
    mxArray* array = made.get();
    array->id = id;
    array->dims = dims;
    array->complex = complex;
    try {
        array->real.assign(bytes, zero);
        if (complex) array->imag.assign(bytes, zero);
    } catch (const std::bad_alloc&) {
        throw host_error{too_large};
    }
    made.release();
    // Both parts are recorded under the one array pointer, so a single shrink in mxDestroyArray
    // takes back the whole amount.
    if (current) current->grow(array, complex ? 2 * bytes : bytes);
    return adopt(array);
}


array_ptr make_numeric(mxClassID id, const std::vector<size_t>& dims, bool complex) {
    return owned_by_caller(new_array(id, std::vector<mwSize>(dims.begin(), dims.end()), complex));
}

array_ptr make_double(double value) {
    auto a = make_numeric(mxDOUBLE_CLASS, {1, 1});
    *data<double>(a.get()) = value;
    return a;
}

// The text passes through a C string, so it ends at its first zero byte.
array_ptr make_string(const std::string& text) { return owned_by_caller(mxCreateString(text.c_str())); }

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

array_ptr make_reserved(mxClassID id, const std::vector<size_t>& dims) {
    // Created empty, so no data memory is taken; the real dimensions are then written in directly,
    // without the padding and trimming of new_array.
    auto a = make_numeric(id, {0, 0});
    a->dims.assign(dims.begin(), dims.end());
    size_t bytes = 0;
    if (!byte_count(a->dims, element_size(id), bytes) || bytes == 0)
        throw std::invalid_argument("make_reserved: nothing to reserve");
    void* p = platform::reserve_address_space(bytes);
    if (!p) throw std::bad_alloc();
    a->reserved = p;
    a->reserved_bytes = bytes;
    return a;
}

long live_arrays() { return live; }

}  // namespace embedded

using namespace embedded;

extern "C" {

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity complexity) {
    return new_array(id, std::vector<mwSize>(dims, dims + ndim), complexity == mxCOMPLEX);
}

mxArray* mxCreateUninitNumericArray(mwSize ndim, const mwSize* dims, mxClassID id, mxComplexity complexity) {
    return new_array(id, std::vector<mwSize>(dims, dims + ndim), complexity == mxCOMPLEX, false);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
    return new_array(mxDOUBLE_CLASS, {m, n}, complexity == mxCOMPLEX);
}

mxArray* mxCreateString(const char* text) {
    const size_t length = std::strlen(text);
    mxArray* a = new_array(mxCHAR_CLASS, {1, length}, false);
    auto* chars = reinterpret_cast<uint16_t*>(a->real.data());
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233, not 0xFFE9.
    for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
    return a;
}

void mxDestroyArray(mxArray* array) {
    if (!array) return;
    if (current) {
        // Without this the end of module::call would delete the array again.
        current->created.erase(array);
        current->shrink(array);
    }
    loose().arrays.erase(array);
    --live;
    delete array;
}

bool mxIsNumeric(const mxArray* a) {
    // Depends on the order of the enum: the numeric classes have to lie together between double
    // and uint64.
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
    // One place of room is kept for the zero byte. Five characters with room 6 are copied whole
    // and give 0; with room 4 three are copied and the result is 1.
    const size_t length = element_count(a->dims), kept = std::min<size_t>(length, room - 1);
    for (size_t i = 0; i < kept; ++i) text[i] = static_cast<char>(chars[i]);
    text[kept] = '\0';
    return kept == length ? 0 : 1;
}

double mxGetScalar(const mxArray* a) {
    // Covers empty and sparse arrays and those of make_reserved, whose real block holds nothing.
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
size_t mxGetN(const mxArray* a) { return host::column_count(a->dims); }
size_t mxGetNumberOfElements(const mxArray* a) { return element_count(a->dims); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(mxGetData(a)); }
void* mxGetData(const mxArray* a) {
    // Reserved arrays come first because their real block is empty and would give null.
    if (a->reserved) return a->reserved;
    return a->real.empty() ? nullptr : const_cast<unsigned char*>(a->real.data());
}

}  // extern "C"
