/*
 * Picks the widest slab whose memory need stays within a byte budget, taking that need as a fixed
 * part plus a part per position. schedule_within refuses when one position does not fit, and
 * otherwise solves the formula of slab_run_bytes for the width.
 */
#include "slab_schedule.h"

#include "byte_size.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rayfold::cli {

double slab_run_bytes(const slab_plan& plan, double held, int64_t width) {
    return held + plan.fixed_bytes + double(width) * plan.bytes_per_position;
}

slab_schedule schedule_within(const slab_plan& plan, double budget, double held, int64_t widest) {
    const double least = slab_run_bytes(plan, held, 1);
    if (least > budget)
        throw std::runtime_error("--memory " + format_bytes(budget) + " is too small for these inputs: a slab of one " +
                                 "position needs " + format_bytes(least) + " (" + format_bytes(held) +
                                 " of it for the inputs)");
    // Budget 100, held 40, fixed 10 and 20 per position give floor(50 / 20) = 2, which holds 90.
    const double fits = plan.bytes_per_position > 0
                            ? std::floor((budget - held - plan.fixed_bytes) / plan.bytes_per_position)
                            : double(plan.positions);
    slab_schedule s;
    s.positions = plan.positions;
    // The 1e15 cap keeps the cast to int64_t in range, and the lower bound of 1 keeps
    // slab_schedule::count() from dividing by zero.
    s.width = std::max<int64_t>(1, std::min<int64_t>({widest, plan.positions, int64_t(std::min(fits, 1e15))}));
    return s;
}

}  // namespace rayfold::cli
