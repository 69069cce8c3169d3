#include "atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace rayfold::cli {
namespace {

std::runtime_error system_error(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A new empty file beside `path`, readable as an ordinary new file would be.
std::string make_temporary(const std::string& path) {
    const std::filesystem::path target(path);
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw system_error("cannot create a file beside", path);
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    return name.data();
}

}  // namespace

void write_atomically(const std::string& path, const std::function<void(const std::string&)>& write) {
    const std::string temporary = make_temporary(path);
    try {
        write(temporary);
        if (std::rename(temporary.c_str(), path.c_str()) != 0) throw system_error("cannot write", path);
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
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder) || access(folder.c_str(), W_OK) != 0)
        throw std::runtime_error("cannot write " + path + ": its folder does not exist or is not writable");
}

}  // namespace rayfold::cli
