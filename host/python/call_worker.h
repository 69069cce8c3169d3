// The one thread that runs the Python binding's module calls. OpenMP keeps
// the team of threads a thread's parallel passes used for that thread's
// next ones: calls on a fresh thread each built a new team every time, and
// gained little from more threads on short calls. Started on first use,
// stopped at the interpreter's exit; a child process made by fork, which
// has no such thread, starts its own.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace python_host {

class call_worker {
public:
    // Hands `job` to the thread, starting the thread where there is none;
    // one job at a time (the caller waits for each before the next).
    void start(std::function<void()> job);
    // Until the job handed last has returned.
    void wait();
    // Ends the thread once it is idle; a later start() makes a new one.
    void stop();

private:
    void serve();

    std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false, stopping_ = false;
    std::thread* thread_ = nullptr;  // left behind, not destroyed, in a forked child
    pid_t owner_ = 0;                // the process the thread runs in
};

call_worker& the_call_worker();

}  // namespace python_host
