/*
 * Finds clashes between the files of a command by comparing file identities rather than path
 * texts. check_paths takes the identity of each input, then tests each output against the inputs
 * and the outputs before it, and for being replaceable and in a writable folder. Stale temporaries
 * are cleared only once every output has passed.
 */
#include "output_paths.h"

#include "atomic_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace rayfold::cli {
namespace {

namespace fs = std::filesystem;

// What makes two paths the same file: device and inode when it exists,
// else the path with every link and "." or ".." resolved.
struct file_identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved;
    bool operator==(const file_identity& o) const {
        // An existing file never equals a new one. Two names of one existing file, by hard or
        // symbolic link, are equal through device and inode.
        return exists == o.exists && (exists ? device == o.device && inode == o.inode : resolved == o.resolved);
    }
};

file_identity identity_of(const std::string& path) {
    file_identity id;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
    } else {
        std::error_code error;
        const fs::path absolute = fs::absolute(path);
        // Resolves the part of the path that exists and normalizes the rest, so new files given as
        // out/a.mat and out/./a.mat have one identity. If that fails, only the text is normalized.
        id.resolved = fs::weakly_canonical(absolute, error).string();
        if (error) id.resolved = absolute.lexically_normal().string();
    }
    return id;
}

// An output may replace a regular file, directly or through a symbolic link.
void require_replaceable(const named_path& out) {
    struct stat link, target;
    // lstat looks at the link itself and stat at what it leads to, so a link to nothing passes
    // here and fails below.
    if (lstat(out.path.c_str(), &link) != 0) return;  // a new file
    const bool through = S_ISLNK(link.st_mode);
    if (through && stat(out.path.c_str(), &target) != 0)
        throw std::runtime_error(out.option + " " + out.path + " is a symbolic link to nothing; give another path");
    if (!S_ISREG((through ? target : link).st_mode))
        throw std::runtime_error(out.option + " " + out.path + " exists and is not a regular file" +
                                 (through ? " (it is a link to a folder, device or other special file)"
                                          : " (a folder, device or other special file)") +
                                 "; give another path");
}

}  // namespace

void check_paths(const std::vector<named_path>& inputs, const std::vector<named_path>& outputs) {
    std::vector<file_identity> inputs_id;
    for (const named_path& in : inputs) inputs_id.push_back(identity_of(in.path));
    std::vector<file_identity> outputs_id;
    for (const named_path& out : outputs) {
        const file_identity id = identity_of(out.path);
        for (size_t k = 0; k < inputs.size(); ++k)
            if (id == inputs_id[k])
                throw std::runtime_error(out.option + " " + out.path + " is the input file of " + inputs[k].option +
                                         "; writing it would destroy the input");
        // The list holds only earlier outputs, so an output is not compared with itself.
        for (size_t k = 0; k < outputs_id.size(); ++k)
            if (id == outputs_id[k])
                throw std::runtime_error(outputs[k].option + " and " + out.option + " name the same file " +
                                         out.path + "; give each output a file of its own");
        outputs_id.push_back(id);
        require_replaceable(out);
        require_writable_folder(out.path);
    }
    for (const named_path& out : outputs) remove_stale_temporaries(out.path);
}

}  // namespace rayfold::cli
