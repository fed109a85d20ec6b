#pragma once
// Work that other threads (downloads, the ad networks' callbacks) hand to the main thread.
// Any thread may post; the world runs what is waiting at one point of its frame, right after
// the pointer events and before any Start or Update, so a task sees the same world a step or
// a button does. A task belongs to the scene that was playing when its work was asked for: once
// another scene has been loaded it is dropped unrun. Work of an object that outlives scene
// loads (a keeper) is posted as lasting and always runs.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace plat {

class MainQueue {
public:
    using Task = std::function<void()>;

    // Which scene a task is for. Take it on the main thread when the work is asked for.
    struct Scope {
        uint64_t scene = 0;  // 0: lasting
        bool operator==(const Scope&) const = default;
    };
    static constexpr Scope kLasting{0};

    // The scene playing now.
    Scope scene() const { return Scope{scene_.load(std::memory_order_acquire)}; }

    // Any thread. The task runs on the main thread in the next frame's turn of the queue (a
    // task posted while the queue runs waits for the following frame).
    void post(Scope scope, Task task);

    // Main thread, by the world: a new scene begins; what was posted for the old one is dropped.
    void beginScene();
    // Main thread, by the world: runs the waiting tasks of the scene playing and the lasting
    // ones, in the order they were posted; answers how many ran.
    size_t run();

    size_t waiting() const;

private:
    struct Posted {
        Scope scope;
        Task task;
    };
    mutable std::mutex mutex_;
    std::vector<Posted> waiting_;
    std::vector<Posted> running_;  // kept between frames: its room is reused, nothing allocates
    std::atomic<uint64_t> scene_{1};
};

}  // namespace plat
