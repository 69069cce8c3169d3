/*
 * Hands out shared FFTW plans, reusing them from one map per float type up to a length limit and
 * making them afresh beyond it. cached_plan holds the planner's lock across lookup, planning and
 * eviction, so the maps and their clocks need no lock of their own. Map and callers own a plan
 * jointly, so eviction gives up only the map's share.
 */
#include "fftw_plan_cache.h"

#include <cstdint>
#include <map>
#include <new>
#include <tuple>
#include <vector>

namespace rayfold {
namespace {

struct plan_key {
    transform_kind kind;
    int n, in_alignment, out_alignment;
    // Compares member by member in the tied order; a field left out here would let plans for
    // different transforms pass as the same key.
    bool operator<(const plan_key& o) const {
        return std::tie(kind, n, in_alignment, out_alignment) < std::tie(o.kind, o.n, o.in_alignment, o.out_alignment);
    }
};

template <class R>
struct kept_plan {
    shared_plan<R> plan;
    // The store's clock at the latest request; the smallest value marks the plan to evict.
    std::uint64_t last_asked;
};

template <class R>
struct plan_store {
    std::map<plan_key, kept_plan<R>> plans;
    std::uint64_t clock = 0;
};

// Made on first use and never destroyed (see the header).
template <class R>
plan_store<R>& store() {
    static plan_store<R>* kept = new plan_store<R>;
    return *kept;
}

template <class R>
typename fftw_api<R>::plan make_plan(transform_kind kind, int n, void* in, void* out) {
    using api = fftw_api<R>;
    using complex = typename api::complex;
    switch (kind) {
        case transform_kind::r2c: return api::r2c(n, static_cast<R*>(in), static_cast<complex*>(out));
        case transform_kind::c2r: return api::c2r(n, static_cast<complex*>(in), static_cast<R*>(out));
        case transform_kind::forward:
            return api::dft(n, static_cast<complex*>(in), static_cast<complex*>(out), FFTW_FORWARD);
        case transform_kind::backward: break;
    }
    // Backward ends here rather than in the switch, so that every path returns a plan.
    return api::dft(n, static_cast<complex*>(in), static_cast<complex*>(out), FFTW_BACKWARD);
}

// A new plan, destroyed under the planner's lock when its last holder lets
// it go (the lock is recursive: that may happen while it is held).
template <class R>
shared_plan<R> new_plan(transform_kind kind, int n, void* in, void* out) {
    const typename fftw_api<R>::plan p = make_plan<R>(kind, n, in, out);
    if (!p) throw std::bad_alloc();
    try {
        return shared_plan<R>(p, [](typename fftw_api<R>::plan q) {
            std::lock_guard<std::recursive_mutex> hold(fftw_planner_lock());
            fftw_api<R>::destroy(q);
        });
    } catch (...) {
        fftw_api<R>::destroy(p);
        throw;
    }
}

// Lets the least recently asked for plan go; a call that holds it keeps it
// until that call ends.
template <class R>
void drop_oldest(plan_store<R>& s) {
    // Needs a non-empty map, since erasing end() is undefined; cached_plan calls this only on a
    // full one.
    auto oldest = s.plans.begin();
    for (auto it = s.plans.begin(); it != s.plans.end(); ++it)
        if (it->second.last_asked < oldest->second.last_asked) oldest = it;
    s.plans.erase(oldest);
}

}  // namespace

std::recursive_mutex& fftw_planner_lock() {
    static std::recursive_mutex lock;
    return lock;
}

template <class R>
shared_plan<R> cached_plan(transform_kind kind, int n, void* in, void* out) {
    std::lock_guard<std::recursive_mutex> hold(fftw_planner_lock());
    // Length 65536 is still kept; 65537 gets a plan that the map never holds.
    if (n > longest_kept_plan) return new_plan<R>(kind, n, in, out);
    plan_store<R>& s = store<R>();
    const plan_key key{kind, n, fftw_api<R>::alignment_of(in), fftw_api<R>::alignment_of(out)};
    auto found = s.plans.find(key);
    if (found == s.plans.end()) {
        shared_plan<R> plan = new_plan<R>(kind, n, in, out);
        // Evicting after planning means a failed plan costs no kept one: with 16 held, one goes
        // and the new one makes 16 again.
        if (s.plans.size() >= size_t(kept_plans)) drop_oldest(s);
        found = s.plans.emplace(key, kept_plan<R>{std::move(plan), 0}).first;
    }
    // Stamps hits and new entries alike, replacing the 0 given at insertion.
    found->second.last_asked = ++s.clock;
    return found->second.plan;
}

// The template's body is visible only here, so callers link against these two instantiations.
template shared_plan<float> cached_plan<float>(transform_kind, int, void*, void*);
template shared_plan<double> cached_plan<double>(transform_kind, int, void*, void*);

}  // namespace rayfold
