/*
 * Runs jobs one at a time on a long-lived thread. start() stores a job and sets busy_; serve()
 * takes it, runs it and clears busy_, which is what wait() and stop() block on. One mutex guards
 * the shared fields, and one condition variable announces their changes.
 */
#include "call_worker.h"

#include <utility>

namespace python_host {

void call_worker::start(std::function<void()> job) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!thread_ || owner_ != getpid()) {
        thread_ = new std::thread([this] { serve(); });  // a forked child's old one is only a copy: never joined
        owner_ = getpid();
        stopping_ = false;
    }
    job_ = std::move(job);
    busy_ = true;
    changed_.notify_all();
}

void call_worker::wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !busy_; });
}

void call_worker::stop() {
    std::thread* running = nullptr;
    {
        std::unique_lock<std::mutex> guard(lock_);
        if (!thread_ || owner_ != getpid()) return;
        changed_.wait(guard, [this] { return !busy_; });
        stopping_ = true;
        changed_.notify_all();
        running = std::exchange(thread_, nullptr);
    }
    // Joined with the lock released: serve() must retake it to see stopping_ and return.
    running->join();
    delete running;
}

void call_worker::serve() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return busy_ || stopping_; });
        if (!busy_) return;
        std::function<void()> job = std::move(job_);
        guard.unlock();
        // Runs unlocked so that wait() can be entered meanwhile; an exception leaving the job
        // would terminate the process.
        job();
        guard.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

call_worker& the_call_worker() {
    static call_worker* worker = new call_worker;  // never destroyed: a thread may outlive static destructors
    return *worker;
}

}  // namespace python_host
