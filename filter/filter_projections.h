// The filter of rayfold_filter: every run of nb consecutive values (one
// projection) convolved with the response of filter_response.h, linearly,
// through zero padding. One body for both float types: single data go
// through single-precision transforms, double through double.
#pragma once

#include "filter_response.h"

#include <cstddef>

namespace rayfold {

// g[j*nb + i] for every projection j < projections. Projections are shared
// among the threads two by two, each pair by one thread with the same plans,
// so the result does not depend on the thread count; two of a pair share one
// complex transform only where that cannot spread a NaN or an infinity, nor
// noticeably more rounding, from one to the other (projection_pairs.h).
template <class R>
void filter_projections(const R* sino, R* g, size_t projections, int nb, const filter_request& request);

// g = sino, the filter 'None': spread over the threads where the copy is
// worth it, each filling its own pages of g.
template <class R>
void copy_projections(const R* sino, R* g, size_t values);

// The bytes a call holds at its peak besides sino and g: the response and
// each thread's padded projection, its spectrum and a padded pair.
double filter_work_bytes(int nb, size_t bytes_per_value);

}  // namespace rayfold
