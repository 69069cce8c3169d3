// Reading the module inputs from a MAT file and writing arrays to one, with
// the numeric classes kept as they are stored (the modules convert classes
// themselves). Files of version 5 (compressed or not) and 7.3 are read.
#pragma once

#include "embedded_host.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rayfold::cli {

// A problem with the input file, named for the person who gave it.
struct input_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The ten inputs sino, np, na, ns, plri, azii, speci, nb, bin_center, type,
// in that order. Throws input_error when a variable is missing, is not a
// real numeric array, a parameter is not a scalar, or sino's element count
// differs from np*na*ns*nb where those are whole numbers.
std::vector<embedded::array_ptr> read_module_inputs(const std::string& path);

// One real numeric array stored under `name`, of any shape; a missing one
// is refused as not holding `what`. Checked as read_module_inputs checks sino.
embedded::array_ptr read_array(const std::string& path, const std::string& name, const std::string& what);

// Version 5 holds variables up to 2 GiB (its byte counts have 32 bits);
// automatic takes 7.3 beyond that.
enum class mat_format { automatic, v5, v73 };

// The most data a version-5 variable takes here: 2 GiB less room for its header.
inline constexpr double v5_variable_limit = 2147483648.0 - 4096;

// Throws a std::runtime_error naming the variable when `bytes` of data
// exceed what a version-5 file holds.
void require_v5_room(const std::string& name, double bytes);

using named_array = std::pair<std::string, const mxArray*>;

// Writes the variables to `path`, never leaving it half written; refuses
// before writing anything a variable that the format cannot hold.
void write_mat_file(const std::string& path, const std::vector<named_array>& variables, mat_format format);

// A count in full while every digit is exact, else as 2.7e+300.
std::string count_text(double v);

// "32x32 single"
std::string describe(const mxArray* array);

}  // namespace rayfold::cli
