/*
 * Runs SIRT and CGLS on an operator pair, updating the caller's image in place. Both start from
 * the residual of the initial image, then alternate projection and backprojection until the
 * iteration limit or the tolerance is reached; CGLS also ends when its gradient or step length
 * gives it nothing to divide by. Element loops share one threading helper, and sums are added in a
 * fixed order, so the thread count does not alter them.
 */
#include "solvers.h"

#include "common/parallel_work.h"
#include "direct/direct_rounding.h"
#include "host/host_buffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

namespace rayfold {
namespace {

template <class T>
using vec = host::buffer<T>;

// body(i) for every i in [0, n), on all threads where the n bodies of
// `per_item` inner iterations each are work enough: each i is independent
// of the others, so the values are the same at any thread count (a 4-D
// image of side 32 took 0.7 ms a loop on one thread, some 40 % of a CGLS
// iteration at 15 threads).
template <class Body>
void each_value(int64_t n, Body&& body, double per_item = 1) {
    // per_item lets a few heavy bodies count as much work: 10 blocks from dot weigh as 40960
    // values, not 10.
    const bool parallel = worth_parallel(double(n) * per_item);
#pragma omp parallel for schedule(static) if (parallel) num_threads(threads_for(double(n)))
    for (int64_t i = 0; i < n; ++i) body(i);
}

// Sums of products over fixed blocks of dot_block values, added block
// after block: the same bits at any thread count, the blocks shared out.
constexpr int64_t dot_block = 4096;
template <class T>
double dot(const T* a, const T* b, int64_t n) {
    // Rounded up so a short last block is kept: 10000 values make 3 blocks, the last holding 1808.
    const int64_t blocks = (n + dot_block - 1) / dot_block;
    vec<double> parts{size_t(blocks)};
    each_value(blocks, [&](int64_t k) {
        double part = 0;
        for (int64_t i = k * dot_block; i < std::min(n, (k + 1) * dot_block); ++i) part += double(a[i]) * double(b[i]);
        parts[size_t(k)] = part;
    }, double(dot_block));
    double sum = 0;
    for (int64_t k = 0; k < blocks; ++k) sum += parts[size_t(k)];
    return sum;
}

// <a, W b> over the data.
template <class T>
double weighted_dot(const operator_pair<T>& ops, const T* a, const T* b) {
    double sum = 0;
    // data_size must be a whole multiple of row_length, since the inner loop reads full rows.
    for (int64_t row = 0; row * ops.row_length < ops.data_size; ++row) {
        double part = 0;
        for (int64_t i = row * ops.row_length; i < (row + 1) * ops.row_length; ++i) part += double(a[i]) * double(b[i]);
        sum += double(ops.weights[row]) * part;
    }
    return sum;
}

// out = y - R x
template <class T>
void residual(const operator_pair<T>& ops, const T* y, const T* x, T* out) {
    // out holds R x first and is then overwritten with the difference, so it must not overlap x or
    // y.
    ops.project(x, out);
    each_value(ops.data_size, [&](int64_t i) { out[i] = stored_as<T>(double(y[i]) - double(out[i])); });
}

class stopwatch {
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// ||y||_W, or 1 for data that are all zero (the residual is then absolute).
template <class T>
double data_norm(const operator_pair<T>& ops, const T* y) {
    const double n = std::sqrt(weighted_dot(ops, y, y));
    return n > 0 ? n : 1.0;
}

}  // namespace

template <class T>
int sirt(const operator_pair<T>& ops, const T* y, const solver_options& options, T* x,
         const iteration_callback& report) {
    const stopwatch clock;
    const int64_t n = ops.image_size;
    vec<T> step{size_t(n)}, r{size_t(ops.data_size)};
    vec<double> d{size_t(n)};
    {
        // step is borrowed here for B R 1; the two helper vectors are freed at the end of the
        // block, before the iterations. A pixel with sum 4 gets d = 0.25, and one with sum 0 keeps
        // its starting value.
        vec<T> ones{size_t(n)}, across{size_t(ops.data_size)};
        std::fill(ones.data(), ones.data() + n, T(1));
        ops.project(ones.data(), across.data());
        ops.backproject(across.data(), step.data());
        each_value(n, [&](int64_t i) { d[i] = step[i] > 0 ? 1.0 / double(step[i]) : 0.0; });
    }
    // Clipped before the first residual, so that r belongs to the image actually stepped from;
    // with zero iterations the result is still nonnegative.
    if (options.nonnegative)
        each_value(n, [&](int64_t i) { x[i] = std::max(x[i], T(0)); });
    const double norm = data_norm(ops, y);
    residual(ops, y, x, r.data());
    int k = 0;
    while (k < options.iterations) {
        ops.backproject(r.data(), step.data());
        each_value(n, [&](int64_t i) {
            // With x = 1, d = 0.25 and step = -8 the new value is -1, which the clip turns into 0.
            const T v = stored_as<T>(double(x[i]) + d[i] * double(step[i]));
            x[i] = options.nonnegative ? std::max(v, T(0)) : v;
        });
        // Projected afresh from the clipped image; this r serves both the report and the next
        // step.
        residual(ops, y, x, r.data());
        ++k;
        const double relative = std::sqrt(weighted_dot(ops, r.data(), r.data())) / norm;
        if (report) report({k, relative, clock.seconds()});
        if (relative <= options.tolerance) break;
    }
    return k;
}

template <class T>
int cgls(const operator_pair<T>& ops, const T* y, const solver_options& options, T* x,
         const iteration_callback& report) {
    const stopwatch clock;
    const int64_t n = ops.image_size, m = ops.data_size;
    vec<T> r{size_t(m)}, q{size_t(m)}, s{size_t(n)}, p{size_t(n)};
    const double norm = data_norm(ops, y);
    residual(ops, y, x, r.data());
    ops.backproject(r.data(), s.data());
    std::copy(s.data(), s.data() + n, p.data());
    // The squared length of the gradient direction s, in the plain image product; zero means x
    // already solves the normal equations, and the loop is not entered.
    double gamma = dot(s.data(), s.data(), n);
    int k = 0;
    while (k < options.iterations && gamma > 0) {
        ops.project(p.data(), q.data());
        const double delta = weighted_dot(ops, q.data(), q.data());
        // Also catches NaN, and leaves x untouched before the division.
        if (!(delta > 0)) break;
        const double alpha = gamma / delta;
        each_value(n, [&](int64_t i) { x[i] = stored_as<T>(double(x[i]) + alpha * double(p[i])); });
        // Updated by recurrence rather than from y - R x, which saves a second projection per
        // iteration; the reported residual can therefore drift from the true one by rounding.
        each_value(m, [&](int64_t i) { r[i] = stored_as<T>(double(r[i]) - alpha * double(q[i])); });
        ops.backproject(r.data(), s.data());
        // beta needs the old gamma, so it is taken before gamma is replaced: 8 falling to 2 gives
        // beta = 0.25.
        const double next = dot(s.data(), s.data(), n), beta = next / gamma;
        gamma = next;
        each_value(n, [&](int64_t i) { p[i] = stored_as<T>(double(s[i]) + beta * double(p[i])); });
        ++k;
        const double relative = std::sqrt(weighted_dot(ops, r.data(), r.data())) / norm;
        if (report) report({k, relative, clock.seconds()});
        if (relative <= options.tolerance) break;
    }
    return k;
}

// The templates are defined in this file alone, so other files can link only to the types
// instantiated here.
template int sirt<float>(const operator_pair<float>&, const float*, const solver_options&, float*,
                         const iteration_callback&);
template int sirt<double>(const operator_pair<double>&, const double*, const solver_options&, double*,
                          const iteration_callback&);
template int cgls<float>(const operator_pair<float>&, const float*, const solver_options&, float*,
                         const iteration_callback&);
template int cgls<double>(const operator_pair<double>&, const double*, const solver_options&, double*,
                          const iteration_callback&);

}  // namespace rayfold
