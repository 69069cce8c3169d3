// Calls whose image, work volumes or tables cannot fit in memory or in the
// size types, refused before anything is obtained. A sinogram too large to
// hold is reserved address space that faults when read, so a call that gets
// past the gateway with one crashes instead of passing.
#include "outcome_checks.h"

#include <gtest/gtest.h>

#include "common/available_memory.h"

#include <cmath>
#include <cstdint>

namespace {

using namespace hostile;

struct size_row {
    const char* what;
    bool lut, direct;                 // which modules the row is for
    testing_support::scalars s;
    std::vector<size_t> sino_dims;    // reserved; empty: a 0x0 sinogram
    const char* lut_message;
    const char* direct_message;
};

const char no_memory[] = "These inputs need ...";

double physical_bytes() { return rayfold::physical_memory(); }

// Type 5 in a direct module needs (size of R + 8) nb^2 + 24 bytes: the
// image, both work volumes and the angle tables. With this nb the single
// module needs just more than the machine has.
double nb_beyond_memory() { return std::ceil(std::sqrt(physical_bytes() / 12.0)) + 1; }

std::vector<size_row> rows() {
    const double over = nb_beyond_memory();
    return {
        {"nb * ns = 2^31 overflows the lookup-table index", true, false, {1, 1, 0x1p30, 0, 0, 0, 2, 1, 7},
         {size_t(1) << 31}, "nb times ns must not exceed 2147483647; it is 2147483648 (nb 2, ns 1.07374e+09).", ""},
        {"2^16 x 2^16 elements: the count must not wrap", true, true, {1, 1, 65536, 0, 0, 0, 65536, 32768, 1},
         {65536, 65536}, "nb times ns must not exceed 2147483647; it is 4294967296 (nb 65536, ns 65536).",
         "The image for these inputs has too many elements for the host (nb 65536, 4 dimensions)."},
        {"2^16 in each count against an empty sinogram: the product must not wrap", true, true,
         {65536, 65536, 65536, 0, 0, 0, 65536, 32768, 1}, {}, "Input dimensions are inconsistent.",
         "Input dimensions are inconsistant."},
        {"16777219 elements round up to the product 16777220 as a 32-bit float", true, true,
         {4194305, 1, 1, 0, 0, 0, 4, 2, 7}, {16777219},
         "Input 1 (sino) has 16777219 elements, fewer than the 16777220 that the whole parts of np, na, ns and "
         "nb ask for.",
         "Input dimensions are inconsistant."},
        {"9742^4 is beyond 2^53", false, true, {1, 1, 1, 0, 0, 0, 9742, 4871, 1}, {9742}, "",
         "The image for these inputs has too many elements for the host (nb 9742, 4 dimensions)."},
        {"9741^4 is within 2^53, but not within memory", true, true, {1, 1, 1, 0, 0, 0, 9741, 4871, 1}, {9741},
         no_memory, no_memory},
        {"a type-5 image just beyond physical memory", false, true, {1, 1, 1, 0, 0, 0, over, over / 2, 5},
         {size_t(over)}, "", no_memory},
    };
}

embedded::array_ptr sinogram(const std::vector<size_t>& dims, mxClassID id) {
    return dims.empty() ? embedded::make_numeric(id, {0, 0}) : embedded::make_reserved(id, dims);
}

// Whether a process of this width can hold the sinogram at all: a 32-bit
// host cannot make the rows of several GiB, so no caller can pass them.
bool addressable(const std::vector<size_t>& dims, mxClassID id) {
    double bytes = id == mxSINGLE_CLASS ? 4.0 : 8.0;
    for (size_t d : dims) bytes *= double(d);
    return bytes <= double(PTRDIFF_MAX);
}

TEST(Sizes, BeyondMemoryOrSizeTypesIsRefusedUnread) {
    for (const size_row& row : rows()) {
        for (const std::string& m : all_modules) {
            const bool lut = m == "rayfold_lut32";
            if (lut ? !row.lut : !row.direct) continue;
            SCOPED_TRACE(m + ": " + row.what);
            const mxClassID own = testing_support::module_class(m);
            if (!addressable(row.sino_dims, own)) continue;
            std::vector<embedded::array_ptr> in = testing_support::make_inputs({}, row.s, own, own);
            in[0] = sinogram(row.sino_dims, own);
            expect_refusal(m, in, lut ? row.lut_message : row.direct_message);
        }
    }
}

// A host that cannot give what a call needs ends the call, as a real one
// does when memory runs out, with nothing left behind.
// A host of 1 KiB: the 4-D image does not fit, and the host refuses it; the
// 2-D image fits, but the first work volume (np * na * nb * nb values) does
// not, and the module ends the call with its own message.
TEST(Sizes, AHostShortOfMemoryEndsTheCallCleanly) {
    struct row { testing_support::scalars s; std::string message; };
    const row rows[] = {
        {{2, 2, 3, 0.1, 0.2, 0.3, 6, 3.5, 1}, host_too_large},
        {{4, 4, 3, 0.1, 0.2, 0.3, 6, 3.5, 7}, module_out_of_memory},
    };
    for (const std::string& m : all_modules) {
        for (const row& w : rows) {
            SCOPED_TRACE(m + ", type " + std::to_string(w.s.type));
            const mxClassID own = testing_support::module_class(m);
            const size_t n = size_t(w.s.np * w.s.na * w.s.ns * w.s.nb);
            const auto in = testing_support::make_inputs(testing_support::test_sinogram(n), w.s, own, own);
            const long live = embedded::live_arrays();
            embedded::limit_allocation_bytes(1024);
            const embedded::call_result r = testing_support::load(m).call(1, embedded::pointers(in));
            embedded::limit_allocation_bytes(0);
            EXPECT_TRUE(r.failed);
            EXPECT_EQ(r.message, w.message);
            EXPECT_TRUE(r.outputs.empty());
            EXPECT_EQ(r.leaked_blocks, 0);
            EXPECT_EQ(embedded::live_arrays(), live);
        }
    }
}

}  // namespace
