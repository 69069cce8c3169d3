// The subcommands of rayfold. Each takes the arguments after its name and
// returns the exit status; a usage_error escapes to main.
#pragma once

#include <string>
#include <vector>

namespace rayfold::cli {

int demo_command(const std::vector<std::string>& args);
int run_command(const std::vector<std::string>& args);
int phantom_command(const std::vector<std::string>& args);
int reconstruct_command(const std::vector<std::string>& args);
int project_command(const std::vector<std::string>& args);

}  // namespace rayfold::cli
