// A module call in the embedded host: its transcript, its accounting of
// arrays and blocks (peak bytes, leaks), the allocation failures a test
// injects, and the services a module calls during it (printing, errors,
// host functions by name, memory blocks).
#include "embedded_progress.h"
#include "embedded_state.h"

#include "../by_reference_entry.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace embedded {

// One pointer for each thread: a worker thread started by a module sees null here, so its
// allocations are not counted and its text goes to the loose transcript.
thread_local call_state* current = nullptr;

namespace {

std::string loose_transcript;
long fail_at = 0;
long last_allocations = 0;
size_t byte_limit = 0;
bool fill_uncleared = true;

std::string& transcript() { return current ? current->transcript : loose_transcript; }

}  // namespace

void show(const std::string& text) {
    transcript() += text;
    text_printed(text);
}

// Compares one request, not the running total, and a request of exactly the limit passes. Zero
// means no limit.
bool over_limit(size_t bytes) { return current && byte_limit != 0 && bytes > byte_limit; }

bool allocation_fails() {
    if (!current) return false;
    // Counting starts at 1, so a fail_at of 0 matches nothing. Arrays and mxMalloc blocks share
    // the one count.
    return ++current->creations == fail_at;
}

std::string take_loose_transcript() {
    std::string text;
    text.swap(loose_transcript);
    return text;
}

void fail_allocation(long k) { fail_at = k; }

void limit_allocation_bytes(size_t bytes) { byte_limit = bytes; }

void set_uncleared_fill(bool fill) { fill_uncleared = fill; }

bool uncleared_fill() { return fill_uncleared; }

long last_call_allocations() { return last_allocations; }

call_result module::call(int nlhs, const std::vector<const mxArray*>& inputs) const {
    call_result result;
    call_state state;
    // There is a slot even when no output is asked for, so a module may still set plhs[0]; that
    // array is not handed out and is deleted with the rest below.
    std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
    std::vector<mxArray*> prhs;
    for (const mxArray* a : inputs) prhs.push_back(const_cast<mxArray*>(a));
    int nrhs = static_cast<int>(inputs.size());

    // Kept so that a call made from within another gives the outer call its own accounting back.
    call_state* outer = current;
    current = &state;
    reset_progress();
    // Only the outermost call starts and stops the clock; a nested one leaves it running.
    if (!outer) start_call_clock();
    try {
        if (by_reference_) {
            using entry = void(RAYFOLD_BY_REF_CALLING*)(int&, mxArray**, int&, mxArray**);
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
    if (!outer) stop_call_clock();
    current = outer;

    for (int i = 0; i < nlhs && !result.failed; ++i) {
        // Erasing from created proves that the call made this array and passes its ownership on.
        // An input returned as an output, or one array put in two slots, gives null for the slot
        // that fails the test, so nothing gets two owners.
        if (plhs[i] && state.created.erase(plhs[i])) result.outputs.emplace_back(plhs[i]);
        else result.outputs.emplace_back(nullptr);
    }
    // What is left was neither destroyed nor returned; after an error that includes the outputs
    // already made.
    for (mxArray* a : state.created) {
        --live;
        delete a;
    }
    // Counted before the blocks are freed, so the caller learns of the leak although the memory is
    // given back.
    result.leaked_blocks = static_cast<long>(state.blocks.size());
    for (void* b : state.blocks) std::free(b);
    last_allocations = state.creations;
    result.transcript = std::move(state.transcript);
    result.new_line_calls = state.new_line_calls;
    result.peak_bytes = state.peak_bytes;
    return result;
}

}  // namespace embedded

using namespace embedded;

extern "C" {

int mexPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = host::formatted_text(format, args);
    va_end(args);
    // A text that is empty or cannot be formatted is not shown and returns 0, yet it is still
    // passed to the count below.
    if (!text.empty()) show(text);
    embedded::note_text_printed();
    return static_cast<int>(text.size());
}

void mexErrMsgTxt(const char* message) { throw host_error{message}; }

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

void* mxMalloc(size_t bytes) {
    // The count comes first, so a request refused for its size has used up a number too. Unlike
    // array creation, a refusal here is a null return that the module has to check.
    if (allocation_fails() || over_limit(bytes)) return nullptr;
    // A request for zero bytes still gets a pointer of its own, so null means failure only.
    void* block = std::malloc(bytes ? bytes : 1);
    if (block) platform::advise_large_pages(block, bytes);
    if (block && current) {
        current->blocks.insert(block);
        current->grow(block, bytes);
    }
    return block;
}

void mxFree(void* block) {
    if (!block) return;
    if (current) {
        current->blocks.erase(block);
        current->shrink(block);
    }
    std::free(block);
}

}  // extern "C"
