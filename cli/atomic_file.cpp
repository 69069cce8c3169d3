#include "atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace rayfold::cli {
namespace {

namespace fs = std::filesystem;

// Temporary files are named ".rayfold-<pid>-<target name>.<number>".
const std::string temporary_prefix = ".rayfold-";

std::runtime_error system_error(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// The file a write to `path` replaces: the target of a symbolic link.
fs::path written_file(const std::string& path) {
    std::error_code error;
    if (fs::is_symlink(path, error)) return fs::canonical(path);
    return path;
}

// The temporary file being written, for the signal handler; one at a time.
char pending_temporary[4096];
volatile sig_atomic_t pending = 0;

extern "C" void remove_pending_and_end(int signal_number) {
    if (pending) unlink(pending_temporary);
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// While it lives, SIGINT, SIGTERM and SIGHUP remove the temporary file it
// made (if any) and end the program as the signal would have. The handlers
// are in place before the file exists, and the file's name is known to them
// before it is created, so that no moment leaves it behind.
class temporary_file {
public:
    temporary_file() {
        struct sigaction action {};
        action.sa_handler = remove_pending_and_end;
        sigemptyset(&action.sa_mask);
        for (size_t k = 0; k < signal_count; ++k) sigaction(signals[k], &action, &previous_[k]);
    }
    ~temporary_file() {
        for (size_t k = 0; k < signal_count; ++k) sigaction(signals[k], &previous_[k], nullptr);
        pending = 0;
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    // A new empty file beside `target`, readable as an ordinary new file would be.
    std::string create(const fs::path& target) {
        std::random_device random;
        const std::string name = temporary_prefix + std::to_string(getpid()) + "-" + target.filename().string() + ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = (target.parent_path() / (name + std::to_string(random() % 1000000))).string();
            if (path.size() >= sizeof pending_temporary) break;
            std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
            pending = 1;
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                close(fd);
                return path;
            }
            pending = 0;
            if (errno != EEXIST) break;
        }
        throw system_error("cannot create a file beside", target.string());
    }

private:
    static constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
    static constexpr size_t signal_count = sizeof signals / sizeof signals[0];
    struct sigaction previous_[signal_count] {};
};

// The process id in one of our temporary names, or 0.
pid_t owner_of(const std::string& name) {
    if (name.compare(0, temporary_prefix.size(), temporary_prefix) != 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + temporary_prefix.size(), &end, 10);
    return pid > 0 && *end == '-' ? pid_t(pid) : 0;
}

}  // namespace

void write_atomically(const std::string& path, const std::function<void(const std::string&)>& write) {
    const fs::path target = written_file(path);
    temporary_file guard;
    const std::string temporary = guard.create(target);
    try {
        write(temporary);
        if (std::rename(temporary.c_str(), target.c_str()) != 0) throw system_error("cannot write", path);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
}

void write_text_file(const std::string& path, const std::string& text) {
    write_atomically(path, [&](const std::string& temporary) {
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        if (!f) throw system_error("cannot write", path);
        const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (std::fclose(f) != 0 || !ok) throw system_error("cannot write", path);
    });
}

void require_writable_folder(const std::string& path) {
    fs::path folder = written_file(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder) || access(folder.c_str(), W_OK) != 0)
        throw std::runtime_error("cannot write " + path + ": its folder does not exist or is not writable");
}

void remove_stale_temporaries(const std::string& path) {
    fs::path folder = written_file(path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const pid_t owner = owner_of(it->path().filename().string());
        struct stat info;
        if (owner == 0 || owner == getpid() || lstat(it->path().c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != getuid()) continue;
        if (kill(owner, 0) != 0 && errno == ESRCH) unlink(it->path().c_str());
    }
}

}  // namespace rayfold::cli
