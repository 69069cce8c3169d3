// The clock of the progress lines: the process clock, in ticks of a
// millisecond since the module was loaded (for the times the lines show,
// as good as since the process started), taken as an unsigned 32-bit count
// and narrowed to seconds in a 32-bit float, as every reading of the lines
// is. Counted from the steady clock's own start (the machine's boot) the
// readings would grow with the uptime: a float resolves only a sixteenth of
// a second after 10 days, and the count wraps after 49.7.
#pragma once

#include "common/narrowing.h"

#include <chrono>
#include <cstdint>

namespace rayfold {

using clock_time = std::chrono::steady_clock::time_point;

// Set when the module is loaded.
inline const clock_time module_start = std::chrono::steady_clock::now();

// The reading at `now` of the clock started at `start`.
inline float clock_reading(clock_time now, clock_time start) {
    const auto ticks = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    return fl(double(ticks) / 1000.0);
}

inline float clock_reading() { return clock_reading(std::chrono::steady_clock::now(), module_start); }

// Seconds since the reading t0, the difference of two 32-bit readings.
inline double seconds_since(float t0) { return double(clock_reading()) - double(t0); }

}  // namespace rayfold
