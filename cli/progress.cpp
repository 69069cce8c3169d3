#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace rayfold::cli {
namespace {

const double bar_delay = 0.5;     // seconds before a bar appears
const double line_period = 10.0;  // seconds between plain lines
const int bar_width = 30;

std::string seconds_text(double s) {
    char text[32];
    if (s < 60) std::snprintf(text, sizeof text, "%.1f s", s);
    else std::snprintf(text, sizeof text, "%dm%02ds", int(s) / 60, int(s) % 60);
    return text;
}

}  // namespace

progress_display::progress_display(std::string label, double estimate_seconds, std::FILE* out)
    : label_(std::move(label)), estimate_(estimate_seconds), out_(out), terminal_(isatty(fileno(out)) == 1),
      start_(std::chrono::steady_clock::now()) {
    if (!terminal_) {
        std::fprintf(out_, "%s: running%s\n", label_.c_str(),
                     estimate_ > 0 ? (", about " + seconds_text(estimate_) + " expected").c_str() : "");
        std::fflush(out_);
    }
    thread_ = std::thread([this] { run(); });
}

progress_display::~progress_display() { finish(); }

double progress_display::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string progress_display::status_text(double seconds) const {
    std::string text = "elapsed " + seconds_text(seconds);
    if (estimate_ <= 0) return text;
    if (seconds < estimate_) return text + ", about " + seconds_text(estimate_ - seconds) + " left (estimate)";
    return text + ", taking longer than the estimate of " + seconds_text(estimate_);
}

void progress_display::draw_bar(double seconds) {
    std::string bar(bar_width, '.');
    if (estimate_ > 0) {
        const int filled = std::min(bar_width - 1, int(bar_width * seconds / estimate_));
        std::fill(bar.begin(), bar.begin() + filled, '#');
    } else {
        bar[size_t(int(seconds * 4) % bar_width)] = '#';  // only shows that it is alive
    }
    std::fprintf(out_, "\r\033[K%s [%s] %s", label_.c_str(), bar.c_str(), status_text(seconds).c_str());
    std::fflush(out_);
    drawn_ = true;
}

void progress_display::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    double next_line = line_period;
    while (!stop_) {
        wake_.wait_for(lock, std::chrono::milliseconds(terminal_ ? 200 : 500));
        if (stop_) break;
        const double seconds = elapsed();
        if (terminal_ && seconds >= bar_delay) draw_bar(seconds);
        if (!terminal_ && seconds >= next_line) {
            std::fprintf(out_, "%s: %s\n", label_.c_str(), status_text(seconds).c_str());
            std::fflush(out_);
            next_line += line_period;
        }
    }
}

double progress_display::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_at_ >= 0) return finished_at_;
        stop_ = true;
        finished_at_ = elapsed();
    }
    wake_.notify_all();
    thread_.join();
    if (drawn_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s: finished in %s\n", label_.c_str(), seconds_text(finished_at_).c_str());
    std::fflush(out_);
    return finished_at_;
}

}  // namespace rayfold::cli
