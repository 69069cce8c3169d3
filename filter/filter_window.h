// The windows a ramp filter can be shaped with, by their user-facing names,
// and the factor each applies at a frequency.
#pragma once

namespace rayfold {

enum class filter_window { ram_lak, shepp_logan, cosine, hamming, hann, none };

// The window of a name as users write it ("Ram-Lak", "hann", ...; case does
// not matter); false when no window has that name.
bool find_filter_window(const char* name, filter_window* window);

// "'Ram-Lak', 'Shepp-Logan', 'Cosine', 'Hamming', 'Hann' or 'None'".
const char* filter_window_names();

// The window's factor at w radians per bin (0 < w <= pi), with its support
// shrunk to w <= pi * scaling: 0 beyond, and 1 everywhere for ram_lak.
double window_factor(filter_window window, double w, double scaling);

}  // namespace rayfold
