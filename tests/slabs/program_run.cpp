/*
 * Runs a program as a child process with both output streams sent to a file, then collects its
 * exit, output and peak memory. Starting and waiting are separate calls, so a caller can act on
 * the process in between; it must pass the same file name to both and wait once for each pid.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace slab_tests {

pid_t start_program(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                    const std::string& output_file) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both descriptors share one open file and its offset, so the two streams follow each
        // other instead of overwriting.
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test, and the parent sees status 127.
        _exit(127);
    }
    return pid;
}

program_result wait_for_program(pid_t pid, const std::string& output_file) {
    int status = 0;
    struct rusage usage {};
    program_result r;
    if (wait4(pid, &status, 0, &usage) == pid) {
        // A child killed by signal 9 reports 137. If the wait fails, status stays -1.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.peak_bytes = double(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
    }
    std::ifstream in(output_file);
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

program_result run_program(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string output = std::filesystem::temp_directory_path() / ("slab_test_output_" + std::to_string(getpid()));
    program_result r = wait_for_program(start_program(args, environment, output), output);
    std::filesystem::remove(output);
    return r;
}

std::string scratch_folder(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(RAYFOLD_SLAB_TEST_DIR) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace slab_tests
