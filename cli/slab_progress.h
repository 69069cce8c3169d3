// Progress over the slabs of a run: on a terminal a bar redrawn in place,
// elsewhere a line each time another tenth of the slabs is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rayfold::cli {

class slab_progress {
public:
    slab_progress(std::string label, int64_t slabs, std::FILE* out = stdout);  // out null: nothing shown
    void done(int64_t slabs_done);  // slabs written so far
    void finish();                  // clears the bar

private:
    double elapsed() const;

    std::string label_;
    int64_t slabs_;
    std::FILE* out_;
    bool terminal_;
    int64_t tenths_shown_ = 0;
    double drawn_at_ = -1;  // seconds; the bar is redrawn at most five times a second
    std::chrono::steady_clock::time_point start_;
};

}  // namespace rayfold::cli
