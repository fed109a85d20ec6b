#pragma once
// Timed sequences: a step written as a coroutine that waits and resumes on a later frame.
//
//   plat::Sequence A() {
//       co_await plat::waitSeconds(1.5);
//       ...
//   }
//   world().startSequence(*this, A());
#include <coroutine>
#include <exception>
#include <utility>

namespace plat {

class Sequence {
public:
    struct promise_type {
        double wait = 0;
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs to the next wait (or the end); answers the seconds it wants to wait.
    double resume() {
        h_.promise().wait = 0;
        h_.resume();
        return h_.promise().wait;
    }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().wait = seconds; }
    void await_resume() const noexcept {}
};

// Waits that many seconds of scene time; 0 resumes on the next frame.
inline WaitSeconds waitSeconds(double s) { return WaitSeconds{s}; }

}  // namespace plat
