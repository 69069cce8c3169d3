/*
 * Turns a user's window name into its enum value and computes that window's attenuation at a
 * frequency. Lookup is a linear scan of one table, which also holds none.
 */
#include "filter_window.h"

#include <cctype>
#include <cmath>

namespace rayfold {
namespace {

struct named_window {
    const char* name;
    filter_window window;
};

constexpr named_window windows[] = {
    {"ram-lak", filter_window::ram_lak}, {"shepp-logan", filter_window::shepp_logan},
    {"cosine", filter_window::cosine},   {"hamming", filter_window::hamming},
    {"hann", filter_window::hann},       {"none", filter_window::none},
};

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // True only if both texts ended together: "han" against "hann" stops at 'n' and fails.
    return *a == *b;
}

}  // namespace

bool find_filter_window(const char* name, filter_window* window) {
    for (const named_window& w : windows)
        if (same_ignoring_case(name, w.name)) {
            *window = w.window;
            return true;
        }
    // Leaves *window unwritten, so callers must test the result first.
    return false;
}

const char* filter_window_names() { return "'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann' or 'None'"; }

double window_factor(filter_window window, double w, double scaling) {
    if (w > 3.14159265358979323846 * scaling) return 0.0;
    // With scaling 0.5, w = pi/4 gives u = pi/2, where hann yields 0.5.
    const double u = w / scaling;  // the window's own frequency, pi at the edge of its support
    switch (window) {
    // At w = 0 this would be 0/0; filter_response uses 1 there instead of calling.
    case filter_window::shepp_logan: return std::sin(u / 2) / (u / 2);
    case filter_window::cosine: return std::cos(u / 2);
    case filter_window::hamming: return 0.54 + 0.46 * std::cos(u);
    case filter_window::hann: return (1 + std::cos(u)) / 2;
    default: return 1.0;
    }
}

}  // namespace rayfold
