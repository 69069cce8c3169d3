// The version 7.3 file written slab by slab: what is read back is what was
// written, in the host's element order and dimensions, with the class the
// MAT readers look for; and it is a MAT file only once it is complete.
// Also how a budget cuts the image into slabs, and the sizes --memory takes.
#include "mat73_read.h"
#include "byte_size.h"
#include "mat73_slab_file.h"
#include "options.h"
#include "program_run.h"
#include "slab_schedule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using namespace rayfold;
using namespace rayfold::cli;

template <class T>
std::vector<unsigned char> bytes_of(const std::vector<T>& v) {
    std::vector<unsigned char> b(v.size() * sizeof(T));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

struct file_case {
    const char* what;
    mxClassID id;
    std::vector<size_t> dims;
    std::vector<int64_t> widths;  // positions per slab along the slowest dimension longer than 1
    int64_t per_position;         // elements at one position
};

TEST(SlabFile, ReadsBackAsWrittenAndIsAMatFileOnlyWhenComplete) {
    const file_case cases[] = {
        {"4-D single, uneven slabs", mxSINGLE_CLASS, {3, 4, 2, 5}, {2, 1, 2}, 24},
        {"column of double, slabs of one", mxDOUBLE_CLASS, {7, 1}, {1, 1, 1, 1, 1, 1, 1}, 1},
        {"column of single, one slab", mxSINGLE_CLASS, {12, 1}, {12}, 1},
    };
    const std::string folder = slab_tests::scratch_folder("slab_file");
    for (const file_case& c : cases) {
        size_t n = 1;
        for (size_t d : c.dims) n *= d;
        std::vector<double> values(n);
        for (size_t i = 0; i < n; ++i) values[i] = 0.5 + double(i) * 1.25;  // each element its own value
        const std::vector<float> singles(values.begin(), values.end());
        const std::vector<unsigned char> want = c.id == mxSINGLE_CLASS ? bytes_of(singles) : bytes_of(values);
        const size_t element = c.id == mxSINGLE_CLASS ? 4 : 8;

        const std::string path = folder + "/file.mat";
        mat73_slab_file file(path, "image", c.id, c.dims);
        uint64_t first = 0;
        for (int64_t w : c.widths) {
            const uint64_t count = uint64_t(w * c.per_position);
            file.write(first, count, want.data() + first * element);
            first += count;
        }
        EXPECT_FALSE(slab_tests::has_mat73_header(path)) << c.what;
        file.finish();
        EXPECT_TRUE(slab_tests::has_mat73_header(path)) << c.what;
        const slab_tests::mat73_array got = slab_tests::read_mat73(path);
        EXPECT_EQ(got.dims, c.dims) << c.what;
        EXPECT_EQ(got.matlab_class, c.id == mxSINGLE_CLASS ? "single" : "double") << c.what;
        EXPECT_EQ(got.bytes, want) << c.what;
    }
}

TEST(SlabFile, RefusesARangeThatCutsAPosition) {
    const std::string folder = slab_tests::scratch_folder("slab_file_cut");
    mat73_slab_file file(folder + "/file.mat", "image", mxSINGLE_CLASS, {3, 4, 5});
    const std::vector<float> data(60, 1.0f);
    EXPECT_THROW(file.write(0, 13, data.data()), std::logic_error);  // 12 elements a position
    EXPECT_THROW(file.write(6, 12, data.data()), std::logic_error);
}

TEST(SlabSchedule, WidestSlabWithinTheBudget) {
    slab_plan plan;
    plan.positions = 10;
    plan.elements_per_position = 100;
    plan.fixed_bytes = 1000;
    plan.bytes_per_position = 500;
    struct budget_case {
        double budget, held;
        int64_t widest, width, count, last_first;
    } cases[] = {
        {1000 + 200 + 500 * 3, 200, 10, 3, 4, 10},        // 3 + 3 + 3 + 1
        {1000 + 200 + 500 * 3 + 499, 200, 10, 3, 4, 10},  // a part of a position does not count
        {1e12, 0, 10, 10, 1, 1},                          // the whole image in one slab
        {1e12, 0, 4, 4, 3, 9},                            // at most `widest`: 4 + 4 + 2
        {1000 + 500, 0, 10, 1, 10, 10},                   // width 1
    };
    for (const budget_case& c : cases) {
        const slab_schedule s = schedule_within(plan, c.budget, c.held, c.widest);
        EXPECT_EQ(s.width, c.width) << c.budget;
        ASSERT_EQ(s.count(), c.count) << c.budget;
        EXPECT_EQ(s.slab(c.count - 1).first, c.last_first) << c.budget;
        EXPECT_EQ(s.slab(c.count - 1).last, 10) << c.budget;
        EXPECT_LE(slab_run_bytes(plan, c.held, s.width), c.budget);
    }
    try {
        schedule_within(plan, 1000 + 200 + 499, 200, 10);
        ADD_FAILURE() << "a budget below one position was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("too small for these inputs"), std::string::npos) << e.what();
    }
}

TEST(MemoryOption, SizesAsPeopleWriteThem) {
    const std::pair<const char*, double> sizes[] = {
        {"2GiB", 2147483648.0}, {"512 MiB", 536870912.0}, {"1.5GB", 1.5e9}, {"800000", 8e5},
        {"64KiB", 65536.0},     {"3kB", 3000.0},          {"1TiB", 1099511627776.0}, {"7B", 7.0},
    };
    for (const auto& [text, bytes] : sizes) EXPECT_EQ(parse_byte_size(text, "--memory"), bytes) << text;
    for (const char* bad : {"", "GiB", "-1GiB", "0", "2 XB", "2GiB extra", "nan", "inf"})
        EXPECT_THROW(parse_byte_size(bad, "--memory"), usage_error) << bad;
}

}  // namespace
