// Writing a file so that it is never seen half written: the content goes to
// a temporary file in the same folder, which is renamed over the target
// once complete, and removed if writing fails.
#pragma once

#include <functional>
#include <string>

namespace rayfold::cli {

// Calls write(temporary_path); on success renames it to `path`. Rethrows
// what write throws, after removing the temporary file.
void write_atomically(const std::string& path, const std::function<void(const std::string&)>& write);

void write_text_file(const std::string& path, const std::string& text);

// Throws when the folder `path` would be written into does not exist, so a
// long call is not run for a result that cannot be kept.
void require_writable_folder(const std::string& path);

}  // namespace rayfold::cli
