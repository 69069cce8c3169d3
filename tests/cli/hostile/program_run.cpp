/*
 * Runs the program in a child process with both streams sent to files, then gathers how it ended
 * and what it printed. The stream files lie in the run's own folder and are removed before the
 * result returns, so a test that lists the folder sees only its own files and the program's.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cli_hostile {

program_result run_program(const std::vector<std::string>& args, const std::string& folder,
                           const std::function<bool(int pid)>& while_running) {
    const std::string out_path = folder + "/.stdout", err_path = folder + "/.stderr";
    std::vector<std::string> all = {RAYFOLD_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must not change from here until execv.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Opened before chdir, so that a relative `folder` still means the caller's directory.
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit skips the exit handlers and stream buffers copied from the test process; 127 marks
        // a program that never started.
        if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    if (while_running) {
        // WNOHANG gives 0 while the child runs. Any other result ends the loop, with the status
        // already stored.
        while (waitpid(pid, &wstatus, WNOHANG) == 0) {
            if (!while_running(pid)) {
                // The callback is done, but the child must still be reaped before its status and
                // streams are read.
                waitpid(pid, &wstatus, 0);
                break;
            }
            usleep(500);
        }
    } else {
        waitpid(pid, &wstatus, 0);
    }
    program_result r;
    r.exited = WIFEXITED(wstatus);
    r.status = r.exited ? WEXITSTATUS(wstatus) : WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return r;
}

std::string fresh_folder(const std::string& name) {
    const char* base = std::getenv("TMPDIR");
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::filesystem::path folder = std::filesystem::path(base ? base : "/tmp") /
                                         ("rayfold-cli-hostile-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

}  // namespace cli_hostile
