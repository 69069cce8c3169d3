// Plans kept across calls: a kept plan is the one a new plan would be, an
// array of other alignment never runs through a plan made for aligned ones,
// and a plan a caller holds outlives its place in the cache.
#include "filter/fftw_plan_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using rayfold::cached_plan;
using rayfold::fftw_array;
using rayfold::transform_kind;

// The forward transform of a fixed sequence of length n through `plan`,
// the input starting `offset` floats into its array.
std::vector<float> forward(const rayfold::shared_plan<float>& plan, int n, int offset) {
    fftw_array<float, float> in(size_t(2 * n + 2)), out(size_t(2 * n + 2));
    for (int i = 0; i < 2 * n; ++i) in.get()[offset + i] = float(i % 7) - 3.0f;
    auto* z = reinterpret_cast<fftwf_complex*>(in.get() + offset);
    auto* w = reinterpret_cast<fftwf_complex*>(out.get() + offset);
    fftwf_execute_dft(plan.get(), z, w);
    return std::vector<float>(out.get() + offset, out.get() + offset + 2 * n);
}

rayfold::shared_plan<float> plan_for(int n, int offset) {
    fftw_array<float, float> in(size_t(2 * n + 2)), out(size_t(2 * n + 2));
    return cached_plan<float>(transform_kind::forward, n, in.get() + offset, out.get() + offset);
}

TEST(plan_cache, kept_by_length_kind_and_alignment) {
    const auto aligned = plan_for(256, 0);
    EXPECT_EQ(plan_for(256, 0), aligned);
    const auto shifted = plan_for(256, 1);  // 4 bytes off FFTW's alignment
    EXPECT_NE(shifted, aligned);
    EXPECT_EQ(plan_for(256, 1), shifted);
    fftw_array<float, float> real(256);
    fftw_array<fftwf_complex, float> spectrum(129);
    EXPECT_NE(cached_plan<float>(transform_kind::r2c, 256, real.get(), spectrum.get()).get(), aligned.get());
    // The unaligned plan computes the same transform, on arrays it may run on.
    const std::vector<float> a = forward(aligned, 256, 0), b = forward(shifted, 256, 1);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 1e-3f) << k;
}

TEST(plan_cache, held_plan_survives_eviction_and_matches_a_new_one) {
    const auto held = plan_for(60, 0);
    const std::vector<float> before = forward(held, 60, 0);
    for (int k = 1; k <= rayfold::kept_plans; ++k) plan_for(60 + 2 * k, 0);  // pushes n = 60 out
    EXPECT_EQ(forward(held, 60, 0), before);
    const auto renewed = plan_for(60, 0);
    EXPECT_NE(renewed, held);
    EXPECT_EQ(forward(renewed, 60, 0), before);  // ESTIMATE plans depend on the key alone: same bits
}

TEST(plan_cache, long_transforms_are_not_kept) {
    const int n = 2 * rayfold::longest_kept_plan;
    const auto first = plan_for(n, 0);
    EXPECT_NE(plan_for(n, 0), first);
}

}  // namespace
