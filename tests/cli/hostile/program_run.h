// Running the rayfold program as a user would, in a folder of its own, and
// what it left: its exit (status or signal) and its two streams.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli_hostile {

struct program_result {
    bool exited = false;  // false: ended by a signal
    int status = -1;      // exit status, or the signal's number
    std::string out, err;
};

// Runs the program with `args` in `folder`. `while_running`, when given, is
// called with the process id until it returns false or the program ends.
program_result run_program(const std::vector<std::string>& args, const std::string& folder,
                           const std::function<bool(int pid)>& while_running = {});

// A new empty folder under the test's temporary folder.
std::string fresh_folder(const std::string& name);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace cli_hostile
