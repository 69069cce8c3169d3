/*
 * Prints a module's text and, on a terminal, keeps a progress bar behind it from a background
 * thread. The calling thread delivers text and step counts, while the worker wakes at intervals
 * and redraws; one mutex guards the state they share and keeps their output from mixing. The bar
 * is erased before new text is written, and the unfinished last line is remembered so that it can
 * be put back. finish() stops and joins the worker before it writes the closing line.
 */
#include "progress.h"

#include <unistd.h>

#include <algorithm>

namespace rayfold::cli {
namespace {

const double bar_delay = 0.5;  // seconds before a bar appears
const int bar_width = 20;

// Whole minutes and seconds from 60 s on, with the fraction cut off: 75.9 gives "1m15s".
std::string seconds_text(double s) {
    char text[32];
    if (s < 60) std::snprintf(text, sizeof text, "%.1f s", s);
    else std::snprintf(text, sizeof text, "%dm%02ds", int(s) / 60, int(s) % 60);
    return text;
}

}  // namespace

// The thread starts in the body, when every member it uses has been constructed. Quiet displays
// start none, which is why finish() returns before its join for them.
progress_display::progress_display(std::string label, bool quiet, std::FILE* out)
    : label_(std::move(label)), quiet_(quiet), out_(out), terminal_(isatty(fileno(out)) == 1),
      start_(std::chrono::steady_clock::now()) {
    if (quiet_) return;
    if (!terminal_) {
        std::fprintf(out_, "%s: running\n", label_.c_str());
        std::fflush(out_);
    }
    thread_ = std::thread([this] { run(); });
}

progress_display::~progress_display() { finish(); }

double progress_display::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Returns to column one, erases the line and prints the open text again, so the next output
// continues where the module stopped.
void progress_display::clear_bar() {
    if (!drawn_) return;
    std::fprintf(out_, "\r\033[K%s", open_line_.c_str());
    drawn_ = false;
}

// "pass 2 of 3 [#######.............] 1234 of 4096 slices, 3.2 s" after the
// open line of the module's text.
void progress_display::draw_bar(const embedded::pass_progress& p) {
    std::string bar(bar_width, '.');
    // Integer division rounds down, so 2048 of 4096 fills 10 of the 20 cells; min keeps a count
    // beyond the total inside the bar.
    if (p.total > 0) std::fill(bar.begin(), bar.begin() + std::min<long long>(bar_width, bar_width * p.done / p.total), '#');
    char counts[128] = "";
    // Steps take precedence over passes. With neither under way, the line shows just the elapsed
    // time.
    if (steps_total_ > 0)
        std::snprintf(counts, sizeof counts, "%s", step_bar().c_str());
    else if (p.pass > 0)
        std::snprintf(counts, sizeof counts, "pass %d of 3 [%s] %lld of %lld slices, ", p.pass, bar.c_str(), p.done,
                      p.total);
    std::fprintf(out_, "\r\033[K%s%s%s%s", open_line_.c_str(), open_line_.empty() ? "" : "  ", counts,
                 seconds_text(elapsed()).c_str());
    std::fflush(out_);
    drawn_ = true;
}

void progress_display::count_steps(const std::string& unit, long long total) {
    std::lock_guard<std::mutex> lock(mutex_);
    step_unit_ = unit;
    steps_total_ = total;
}

void progress_display::step_done(long long done) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_done_ = done;
}

// "iteration [#####...............] 5 of 20, "
std::string progress_display::step_bar() const {
    std::string bar(bar_width, '.');
    // Divides by steps_total_, so it may be called only when that is above 0, as draw_bar checks.
    std::fill(bar.begin(), bar.begin() + std::min<long long>(bar_width, bar_width * steps_done_ / steps_total_), '#');
    char counts[128];
    std::snprintf(counts, sizeof counts, "%s [%s] %lld of %lld, ", step_unit_.c_str(), bar.c_str(), steps_done_,
                  steps_total_);
    return counts;
}

void progress_display::text(const std::string& text) {
    if (quiet_) return;
    std::lock_guard<std::mutex> lock(mutex_);
    clear_bar();
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    const size_t newline = text.rfind('\n');
    // Keeps what follows the last newline: "ab\ncd" leaves "cd", and a later "ef" makes it "cdef".
    open_line_ = newline == std::string::npos ? open_line_ + text : text.substr(newline + 1);
}

void progress_display::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // The wait releases the mutex, so text() can print between redraws. Waking about every 200
        // ms, the bar first appears at roughly 0.6 s.
        wake_.wait_for(lock, std::chrono::milliseconds(200));
        if (!stop_ && terminal_ && elapsed() >= bar_delay) draw_bar(embedded::current_progress());
    }
}

double progress_display::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A value of 0 or more marks the display as finished, so the destructor's call after an
        // explicit finish() neither joins nor prints again.
        if (finished_at_ >= 0) return finished_at_;
        stop_ = true;
        finished_at_ = elapsed();
    }
    if (quiet_) return finished_at_;
    // The mutex is already released here: the worker must take it again to leave its wait, and
    // joining while holding it would deadlock.
    wake_.notify_all();
    thread_.join();
    clear_bar();
    if (!open_line_.empty()) std::fputc('\n', out_);
    std::fprintf(out_, "%s: finished in %s\n", label_.c_str(), seconds_text(finished_at_).c_str());
    std::fflush(out_);
    return finished_at_;
}

}  // namespace rayfold::cli
