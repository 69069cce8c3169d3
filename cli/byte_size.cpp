/*
 * Turns sizes between text and bytes. Parsing and printing share the factors of 1024, while the
 * powers of 1000 are accepted as input only.
 */
#include "byte_size.h"

#include "options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rayfold::cli {

double parse_byte_size(const std::string& text, const std::string& what) {
    struct unit {
        const char* name;
        double bytes;
    };
    // Names are compared whole and in exact case; the empty name makes a bare number count as
    // bytes.
    static const unit units[] = {{"", 1},          {"B", 1},          {"KiB", 1024.0},        {"MiB", 1048576.0},
                                 {"GiB", 1073741824.0}, {"TiB", 1099511627776.0}, {"kB", 1e3}, {"KB", 1e3},
                                 {"MB", 1e6},       {"GB", 1e9},       {"TB", 1e12}};
    char* end = nullptr;
    // strtod leaves end at the start when no digits were read, which is tested below; it would
    // also take "inf", hence the finite check.
    const double number = std::strtod(text.c_str(), &end);
    std::string rest(end ? end : "");
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.erase(0, 1);
    if (end != text.c_str() && std::isfinite(number) && number > 0)
        for (const unit& u : units)
            if (rest == u.name) return number * u.bytes;
    throw usage_error(what + " must be a positive size such as 2GiB or 512MiB, not '" + text + "'");
}

std::string format_bytes(double bytes) {
    char text[32];
    // The limits apply before rounding, so 1073741823 prints as "1024.0 MiB" and 512 as "0.5 KiB".
    if (bytes >= 1073741824.0) std::snprintf(text, sizeof text, "%.2f GiB", bytes / 1073741824.0);
    else if (bytes >= 1048576.0) std::snprintf(text, sizeof text, "%.1f MiB", bytes / 1048576.0);
    else std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024.0);
    return text;
}

}  // namespace rayfold::cli
