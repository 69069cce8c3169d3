// The options of a subcommand: "--name value" pairs and "--flag"s.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rayfold::cli {

// A command line that cannot be followed; main prints it with the usage.
struct usage_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class options {
public:
    // args: what follows the subcommand. `valued` take a value, `flags` do not;
    // anything else is refused.
    options(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags = {});

    bool has(const std::string& name) const { return values_.count(name) > 0; }
    std::string text(const std::string& name, const std::string& fallback = "") const;
    const std::vector<std::string>& all(const std::string& name) const;  // every occurrence
    std::string required(const std::string& name) const;
    int whole(const std::string& name, int fallback, int least) const;
    double number(const std::string& name, double fallback) const;

private:
    std::map<std::string, std::vector<std::string>> values_;
};

// "1.5,2,3" as numbers; throws usage_error naming `what`.
std::vector<double> number_list(const std::string& text, const std::string& what);

}  // namespace rayfold::cli
