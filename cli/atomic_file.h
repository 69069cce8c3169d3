// Writing a file so that it is never seen half written: the content goes to
// a temporary file in the same folder, which is renamed over the target
// once complete, and removed if writing fails or SIGINT, SIGTERM or SIGHUP
// arrives meanwhile (the program then ends as that signal ends it). The
// temporary file's name holds our process id, so that one left by a killed
// run is removed by a later run into the same folder.
#pragma once

#include <functional>
#include <string>

namespace rayfold::cli {

// Calls write(temporary_path); on success renames it to `path`, or, when
// `path` is a symbolic link to a regular file, to the file it leads to (the
// link stays). Rethrows what write throws, after removing the temporary file.
void write_atomically(const std::string& path, const std::function<void(const std::string&)>& write);

void write_text_file(const std::string& path, const std::string& text);

// Throws when the folder `path` would be written into does not exist, so a
// long call is not run for a result that cannot be kept.
void require_writable_folder(const std::string& path);

// Removes the temporary files of ours in `path`'s folder whose process no
// longer runs.
void remove_stale_temporaries(const std::string& path);

}  // namespace rayfold::cli
