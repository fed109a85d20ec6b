#include "platform/core/main_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace plat {

void MainQueue::post(Scope scope, Task task) {
    if (!task) return;
    std::lock_guard lock(mutex_);
    waiting_.push_back({scope, std::move(task)});
}

void MainQueue::beginScene() {
    scene_.fetch_add(1, std::memory_order_acq_rel);
    // Dropped here, on the main thread: whatever the tasks hold goes now, not mid-frame later.
    std::vector<Posted> gone;
    {
        std::lock_guard lock(mutex_);
        const Scope now = scene();
        auto stale = std::stable_partition(waiting_.begin(), waiting_.end(),
                                           [now](const Posted& p) { return p.scope == kLasting || p.scope == now; });
        gone.assign(std::make_move_iterator(stale), std::make_move_iterator(waiting_.end()));
        waiting_.erase(stale, waiting_.end());
    }
}

size_t MainQueue::run() {
    {
        std::lock_guard lock(mutex_);
        if (waiting_.empty()) return 0;
        running_.swap(waiting_);
    }
    const Scope now = scene();
    size_t ran = 0;
    for (Posted& p : running_) {
        // A task that loads a scene ends the scene of the tasks after it only at the end of the
        // frame, so they still run: the scene they were asked for is still the one on screen.
        if (p.scope != kLasting && p.scope != now) continue;
        p.task();
        ++ran;
    }
    running_.clear();
    return ran;
}

size_t MainQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace plat
