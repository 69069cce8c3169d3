/*
 * Shows how far a slab run has come and how long it has taken. The constructor starts the clock
 * and settles once whether the stream is a terminal; done() picks its form of output by that, and
 * finish() wipes the bar. With a null stream they print nothing.
 */
#include "slab_progress.h"

#include <unistd.h>

#include <string>

namespace rayfold::cli {

slab_progress::slab_progress(std::string label, int64_t slabs, std::FILE* out)
    : label_(std::move(label)), slabs_(slabs), out_(out), terminal_(out && isatty(fileno(out)) == 1),
      start_(std::chrono::steady_clock::now()) {
    if (!out_) return;
    if (!terminal_) std::fprintf(out_, "%s: %lld slabs\n", label_.c_str(), static_cast<long long>(slabs_));
    std::fflush(out_);
}

double slab_progress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void slab_progress::done(int64_t n) {
    if (!out_) return;
    const double seconds = elapsed();
    // Assumes the remaining slabs take the average time so far: 3 of 12 done in 6 s gives 6 * 9 /
    // 3 = 18 s left.
    const double left = n > 0 ? seconds * double(slabs_ - n) / double(n) : 0;
    if (terminal_) {
        // The first and last calls draw whatever the time: drawn_at_ starts at -1, and n reaches
        // slabs_ at the end.
        if (n < slabs_ && drawn_at_ >= 0 && seconds - drawn_at_ < 0.2) return;
        drawn_at_ = seconds;
        const int width = 30, filled = int(width * n / (slabs_ ? slabs_ : 1));
        std::string bar(size_t(filled), '#');
        bar.resize(size_t(width), '.');
        std::fprintf(out_, "\r\033[K%s [%s] %lld/%lld slabs, %.1f s, about %.0f s left", label_.c_str(), bar.c_str(),
                     static_cast<long long>(n), static_cast<long long>(slabs_), seconds, left);
    } else if (10 * n / (slabs_ ? slabs_ : 1) > tenths_shown_) {
        // With 25 slabs, n = 2 gives 20 / 25 = 0 and stays silent, while n = 3 gives 1 and prints.
        tenths_shown_ = 10 * n / slabs_;
        std::fprintf(out_, "%s: %lld of %lld slabs done, %.1f s\n", label_.c_str(), static_cast<long long>(n),
                     static_cast<long long>(slabs_), seconds);
    }
    std::fflush(out_);
}

void slab_progress::finish() {
    if (!out_) return;
    if (terminal_) std::fprintf(out_, "\r\033[K");
    std::fflush(out_);
}

}  // namespace rayfold::cli
