// The ten inputs every module takes, in the order of its usage message.
#pragma once

namespace rayfold {

inline constexpr int input_count = 10;

inline constexpr const char* input_names[input_count] = {
    "sino", "np", "na", "ns", "plri", "azii", "speci", "nb", "bin_center", "type"};

// 0-based positions of the inputs in prhs.
enum input_position { in_sino, in_np, in_na, in_ns, in_plri, in_azii, in_speci, in_nb, in_bin_center, in_type };

}  // namespace rayfold
