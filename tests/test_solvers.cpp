// SIRT and CGLS on a small dense operator whose transpose and weights are
// known exactly: what they converge to (the W-weighted least-squares
// solution, found here by solving the normal equations), how (CGLS's
// residual never grows), and their options.
#include "iterative/solvers.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using rayfold::operator_pair;
using rayfold::solver_options;

// R: m x n nonnegative, rows in groups of `row_length` sharing a weight.
struct small_system {
    int m = 24, n = 6, row_length = 3;
    std::vector<double> R, W;
    small_system() : R(size_t(m * n)), W(size_t(m / row_length)) {
        std::mt19937 gen(5);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (double& v : R) v = u(gen) < 0.4 ? 0.0 : u(gen);
        for (double& w : W) w = 0.2 + u(gen);
    }
    double at(int i, int j) const { return R[size_t(i * n + j)]; }

    template <class T>
    operator_pair<T> ops(std::vector<T>& weights) const {
        weights.assign(W.begin(), W.end());
        operator_pair<T> o{n, m, row_length, weights.data(), {}, {}};
        o.project = [this](const T* x, T* y) {
            for (int i = 0; i < m; ++i) {
                double s = 0;
                for (int j = 0; j < n; ++j) s += at(i, j) * double(x[j]);
                y[i] = T(s);
            }
        };
        o.backproject = [this](const T* y, T* x) {
            for (int j = 0; j < n; ++j) {
                double s = 0;
                for (int i = 0; i < m; ++i) s += at(i, j) * W[size_t(i / row_length)] * double(y[i]);
                x[j] = T(s);
            }
        };
        return o;
    }

    // (R^T W R) x = R^T W y, by Gaussian elimination with pivoting.
    std::vector<double> least_squares(const std::vector<double>& y) const {
        std::vector<double> A(size_t(n * (n + 1)), 0.0);
        for (int i = 0; i < m; ++i) {
            const double w = W[size_t(i / row_length)];
            for (int j = 0; j < n; ++j) {
                for (int k = 0; k < n; ++k) A[size_t(j * (n + 1) + k)] += at(i, j) * w * at(i, k);
                A[size_t(j * (n + 1) + n)] += at(i, j) * w * y[size_t(i)];
            }
        }
        for (int c = 0; c < n; ++c) {
            int best = c;
            for (int r = c + 1; r < n; ++r)
                if (std::fabs(A[size_t(r * (n + 1) + c)]) > std::fabs(A[size_t(best * (n + 1) + c)])) best = r;
            for (int k = 0; k <= n; ++k) std::swap(A[size_t(c * (n + 1) + k)], A[size_t(best * (n + 1) + k)]);
            for (int r = 0; r < n; ++r) {
                if (r == c) continue;
                const double f = A[size_t(r * (n + 1) + c)] / A[size_t(c * (n + 1) + c)];
                for (int k = c; k <= n; ++k) A[size_t(r * (n + 1) + k)] -= f * A[size_t(c * (n + 1) + k)];
            }
        }
        std::vector<double> x(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) x[size_t(j)] = A[size_t(j * (n + 1) + n)] / A[size_t(j * (n + 1) + j)];
        return x;
    }

    // Data that no image fits exactly.
    std::vector<double> noisy_data() const {
        std::mt19937 gen(9);
        std::uniform_real_distribution<double> u(-1.0, 2.0);
        std::vector<double> y(static_cast<size_t>(m));
        for (double& v : y) v = u(gen);
        return y;
    }
};

template <class T>
struct run {
    std::vector<T> image;
    std::vector<rayfold::iteration_report> reports;
    int iterations;
};

template <class T>
run<T> solve(bool use_cgls, const small_system& sys, const std::vector<double>& y, const solver_options& o,
             std::vector<T> start = {}) {
    std::vector<T> w;
    const operator_pair<T> ops = sys.ops<T>(w);
    const std::vector<T> data(y.begin(), y.end());
    run<T> r;
    r.image = start.empty() ? std::vector<T>(size_t(sys.n), T(0)) : start;
    auto keep = [&](const rayfold::iteration_report& rep) { r.reports.push_back(rep); };
    r.iterations = use_cgls ? rayfold::cgls<T>(ops, data.data(), o, r.image.data(), keep)
                            : rayfold::sirt<T>(ops, data.data(), o, r.image.data(), keep);
    return r;
}

template <class T>
double distance(const std::vector<T>& a, const std::vector<double>& b) {
    double worst = 0;
    for (size_t i = 0; i < b.size(); ++i) worst = std::max(worst, std::fabs(double(a[i]) - b[i]));
    return worst;
}

// Both converge to the weighted least-squares solution, not the plain one;
// CGLS in at most n steps, SIRT slowly. Single and double.
TEST(solvers, converge_to_the_weighted_least_squares_solution) {
    const small_system sys;
    const std::vector<double> y = sys.noisy_data(), want = sys.least_squares(y);
    small_system unweighted = sys;
    std::fill(unweighted.W.begin(), unweighted.W.end(), 1.0);
    ASSERT_GT(distance(std::vector<double>(want), unweighted.least_squares(y)), 1e-2) << "the weights must matter";

    struct expectation {
        bool use_cgls;
        int iterations;
        double tol_double, tol_single;
    };
    for (const expectation& e : {expectation{true, 2 * sys.n, 1e-10, 2e-4}, expectation{false, 20000, 1e-7, 2e-4}}) {
        solver_options o;
        o.iterations = e.iterations;
        EXPECT_LE(distance(solve<double>(e.use_cgls, sys, y, o).image, want), e.tol_double) << (e.use_cgls ? "CGLS" : "SIRT");
        EXPECT_LE(distance(solve<float>(e.use_cgls, sys, y, o).image, want), e.tol_single) << (e.use_cgls ? "CGLS" : "SIRT");
    }
}

TEST(solvers, cgls_weighted_residual_never_increases) {
    const small_system sys;
    solver_options o;
    o.iterations = sys.n;
    const run<double> r = solve<double>(true, sys, sys.noisy_data(), o);
    ASSERT_EQ(r.reports.size(), size_t(sys.n));
    for (size_t k = 1; k < r.reports.size(); ++k) {
        EXPECT_LE(r.reports[k].residual, r.reports[k - 1].residual) << "iteration " << k + 1;
        EXPECT_EQ(r.reports[k].iteration, int(k + 1));
        EXPECT_GE(r.reports[k].seconds, r.reports[k - 1].seconds);
    }
}

// Reported residuals are those of the image returned: ||R x - y||_W / ||y||_W.
TEST(solvers, reported_residual_is_the_returned_images) {
    const small_system sys;
    const std::vector<double> y = sys.noisy_data();
    for (bool use_cgls : {true, false}) {
        solver_options o;
        o.iterations = 3;
        const run<double> r = solve<double>(use_cgls, sys, y, o);
        double num = 0, den = 0;
        for (int i = 0; i < sys.m; ++i) {
            double rx = 0;
            for (int j = 0; j < sys.n; ++j) rx += sys.at(i, j) * r.image[size_t(j)];
            const double w = sys.W[size_t(i / sys.row_length)];
            num += w * (rx - y[size_t(i)]) * (rx - y[size_t(i)]);
            den += w * y[size_t(i)] * y[size_t(i)];
        }
        EXPECT_NEAR(r.reports.back().residual, std::sqrt(num / den), 1e-12) << (use_cgls ? "CGLS" : "SIRT");
    }
}

// Options: a tolerance ends the run early; an initial image is where it
// starts (at the solution, nothing is left to do); SIRT's clipping keeps
// every value at or above 0, also when the unconstrained solution has
// negative ones.
TEST(solvers, options_tolerance_initial_image_and_nonnegativity) {
    const small_system sys;
    const std::vector<double> y = sys.noisy_data(), best = sys.least_squares(y);
    for (bool use_cgls : {true, false}) {
        solver_options o;
        o.iterations = 500;
        const double floor = solve<double>(use_cgls, sys, y, o).reports.back().residual;
        o.tolerance = floor * 1.05;
        const run<double> early = solve<double>(use_cgls, sys, y, o);
        EXPECT_LT(early.iterations, 500);
        EXPECT_EQ(size_t(early.iterations), early.reports.size());
        EXPECT_LE(early.reports.back().residual, o.tolerance);
        if (early.reports.size() >= 2) {
            EXPECT_GT(early.reports[early.reports.size() - 2].residual, o.tolerance);
        }

        o.tolerance = 0;
        o.iterations = 1;
        const run<double> from_best = solve<double>(use_cgls, sys, y, o, best);
        EXPECT_LE(distance(from_best.image, best), 1e-9) << (use_cgls ? "CGLS" : "SIRT");
    }

    ASSERT_LT(*std::min_element(best.begin(), best.end()), 0.0) << "the fixture needs a negative value";
    solver_options o;
    o.iterations = 200;
    o.nonnegative = true;
    const run<double> clipped = solve<double>(false, sys, y, o, std::vector<double>(size_t(sys.n), -1.0));
    for (double v : clipped.image) EXPECT_GE(v, 0.0);
}

// A system large enough that the solvers' own loops over the image run on
// several threads (a band of three diagonals, 300 001 unknowns, not a whole
// number of the blocks that the sums take): the images are the same bits
// on one thread and on all, in both methods and both widths.
template <class T>
std::vector<uint64_t> banded_image(bool use_cgls, int threads) {
    const int64_t n = 300001;
    std::vector<T> w(size_t(n), T(0.75)), y(static_cast<size_t>(n)), x(size_t(n), T(0));
    for (int64_t i = 0; i < n; ++i) y[size_t(i)] = T(std::sin(0.001 * double(i)) + 1.5);
    auto band = [n](const T* in, T* out) {
        for (int64_t i = 0; i < n; ++i)
            out[i] = T(double(in[i]) + 0.5 * double(i > 0 ? in[i - 1] : T(0)) +
                       0.25 * double(i + 1 < n ? in[i + 1] : T(0)));
    };
    const operator_pair<T> ops{n, n, 1, w.data(), band, band};
    solver_options o;
    o.iterations = 3;
    o.nonnegative = !use_cgls;
    omp_set_num_threads(threads);
    if (use_cgls) rayfold::cgls<T>(ops, y.data(), o, x.data(), {});
    else rayfold::sirt<T>(ops, y.data(), o, x.data(), {});
    omp_set_num_threads(omp_get_num_procs());
    std::vector<uint64_t> bits(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = double(x[i]);
        std::memcpy(&bits[i], &v, sizeof v);
    }
    return bits;
}

TEST(solvers, same_bits_at_every_thread_count) {
    const int all = std::max(2, omp_get_num_procs());
    for (bool use_cgls : {true, false}) {
        const char* method = use_cgls ? "CGLS" : "SIRT";
        EXPECT_EQ(banded_image<float>(use_cgls, 1), banded_image<float>(use_cgls, all)) << method;
        EXPECT_EQ(banded_image<double>(use_cgls, 1), banded_image<double>(use_cgls, all)) << method;
    }
}

}  // namespace
