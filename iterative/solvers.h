// Iterative reconstruction on a matched pair of operators: the projector R
// (image to data) and B = R^T W (data to image), W a positive weight per
// detector row. Both solvers minimise the weighted least squares
//   || R x - y ||_W^2 = sum over data of W * (R x - y)^2,
// whose gradient is 2 B (R x - y): with the backprojectors as B, the
// modules themselves. Everything stays in memory; vectors are stored in T,
// inner products and norms are taken in double.
#pragma once

#include <cstdint>
#include <functional>

namespace rayfold {

template <class T>
struct operator_pair {
    int64_t image_size, data_size;
    int64_t row_length;  // data values per weight
    const T* weights;    // data_size / row_length values
    std::function<void(const T* image, T* data)> project;
    std::function<void(const T* data, T* image)> backproject;
};

struct solver_options {
    int iterations = 20;
    double tolerance = 0;      // stop once the relative residual is at most this
    bool nonnegative = false;  // SIRT: clip to x >= 0 after every step
};

// After each iteration: its number (from 1), the relative weighted residual
// ||R x - y||_W / ||y||_W of the new image, and the seconds since the start.
struct iteration_report {
    int iteration;
    double residual, seconds;
};
using iteration_callback = std::function<void(const iteration_report&)>;

// image holds the initial image on entry (zeros for none) and the result
// on return. Returns the number of iterations run.
//
// SIRT: x <- x + D B (y - R x) with D = 1 / (B R 1) per pixel (0 where no
// ray passes): the rows of D B R sum to 1, so each step moves every pixel
// by at most the weighted mean of its rays' residuals and the iteration
// converges without a step size to choose.
template <class T>
int sirt(const operator_pair<T>& ops, const T* data, const solver_options& options, T* image,
         const iteration_callback& report);

// CGLS: conjugate gradients on the normal equations B R x = B y, in the
// W inner product of the data; its weighted residual never increases.
template <class T>
int cgls(const operator_pair<T>& ops, const T* data, const solver_options& options, T* image,
         const iteration_callback& report);

}  // namespace rayfold
