// Touching the pages of an array ahead of a pass: zeros within it alone,
// one at least in every page, whatever its alignment, length and threads.
// Copying by pages: every value, and nothing beside the array.
#include "common/first_touch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(FirstTouch, ZerosOnlyInsideAndOneInEveryPage) {
    constexpr int64_t guard = 64, page_floats = 4096 / sizeof(float);
    // Lengths around a large page (2 MiB of floats) and far from it, at offsets off every alignment.
    for (int64_t count : {int64_t(1), int64_t(1000), int64_t(524287), int64_t(524289), int64_t(1572871)})
        for (int64_t offset : {int64_t(0), int64_t(1), int64_t(517)})
            for (int threads : {1, 4}) {
                std::vector<float> all(size_t(offset + count + 2 * guard), 7.0f);
                float* data = all.data() + guard + offset;
                rayfold::touch_pages(data, count, threads);
                for (int64_t i = -guard - offset; i < 0; ++i) ASSERT_EQ(data[i], 7.0f) << "before, count " << count;
                for (int64_t i = count; i < count + guard; ++i) ASSERT_EQ(data[i], 7.0f) << "after, count " << count;
                int64_t last_zero = -1;
                for (int64_t i = 0; i < count; ++i) {
                    ASSERT_TRUE(data[i] == 0.0f || data[i] == 7.0f);
                    if (data[i] == 0.0f) {
                        ASSERT_LE(i - last_zero, page_floats) << "a page left untouched, count " << count;
                        last_zero = i;
                    }
                }
                EXPECT_EQ(last_zero, count - 1);
            }
}

TEST(FirstTouch, CopiesEveryValueAndNothingBeside) {
    constexpr int64_t guard = 64;
    for (int64_t count : {int64_t(1), int64_t(524287), int64_t(1572871)})
        for (int64_t offset : {int64_t(0), int64_t(517)})
            for (int threads : {1, 4}) {
                std::vector<float> source(static_cast<size_t>(count)), all(size_t(offset + count + 2 * guard), 7.0f);
                for (int64_t i = 0; i < count; ++i) source[size_t(i)] = float(i % 1000) + 0.5f;
                float* data = all.data() + guard + offset;
                rayfold::copy_by_pages(source.data(), data, count, threads);
                for (int64_t i = -guard - offset; i < 0; ++i) ASSERT_EQ(data[i], 7.0f) << "before, count " << count;
                for (int64_t i = count; i < count + guard; ++i) ASSERT_EQ(data[i], 7.0f) << "after, count " << count;
                for (int64_t i = 0; i < count; ++i) ASSERT_EQ(data[i], source[size_t(i)]) << "at " << i;
            }
}

}  // namespace
