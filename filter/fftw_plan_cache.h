// Plans kept from one call to the next. Even an FFTW_ESTIMATE plan costs a
// short call more than its transforms (the planner hashes the problem and
// builds tables of twiddle factors), so a plan is made once per process and
// shared by every later call that asks for the same transform. A plan is
// keyed by its float type, kind, length and the alignment of the arrays it
// was made on: FFTW's new-array execute functions take only arrays aligned
// as those were, and an array of other alignment gets a plan of its own.
// ESTIMATE plans depend on nothing but the key, so a kept plan gives the
// bits a new one would.
//
// The cache lives as long as the process: a module is never unloaded (its
// link keeps it loaded, see host/stay_loaded.cpp), so clearing it in Octave
// leaves code and plans in place for the next call. It is not destroyed at
// exit either: the host may have called fftw_cleanup by then, after which
// destroying a plan is undefined; the system reclaims the memory. It holds
// at most a few plans of short lengths (their tables are small); longer
// transforms, whose planning is negligible beside their work, get plans that
// end with the call.
#pragma once

#include "fftw_plans.h"

#include <memory>
#include <type_traits>

namespace rayfold {

enum class transform_kind { r2c, c2r, forward, backward };

template <class R>
using shared_plan = std::shared_ptr<std::remove_pointer_t<typename fftw_api<R>::plan>>;

// The plan of `kind` and length n for arrays aligned as in and out are
// (FFTW_ESTIMATE planning leaves them untouched); r2c goes from R to complex,
// c2r back, forward and backward between complex arrays. Throws
// std::bad_alloc when FFTW cannot make it.
template <class R>
shared_plan<R> cached_plan(transform_kind kind, int n, void* in, void* out);

// The longest transform whose plan is kept, and how many plans of each
// float type are kept at most (the least recently asked for goes first).
constexpr int longest_kept_plan = 65536;
constexpr int kept_plans = 16;

}  // namespace rayfold
