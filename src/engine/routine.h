// Timed routines: C++20 coroutines owned by a component. A routine runs at once up to its first wait;
// the runtime resumes it when the wait is over and ends it when its object leaves the hierarchy's active
// part or is destroyed. Write routines as member or free functions taking parameters by value: a
// capturing lambda called as a temporary would leave the coroutine with dangling captures.
#pragma once

#include "engine/coroutine.h"

#include <cstddef>
#include <exception>
#include <utility>

namespace engine {

// Waits that many seconds of scaled time (frozen while the time scale is 0).
struct WaitSeconds {
    float seconds;
};
// Waits that many seconds of real time (goes on while the time scale is 0).
struct WaitRealSeconds {
    float seconds;
};
// Waits until the next frame.
struct NextFrame {};

class Routine {
public:
    enum class WaitKind { None, Scaled, Real, Frame };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0.0;           // scaled or real time at which the wait ends
        unsigned long long frame = 0; // the frame the wait was taken in, for NextFrame

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(NextFrame);

        // A routine's frame comes from the frames of ended routines of the same size, so starting a
        // routine in play allocates nothing once one of its kind has run. Main thread only, as all
        // routines are.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    std::coroutine_handle<promise_type> release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

} // namespace engine
