// Shows that a module call is running. The module's own text arrives only
// when the call returns, so this shows what is known meanwhile: the time
// elapsed and, when there is an estimate of the call's length, the time
// left. On a terminal a bar is redrawn in place (from half a second on, so
// short calls leave nothing behind); elsewhere plain lines are printed at
// the start, every ten seconds, and at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace rayfold::cli {

class progress_display {
public:
    // estimate_seconds <= 0: unknown.
    progress_display(std::string label, double estimate_seconds, std::FILE* out = stdout);
    ~progress_display();
    progress_display(const progress_display&) = delete;
    progress_display& operator=(const progress_display&) = delete;

    // Stops the display, clears the bar and returns the seconds elapsed.
    double finish();

private:
    void run();
    double elapsed() const;
    std::string status_text(double seconds) const;
    void draw_bar(double seconds);

    std::string label_;
    double estimate_;
    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    bool stop_ = false;
    double finished_at_ = -1;
    std::chrono::steady_clock::time_point start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace rayfold::cli
