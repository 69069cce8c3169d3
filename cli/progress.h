// Shows a module call while it runs: the module's own text as it prints
// it, and how far the passes are (the host's count of slices done of the
// slices to do). On a terminal a bar follows the text on its last line and
// is redrawn in place (from half a second on, so short calls leave nothing
// behind); elsewhere the text is written as it comes, with a line at the
// start and at the end. Quiet: nothing at all.
#pragma once

#include "embedded_host.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace rayfold::cli {

class progress_display {
public:
    progress_display(std::string label, bool quiet, std::FILE* out = stdout);
    ~progress_display();
    progress_display(const progress_display&) = delete;
    progress_display& operator=(const progress_display&) = delete;

    // A text the module printed.
    void text(const std::string& text);

    // Counts steps of the call's own (a solver's iterations) on the bar in
    // place of the passes' slices: `done` of `total` `unit`s.
    void count_steps(const std::string& unit, long long total);
    void step_done(long long done);

    // Stops the display, clears the bar, ends an unfinished line of the
    // module's text and returns the seconds elapsed.
    double finish();

private:
    void run();
    double elapsed() const;
    void clear_bar();
    void draw_bar(const embedded::pass_progress& p);
    std::string step_bar() const;

    std::string label_;
    bool quiet_;
    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    bool stop_ = false;
    double finished_at_ = -1;
    std::string open_line_;  // the module's text since its last newline
    std::string step_unit_;
    long long steps_done_ = 0, steps_total_ = 0;  // no step bar while 0
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace rayfold::cli
