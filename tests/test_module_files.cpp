// A module file once loaded stays loaded: the worker threads its parallel
// passes start outlive the call, so a host letting go of the module must not
// unmap the code under them. Each module is loaded afresh here, called with
// enough work to start its threads, let go, and loaded and called again.
#include "module_call.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(ModuleFile, StaysLoadedAfterTheHostLetsGo) {
    // 8 angles in each family, nb 24, type 1: each pass has work for threads.
    const scalars s{8, 8, 8, 0, 0, 0, 24, 12.5, 1};
    for (const std::string m : {"rayfold_lut32", "rayfold_direct64", "rayfold_direct64_legacy", "rayfold_direct32"}) {
        SCOPED_TRACE(m);
        const std::string file = module_file(m);
        const auto in = make_inputs(test_sinogram(8 * 8 * 8 * 24), s, module_class(m), module_class(m));
        const std::vector<const mxArray*> raw = embedded::pointers(in);
        std::vector<uint64_t> first;
        {
            const embedded::module loaded(file);
            const embedded::call_result r = loaded.call(1, raw);
            ASSERT_FALSE(r.failed) << r.message;
            first = bits(r.outputs[0].get());
        }
        EXPECT_TRUE(embedded::module_file_loaded(file));
        const embedded::module again(file);
        const embedded::call_result r = again.call(1, raw);
        ASSERT_FALSE(r.failed) << r.message;
        EXPECT_EQ(bits(r.outputs[0].get()), first);
    }
}

}  // namespace
