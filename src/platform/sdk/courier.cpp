#include "platform/sdk/courier.h"

#include <system_error>
#include <utility>

namespace plat {

Courier::Courier(bool settle) : settle_(settle) {
    try {
        thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        // No thread to be had (a page without shared memory): the jobs run in advance(), on the
        // main thread, when they fall due.
        inline_ = true;
    }
}

Courier::~Courier() { stop(); }

void Courier::after(double seconds, Job job) {
    if (!job) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.emplace(std::make_pair(now_ + (seconds > 0 ? seconds : 0), asked_++), std::move(job));
    }
    wake_.notify_one();
}

void Courier::advance(double dt) {
    std::unique_lock lock(mutex_);
    now_ += dt;
    if (inline_) {
        // Jobs may ask for more jobs due now: they run too, before the frame goes on.
        while (!stopping_ && !jobs_.empty() && jobs_.begin()->first.first <= now_) {
            auto first = jobs_.begin();
            Job job = std::move(first->second);
            jobs_.erase(first);
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
        return;
    }
    // Most frames nothing falls due: the worker sleeps on, and the frame costs one lock.
    const bool due = !jobs_.empty() && jobs_.begin()->first.first <= now_;
    if (due) wake_.notify_one();
    if (!settle_) return;
    // Jobs may ask for more jobs due now; the worker runs them all before the frame goes on.
    settled_.wait(lock, [this] { return stopping_ || (!busy_ && (jobs_.empty() || jobs_.begin()->first.first > now_)); });
}

void Courier::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    settled_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    std::lock_guard lock(mutex_);
    jobs_.clear();
}

double Courier::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

size_t Courier::waiting() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void Courier::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || (!jobs_.empty() && jobs_.begin()->first.first <= now_); });
        if (stopping_) break;
        auto first = jobs_.begin();
        Job job = std::move(first->second);
        jobs_.erase(first);
        busy_ = true;
        lock.unlock();
        job();
        job = nullptr;  // what the job held goes on the worker, before the frame is let on
        lock.lock();
        busy_ = false;
        settled_.notify_all();
    }
    busy_ = false;
    settled_.notify_all();
}

}  // namespace plat
