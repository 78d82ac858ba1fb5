// Timed routines and delayed calls: how a routine waits, where its frame comes from, and the frame's pass
// that resumes the routines and runs the calls that are due.
#include "engine/log.h"
#include "engine/runtime.h"

#include <algorithm>

namespace engine {
namespace {
constexpr double kWaitTolerance = 1e-6; // seconds

#if defined(__SANITIZE_ADDRESS__)
#define UNDERTOW_POOL_ROUTINE_FRAMES 0 // the address sanitizer should see every frame freed
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDERTOW_POOL_ROUTINE_FRAMES 0
#endif
#endif
#ifndef UNDERTOW_POOL_ROUTINE_FRAMES
#define UNDERTOW_POOL_ROUTINE_FRAMES 1
#endif

#if UNDERTOW_POOL_ROUTINE_FRAMES
// Frames of ended routines by size. A size belongs to one or a few coroutine functions, and only as
// many frames of a size are kept as once ran at the same time.
struct FramePool {
    struct Size {
        std::size_t bytes = 0;
        std::vector<void*> free;
    };
    std::vector<Size> sizes;

    Size* find(std::size_t bytes) {
        for (Size& s : sizes)
            if (s.bytes == bytes) return &s;
        return nullptr;
    }
};
// Never destroyed: a routine may end while statics are torn down.
FramePool& framePool() {
    static FramePool* pool = new FramePool;
    return *pool;
}
#endif
} // namespace

// ---- routine waits ---------------------------------------------------------------------------------------

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    Runtime& rt = Runtime::current();
    kind = WaitKind::Scaled;
    until = rt.clock().scaledTime() + static_cast<double>(w.seconds);
    frame = rt.frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    Runtime& rt = Runtime::current();
    kind = WaitKind::Real;
    until = rt.clock().realTime() + static_cast<double>(w.seconds);
    frame = rt.frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    kind = WaitKind::Frame;
    frame = Runtime::current().frameCount();
    return {};
}

void* Routine::promise_type::operator new(std::size_t size) {
#if UNDERTOW_POOL_ROUTINE_FRAMES
    if (FramePool::Size* s = framePool().find(size); s != nullptr && !s->free.empty()) {
        void* frame = s->free.back();
        s->free.pop_back();
        return frame;
    }
#endif
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, [[maybe_unused]] std::size_t size) noexcept {
#if UNDERTOW_POOL_ROUTINE_FRAMES
    try {
        FramePool& pool = framePool();
        FramePool::Size* s = pool.find(size);
        if (s == nullptr) s = &pool.sizes.emplace_back(FramePool::Size{size, {}});
        s->free.push_back(frame);
        return;
    } catch (...) {
        // No room to keep it: give it back.
    }
#endif
    // Unsized: clang 14 declares the sized form only with -fsized-deallocation.
    ::operator delete(frame);
}

// ---- routines and delayed calls ---------------------------------------------------------------------------

void Runtime::invoke(Component& component, std::string_view operation, float delaySeconds) {
    const auto* op = component.type() ? component.type()->findOperation(operation) : nullptr;
    if (op == nullptr) {
#ifndef NDEBUG
        logOnce("delayed call of a missing operation \"" + std::string(operation) + "\"");
#endif
        return;
    }
    delayed_.push_back({&component, op,
                        clock_.scaledTime() + static_cast<double>(std::max(delaySeconds, 0.0f)),
                        delayedOrder_++});
}

void Runtime::routineReturned(std::coroutine_handle<Routine::promise_type> handle) {
    // Routines started or ended while it ran may have moved the entry (the vector grew or shrank): find it
    // again by its handle.
    for (RoutineEntry& e : routines_) {
        if (e.handle == handle) {
            e.running = false;
            if (handle.done()) e.killed = true;
            return;
        }
    }
}

void Runtime::startRoutine(Component& owner, std::string_view name, Routine routine) {
    auto handle = routine.release();
    if (!handle) return;
    if (owner.destroyed_ || !owner.object().activeInHierarchy()) {
        // An inactive object cannot run routines; the routine never starts.
        // Routines of hidden objects are skipped in normal play (the air bar's fade when the run is left).
        logVerbose("routine \"" + std::string(name) + "\" not started: \"" + owner.object().path() +
                       "\" is inactive",
                   true);
        handle.destroy();
        return;
    }
    routines_.push_back({&owner, handle, false, true});
    handle.resume();
    routineReturned(handle);
    purgeRoutines();
}

void Runtime::killRoutinesOf(const SceneObject& object) {
    // Only marks: the pass that runs routines may be iterating, and a running routine ends at its next wait.
    for (RoutineEntry& r : routines_) {
        if (!r.killed && &r.owner->object() == &object) r.killed = true;
    }
}

void Runtime::purgeRoutines() {
    // Never while the routine pass iterates or a routine is suspended inside resume().
    if (inRoutinePass_) return;
    std::erase_if(routines_, [](RoutineEntry& r) {
        if (!r.killed || r.running) return false;
        r.handle.destroy();
        return true;
    });
}

void Runtime::runRoutines() {
    inRoutinePass_ = true;
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (r.killed || r.running) continue;
        auto& p = r.handle.promise();
        bool due = false;
        switch (p.kind) {
        case Routine::WaitKind::Frame:
            due = frame_ > p.frame;
            break;
        // The tolerance absorbs the float seconds of a wait against sums of frame times.
        case Routine::WaitKind::Scaled:
            due = frame_ > p.frame && clock_.scaledTime() >= p.until - kWaitTolerance;
            break;
        case Routine::WaitKind::Real:
            due = frame_ > p.frame && clock_.realTime() >= p.until - kWaitTolerance;
            break;
        case Routine::WaitKind::None:
            due = true;
            break;
        }
        if (!due) continue;
        r.running = true;
        auto handle = r.handle;
        handle.resume();
        routineReturned(handle);
    }
    inRoutinePass_ = false;
    purgeRoutines();
}

void Runtime::runDelayedCalls() {
    const std::size_t count = delayed_.size();
    const double now = clock_.scaledTime();
    std::size_t ran = 0;
    for (std::size_t i = 0; i < count && i < delayed_.size(); ++i) {
        DelayedCall call = delayed_[i];
        if (call.target == nullptr || call.due > now + kWaitTolerance) continue;
        delayed_[i].target = nullptr;
        ++ran;
        if (!call.target->destroyed()) (*call.operation)(*call.target);
    }
    if (ran > 0) std::erase_if(delayed_, [](const DelayedCall& d) { return d.target == nullptr; });
}

} // namespace engine
