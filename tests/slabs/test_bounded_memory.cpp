// rayfold run --memory: a 4-D image four times larger than the budget is
// computed slab by slab; the program's resident memory stays within the
// budget plus what the program itself takes, and the image it writes equals
// the whole call's bit for bit. Octave's load and h5py read the file.
#include "mat73_read.h"
#include "slab_programs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace slab_tests;

// The program, its libraries and its threads, whatever the inputs: about
// 15 MiB here; this leaves room for other builds of the libraries.
constexpr double program_bytes = 32.0 * 1048576.0;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

TEST(BoundedMemory, ImageFourTimesTheBudget) {
    struct budget_case {
        const char* module;
        const char* sino_class;
        double element_bytes;
    } cases[] = {{"rayfold_lut32", "single", 4}, {"rayfold_direct64", "double", 8}};
    for (const budget_case& c : cases) {
        const std::string folder = scratch_folder(std::string("bounded_") + c.module);
        const int nb = 96;
        const std::string in = make_phantom(folder, 1, nb, 8, c.sino_class);
        const std::string whole = whole_call(folder, c.module, in);
        const double image_bytes = std::pow(double(nb), 4) * c.element_bytes;
        const double budget = image_bytes / 4;

        const std::string out = folder + "/slabs.mat";
        const program_result r = run_program({rayfold_program, "run", "--module", c.module, "--in", in, "--out", out,
                                              "--memory", std::to_string(int64_t(budget))});
        ASSERT_EQ(r.status, 0) << r.output;
        if (!sanitized) {  // the sanitizers' shadow memory is no part of the program's
            EXPECT_LE(r.peak_bytes, budget + program_bytes)
                << c.module << ": budget " << budget / 1048576 << " MiB, peak " << r.peak_bytes / 1048576 << " MiB";
        }
        const mat73_array got = read_mat73(out), want = read_mat73(whole);
        EXPECT_EQ(got.dims, want.dims) << c.module;
        EXPECT_EQ(got.matlab_class, want.matlab_class) << c.module;
        EXPECT_TRUE(got.bytes == want.bytes) << c.module << ": the slab image differs from the whole call's";
    }
}

TEST(BoundedMemory, RefusesABudgetBelowOnePosition) {
    const std::string folder = scratch_folder("bounded_refusal");
    const std::string in = make_phantom(folder, 14, 16, 4, "single");
    const program_result r = run_program({rayfold_program, "run", "--module", "rayfold_lut32", "--in", in, "--out",
                                          folder + "/out.mat", "--memory", "2KiB"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("--memory 2.0 KiB is too small for these inputs"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.mat"));
}

// The readers users have: Octave's load gets the image of the whole call
// (from a version 5 file), h5py the values and class of the whole call's
// version 7.3 file.
TEST(BoundedMemory, OctaveAndH5pyReadTheFile) {
    const std::string folder = scratch_folder("bounded_readers");
    const std::string in = make_phantom(folder, 14, 15, 4, "single");
    for (const char* module : {"rayfold_lut32", "rayfold_direct64"}) {
        const std::string slabs = folder + "/slabs_" + module + ".mat", v5 = folder + "/v5_" + module + ".mat";
        ASSERT_EQ(run_program({rayfold_program, "run", "--module", module, "--in", in, "--out", v5, "--format", "5"}).status, 0);
        const program_result r = run_program({rayfold_program, "run", "--module", module, "--in", in, "--out", slabs,
                                              "--memory", "40KiB"});
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_NE(r.output.find(" slabs of "), std::string::npos) << r.output;
#ifdef RAYFOLD_OCTAVE_CLI
        // Octave reads a version 7.3 single array as double; widening is exact.
        const std::string script = "a = load('" + v5 + "').image; b = load('" + slabs +
                                   "').image; exit(~(isequal(size(a), size(b)) && isequal(double(a), b)));";
        const program_result octave = run_program({RAYFOLD_OCTAVE_CLI, "--no-gui", "--no-init-file", "--quiet", "--eval", script});
        EXPECT_EQ(octave.status, 0) << module << ": Octave's load differs\n" << octave.output;
#endif
#ifdef RAYFOLD_PYTHON
        const std::string whole = whole_call(folder, module, in);
        const program_result h5py = run_program({RAYFOLD_PYTHON, RAYFOLD_SLAB_TEST_SOURCE "/h5py_reads.py", slabs, whole});
        EXPECT_EQ(h5py.status, 0) << module << ": h5py reads\n" << h5py.output;
#endif
    }
}

}  // namespace
