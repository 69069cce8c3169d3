// The clock of the progress lines: elapsed wall time on a monotonic clock,
// read in milliseconds as an unsigned 32-bit count and narrowed to seconds
// in a 32-bit float, as every reading of the lines is.
#pragma once

#include <chrono>
#include <cstdint>

namespace rayfold {

inline float clock_reading() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ticks = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    return static_cast<float>(double(ticks) / 1000.0);
}

// Seconds since the reading t0, the difference of two 32-bit readings.
inline double seconds_since(float t0) { return double(clock_reading()) - double(t0); }

}  // namespace rayfold
