// Any slab of any module's image, computed alone, equals the same elements
// of the whole call bit for bit: every scan type, odd and even sides, one
// bin, slabs of one position, uneven splits. Refusals carry the module's
// own message.
#include "common/call_error.h"
#include "module_call.h"
#include "small_scans.h"
#include "slab_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

using namespace testing_support;
using rayfold::slab_plan;
using rayfold::slab_range;

// Slab widths along the slab axis: whole, all of width 1, uneven ones.
std::vector<std::vector<int64_t>> splits(int64_t nb) {
    std::vector<std::vector<int64_t>> all = {{nb}, std::vector<int64_t>(size_t(nb), 1)};
    if (nb >= 5) all.insert(all.end(), {{3, 1, nb - 4}, {nb - 1, 1}, {2, nb - 3, 1}});
    return all;
}

// Beyond the shared scans: a fractional nb, for which a direct module's
// column is longer than the image its core writes (the rest stays zero).
const scan fractional[] = {{{10, 1, 1, 0.2, 0.3, 0.1, 4.5, 2.25, 5}, "type 5, nb 4.5"}};

TEST(SlabCore, EverySlabEqualsTheWholeCall) {
    std::vector<scan> all(std::begin(scans), std::end(scans));
    all.insert(all.end(), std::begin(fractional), std::end(fractional));
    for (const std::string& m : embedded::module_names()) {
        for (const scan& sc : all) {
            const size_t n = size_t(sc.s.np * sc.s.na * sc.s.ns * sc.s.nb);
            const auto inputs = make_inputs(test_sinogram(n, unsigned(n) + 7), sc.s, module_class(m), mxDOUBLE_CLASS);
            const std::vector<const mxArray*> raw = embedded::pointers(inputs);
            const embedded::call_result whole = call(m, inputs);
            ASSERT_FALSE(whole.failed) << m << ", " << sc.what << ": " << whole.message;
            const mxArray* image = whole.outputs[0].get();

            const slab_plan plan = rayfold::cli::plan_slabs(m, raw.data());
            EXPECT_EQ(plan.dims, std::vector<size_t>(mxGetDimensions(image),
                                                     mxGetDimensions(image) + mxGetNumberOfDimensions(image)))
                << m << ", " << sc.what;
            EXPECT_EQ(plan.image_class, mxGetClassID(image)) << m << ", " << sc.what;
            ASSERT_EQ(size_t(plan.positions * plan.elements_per_position + plan.tail_elements),
                      mxGetNumberOfElements(image)) << m << ", " << sc.what;
            const size_t bytes_per_position = size_t(plan.elements_per_position) * plan.element_bytes();
            const auto* want = static_cast<const unsigned char*>(mxGetData(image));

            for (const auto& widths : splits(plan.positions)) {
                ASSERT_EQ(std::accumulate(widths.begin(), widths.end(), int64_t(0)), plan.positions);
                std::vector<unsigned char> got(size_t(plan.positions) * bytes_per_position, 0xA5);
                got.resize(got.size() + size_t(plan.tail_elements) * plan.element_bytes(), 0);  // as the files have it
                int64_t first = 1;
                for (int64_t w : widths) {
                    const slab_range r{first, first + w - 1};
                    rayfold::cli::compute_slab(m, raw.data(), r, got.data() + size_t(first - 1) * bytes_per_position);
                    first += w;
                }
                EXPECT_EQ(std::memcmp(got.data(), want, got.size()), 0)
                    << m << ", " << sc.what << ", " << widths.size() << " slabs, the first " << widths[0] << " wide";
            }
            embedded::take_loose_transcript();
        }
    }
}

TEST(SlabCore, RefusalsCarryTheModulesMessage) {
    const scalars good{2, 2, 2, 0, 0, 0, 6, 3.5, 1};
    const std::vector<double> sino = test_sinogram(2 * 2 * 2 * 6);
    struct refusal {
        scalars s;
        size_t sino_size;
    } refusals[] = {
        {{2, 2, 2, 0, 0, 0, 6, 3.5, 9}, sino.size()},  // no preset
        {good, sino.size() - 1},                        // inconsistent counts
    };
    for (const char* m : {"rayfold_lut32", "rayfold_direct64", "rayfold_direct32"}) {
        for (const refusal& f : refusals) {
            const auto inputs = make_inputs(std::vector<double>(sino.begin(), sino.begin() + long(f.sino_size)), f.s,
                                            module_class(m), mxDOUBLE_CLASS);
            const std::vector<const mxArray*> raw = embedded::pointers(inputs);
            const embedded::call_result whole = call(m, inputs);
            ASSERT_TRUE(whole.failed) << m;
            try {
                rayfold::cli::plan_slabs(m, raw.data());
                ADD_FAILURE() << m << " planned slabs for inputs it refuses";
            } catch (const rayfold::call_error& e) {
                EXPECT_EQ(std::string(e.text()), whole.message) << m;
            }
        }
    }
}

}  // namespace
