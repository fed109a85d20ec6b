#pragma once
// A worker thread that runs small jobs after a delay, on a clock the main thread moves on
// once a frame. Where no thread can be started (a web page), advance() runs them itself. The stand-in ad networks and the analytics file report through it, so their
// answers really come from another thread, as a device's would.
//
// A settling courier (the headless player's) makes advance() wait until every job due by
// then has run: frames of exactly 1/60 s then see the same answers at the same frame on every
// run. A window's courier never makes the frame wait.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace plat {

class Courier {
public:
    using Job = std::function<void()>;

    explicit Courier(bool settle);
    ~Courier();  // stops: what has not run yet is dropped
    Courier(const Courier&) = delete;
    Courier& operator=(const Courier&) = delete;

    // Any thread: `job` runs on the worker once the clock is `seconds` further on.
    void after(double seconds, Job job);
    // Main thread, once a frame: the clock moves on by dt.
    void advance(double dt);
    // Lets the worker go; later jobs are dropped. Joins the thread (never from a job).
    void stop();

    double now() const;
    size_t waiting() const;

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_, settled_;
    std::multimap<std::pair<double, uint64_t>, Job> jobs_;  // by due time, then by order asked
    uint64_t asked_ = 0;
    double now_ = 0;
    bool stopping_ = false;
    bool busy_ = false;  // the worker is running a job
    const bool settle_;
    bool inline_ = false;  // no worker: advance() runs the jobs that are due
    std::thread thread_;
};

}  // namespace plat
