/*
 * Turns the arguments after a subcommand into a map from option name to the values given, and
 * reads them back as text or numbers. The constructor refuses names the subcommand does not know;
 * the form of a number is checked only when it is asked for, through parse_number. Problems are
 * thrown as usage_error.
 */
#include "options.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace rayfold::cli {
namespace {

double parse_number(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so 12x leaves end at the x and is
    // refused; 1e999 overflows to infinity and is refused too.
    if (text.empty() || *end != '\0' || !std::isfinite(v))
        throw usage_error(what + " must be a number, not '" + text + "'");
    return v;
}

}  // namespace

options::options(const std::vector<std::string>& args, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string name = a.rfind("--", 0) == 0 ? a.substr(2) : "";
        if (flags.count(name)) {
            values_[name].push_back("");
        } else if (valued.count(name)) {
            if (i + 1 >= args.size()) throw usage_error(a + " needs a value");
            // The next argument is taken as it is, even when it starts with a dash, so negative
            // numbers can be given.
            values_[name].push_back(args[++i]);
        } else {
            throw usage_error("unknown option '" + a + "'");
        }
    }
}

std::string options::text(const std::string& name, const std::string& fallback) const {
    // When an option is repeated, the last value counts.
    return has(name) ? values_.at(name).back() : fallback;
}

const std::vector<std::string>& options::all(const std::string& name) const {
    static const std::vector<std::string> none;
    return has(name) ? values_.at(name) : none;
}

std::string options::required(const std::string& name) const {
    if (!has(name)) throw usage_error("--" + name + " is required");
    return text(name);
}

int options::whole(const std::string& name, int fallback, int least) const {
    if (!has(name)) return fallback;
    const double v = parse_number(text(name), "--" + name);
    // 2.5 is refused and 1e3 gives 1000; the upper bound keeps the conversion to int in range.
    if (v != std::floor(v) || v < least || v > 1e9)
        throw usage_error("--" + name + " must be a whole number of at least " + std::to_string(least) + ", not '" +
                          text(name) + "'");
    return int(v);
}

double options::number(const std::string& name, double fallback) const {
    return has(name) ? parse_number(text(name), "--" + name) : fallback;
}

std::vector<double> number_list(const std::string& text, const std::string& what) {
    std::vector<double> values;
    std::stringstream in(text);
    // An empty item, as in 1,,2, is refused by parse_number; an empty text gives an empty list.
    for (std::string item; std::getline(in, item, ',');) values.push_back(parse_number(item, what));
    return values;
}

}  // namespace rayfold::cli
