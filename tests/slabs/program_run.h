// Running a built program from a test: its exit, its output (stdout and
// stderr together) and the most memory it held resident.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace slab_tests {

struct program_result {
    int status = -1;       // exit status, or 128 + signal
    std::string output;
    double peak_bytes = 0; // the largest resident set the process reached
};

// Starts `args` (args[0] a path) with `environment` added to the test's own.
pid_t start_program(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    const std::string& output_file);
program_result wait_for_program(pid_t pid, const std::string& output_file);

program_result run_program(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// A fresh empty folder for one test's files.
std::string scratch_folder(const std::string& name);

}  // namespace slab_tests
