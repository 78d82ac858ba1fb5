#include "engine/runtime.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include "engine/event.h"
#include "engine/late_files.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace engine {
namespace {
Runtime* g_current = nullptr;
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

// ---- runtime ---------------------------------------------------------------------------------------------

Runtime::Runtime(RuntimeConfig config)
    : config_(std::move(config)), random_(config_.seed), store_(config_.dataDir), assets_(config_.assetsDir),
      audio_(std::make_unique<NullAudioDevice>()) {
    previous_ = g_current;
    g_current = this;
    routines_.reserve(64);
    delayed_.reserve(64);
    pendingStarts_.reserve(256);
}

Runtime::~Runtime() {
    // The systems stay until every component is gone, so that each forgets what it held of them.
    for (auto& root : roots_) markDestroyed(*root);
    for (auto& root : roots_) finishDestroy(*root);
    for (RoutineEntry& r : routines_) {
        if (r.handle) r.handle.destroy();
    }
    routines_.clear();
    roots_.clear();
    systems_.clear();
    if (g_current == this) g_current = previous_;
}

Runtime& Runtime::current() {
    assert(g_current != nullptr && "no runtime");
    return *g_current;
}

bool Runtime::exists() { return g_current != nullptr; }

void Runtime::setAudioDevice(std::unique_ptr<AudioDevice> device) {
    audio_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

void Runtime::addSystem(System* system) { systems_.push_back(system); }

void Runtime::removeSystem(System* system) { std::erase(systems_, system); }

System& Runtime::adoptSystem(std::unique_ptr<System> system) {
    System& ref = *system;
    systems_.push_back(&ref);
    ownedSystems_.push_back(std::move(system));
    return ref;
}

// ---- scene -----------------------------------------------------------------------------------------------

void Runtime::attach(SceneObject& object) {
    object.runtime_ = this;
    for (const auto& c : object.children_) attach(*c);
}

SceneObject& Runtime::addRoot(std::unique_ptr<SceneObject> root) {
    SceneObject& ref = *root;
    roots_.push_back(std::move(root));
    attach(ref);
    if (ref.activeInHierarchy()) activate(ref);
    return ref;
}

SceneObject& Runtime::createRoot(std::string name) { return addRoot(std::make_unique<SceneObject>(std::move(name))); }

void Runtime::enterScene(LoadedScene scene) {
    // The old scene goes at once: this runs between frames.
    std::vector<std::unique_ptr<SceneObject>> keep;
    for (auto& root : roots_) {
        if (root->persistent()) {
            keep.push_back(std::move(root));
        } else {
            if (root->activeInHierarchy()) deactivate(*root);
            markDestroyed(*root);
            finishDestroy(*root);
            purgeRoutines();
        }
    }
    roots_ = std::move(keep);
    sceneName_ = scene.name;
    const std::size_t first = roots_.size();
    for (auto& r : scene.roots) roots_.push_back(std::move(r));
    for (std::size_t i = first; i < roots_.size(); ++i) attach(*roots_[i]);
    for (std::size_t i = first; i < roots_.size(); ++i) hideByRun(*roots_[i]);
    for (std::size_t i = first; i < roots_.size(); ++i) {
        if (roots_[i]->activeInHierarchy()) activate(*roots_[i]);
    }
}

std::shared_ptr<const SceneLoad> Runtime::loadSceneAsync(std::string name) {
    sceneLoad_ = std::make_shared<SceneLoad>();
    sceneLoad_->name_ = std::move(name);
    return sceneLoad_;
}

void Runtime::advanceSceneLoad() {
    if (!sceneLoad_ || sceneLoad_->done_ || loadFault_) return;
    SceneLoad& load = *sceneLoad_;
    if (load.stage_ == 0) {
        // Reading and building take one frame, or as many as the work budget needs; entering it the
        // next, so the bar can show the progress.
        if (assets_.filesOnTheirWay()) return;
        if (!load.reader_) load.reader_ = std::make_unique<SceneFileLoad>(assets_.scenePath(load.name_), types(), &assets_);
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(workBudget_);
        const bool read = load.reader_->step(
            [&] { return workBudget_ <= 0.0 || std::chrono::steady_clock::now() < until; });
        load.progress_ = 0.9f * load.reader_->progress();
        if (!read) return;
        load.result_ = load.reader_->take();
        load.reader_.reset();
        load.stage_ = 1;
        load.progress_ = 0.9f;
        if (load.result_->error) {
            load.error_ = load.result_->error;
            logLine(load.error_->message());
            loadFault_ = load.error_;
            requestQuit();
        }
        return;
    }
    if (load.error_) return;
    load.stage_ = 2;
    load.progress_ = 1.0f;
    load.done_ = true;
    LoadedScene scene = std::move(*load.result_->scene);
    load.result_.reset();
    enterScene(std::move(scene));
}

void Runtime::takeLateFailures() {
    // A file the game waits for that will never come is the same fault as a file that is missing.
    while (auto failure = lateFiles().takeFailure()) {
        if (loadFault_) continue;
        loadFault_ = SceneError{failure->file.string(), "", "could not be downloaded (" + failure->reason + ")"};
        logLine(loadFault_->message());
        requestQuit();
    }
}

void Runtime::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        fn(o);
        for (const auto& c : o.children()) walk(*c);
    };
    for (const auto& r : roots_) walk(*r);
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    std::function<SceneObject*(SceneObject&)> walk = [&](SceneObject& o) -> SceneObject* {
        if (!o.activeSelf() || o.destroyed()) return nullptr;
        if (o.compareTag(tag)) return &o;
        for (const auto& c : o.children()) {
            if (SceneObject* f = walk(*c)) return f;
        }
        return nullptr;
    };
    for (const auto& r : roots_) {
        if (SceneObject* f = walk(*r)) return f;
    }
    return nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------------------

void Runtime::onSubtreeActivated(SceneObject& object) {
    if (object.runtime_ != this) attach(object);
    if (object.activeInHierarchy()) activate(object);
}

void Runtime::onSubtreeDeactivated(SceneObject& object) { deactivate(object); }

void Runtime::activate(SceneObject& object) {
    // Parent before children; per component, creation then enabling.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy()) return;
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (!c.created_) {
            c.created_ = true;
            c.onCreate();
            if (c.destroyed_ || !object.activeInHierarchy()) continue;
        }
        if (c.enabled_) enableComponent(c);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        if (!object.activeInHierarchy()) return;
        SceneObject& child = *object.children_[i];
        if (child.active_ && !child.destroyed_) activate(child);
    }
}

void Runtime::deactivate(SceneObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!c.destroyed_) disableComponent(c);
    }
    killRoutinesOf(object);
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& child = *object.children_[i];
        if (child.active_) deactivate(child);
    }
}

void Runtime::componentEnabledChanged(Component& c) {
    if (c.destroyed_ || !c.object().activeInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
        if (c.destroyed_ || !c.object().activeInHierarchy()) return;
    }
    if (c.enabled_) enableComponent(c);
    else disableComponent(c);
}

void Runtime::enableComponent(Component& c) {
    if (c.enabledNotified_) return;
    c.enabledNotified_ = true;
    c.onEnable();
    if (!c.started_ && !c.startQueued_ && !c.destroyed_) {
        c.startQueued_ = true;
        pendingStarts_.push_back(&c);
    }
}

void Runtime::disableComponent(Component& c) {
    if (!c.enabledNotified_) return;
    c.enabledNotified_ = false;
    c.onDisable();
}

void Runtime::callStart(Component& c) {
    c.started_ = true;
    c.onFirstFrame();
}

void Runtime::runPendingStarts() {
    // Components enabled by a first-frame call join the same pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (c->enabledNotified_) callStart(*c);
    }
    pendingStarts_.clear();
}

void Runtime::forEachActiveComponent(SceneObject& object, void (*fn)(Component&)) {
    if (!object.active_ || object.destroyed_) return;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!c.enabledNotified_ || c.destroyed_) continue;
        if (!c.started_) callStart(c);
        if (!c.enabledNotified_ || c.destroyed_) continue;
        fn(c);
        if (!object.active_) return;
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        forEachActiveComponent(*object.children_[i], fn);
        if (!object.active_) return;
    }
}

// ---- actions ---------------------------------------------------------------------------------------------

void Runtime::markDestroyed(SceneObject& object) {
    object.destroyed_ = true;
    for (auto& c : object.components_) {
        if (!c->destroyed_) {
            c->destroyed_ = true;
            EventRegistry::dropTarget(c.get());
        }
    }
    for (auto& child : object.children_) markDestroyed(*child);
}

void Runtime::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    markDestroyed(object);
    destroyQueue_.push_back(&object);
}

void Runtime::finishDestroy(SceneObject& object) {
    for (auto& child : object.children_) finishDestroy(*child);
    killRoutinesOf(object);
    for (auto& c : object.components_) {
        c->onDestroy();
        for (System* s : systems_) s->forget(*c);
        std::erase_if(delayed_, [&](const DelayedCall& d) { return d.target == c.get(); });
        std::erase(pendingStarts_, c.get());
    }
}

void Runtime::sendMessage(SceneObject& object, std::string_view operation) {
    if (!object.activeInHierarchy()) return;
    bool any = false;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        any = object.components_[i]->callOperation(operation) || any;
    }
#ifndef NDEBUG
    if (!any) logOnce("no component of \"" + object.path() + "\" has an operation named \"" + std::string(operation) + "\"");
#else
    (void)any;
#endif
}

void Runtime::sendContact(SceneObject& object, ContactKind kind, const Contact& contact) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy()) return;
        Component& c = *object.components_[i];
        if (!c.enabledNotified_ || c.destroyed_) continue;
        if (!c.started_) callStart(c);
        if (!c.enabledNotified_ || c.destroyed_) continue;
        switch (kind) {
        case ContactKind::TriggerBegin: c.onTriggerBegin(contact); break;
        case ContactKind::CollisionBegin: c.onCollisionBegin(contact); break;
        case ContactKind::CollisionEnd: c.onCollisionEnd(contact); break;
        }
    }
}

void Runtime::invoke(Component& component, std::string_view operation, float delaySeconds) {
    const auto* op = component.type() ? component.type()->findOperation(operation) : nullptr;
    if (op == nullptr) {
#ifndef NDEBUG
        logOnce("delayed call of a missing operation \"" + std::string(operation) + "\"");
#endif
        return;
    }
    delayed_.push_back({&component, op, clock_.scaledTime() + static_cast<double>(std::max(delaySeconds, 0.0f)),
                        delayedOrder_++});
}

void Runtime::startRoutine(Component& owner, std::string_view name, Routine routine) {
    auto handle = routine.release();
    if (!handle) return;
    if (owner.destroyed_ || !owner.object().activeInHierarchy()) {
        // An inactive object cannot run routines; the routine never starts.
        // Routines of hidden objects are skipped in normal play (the air bar's fade when the run is left).
        logVerbose("routine \"" + std::string(name) + "\" not started: \"" + owner.object().path() + "\" is inactive",
                   true);
        handle.destroy();
        return;
    }
    routines_.push_back({&owner, handle, false, true});
    handle.resume();
    // Routines started or ended meanwhile may have moved the entry; find it again by its handle.
    for (RoutineEntry& e : routines_) {
        if (e.handle == handle) {
            e.running = false;
            if (handle.done()) e.killed = true;
            break;
        }
    }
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
        case Routine::WaitKind::Frame: due = frame_ > p.frame; break;
        // The tolerance absorbs the float seconds of a wait against sums of frame times.
        case Routine::WaitKind::Scaled: due = frame_ > p.frame && clock_.scaledTime() >= p.until - kWaitTolerance; break;
        case Routine::WaitKind::Real: due = frame_ > p.frame && clock_.realTime() >= p.until - kWaitTolerance; break;
        case Routine::WaitKind::None: due = true; break;
        }
        if (!due) continue;
        r.running = true;
        auto handle = r.handle;
        handle.resume();
        // The vector may have grown while the routine ran; find the entry again by its handle.
        for (RoutineEntry& e : routines_) {
            if (e.handle == handle) {
                e.running = false;
                if (handle.done()) e.killed = true;
                break;
            }
        }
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

// ---- the frame -------------------------------------------------------------------------------------------

void Runtime::runFixedSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
        ++steps_;
        clock_.enterFixedStep();
        runPendingStarts();
        for (std::size_t r = 0; r < roots_.size(); ++r) {
            forEachActiveComponent(*roots_[r], [](Component& c) { c.onFixedStep(); });
        }
        for (System* s : systems_) s->physicsStep(*this);
        for (System* s : systems_) s->fixedStepEnd(*this);
        input_.fixedStepDone();
        clock_.leaveFixedStep();
    }
}

void Runtime::frame(double realSeconds) {
    if (resumed_) {
        // The first frame after the application comes back covers at most one fixed step: the time spent
        // in the background is neither played as catch-up steps nor counted by real-time waits.
        realSeconds = std::min(realSeconds, static_cast<double>(clock_.fixedDeltaTime()));
        resumed_ = false;
    }
    const int steps = clock_.beginFrame(realSeconds);
    runFixedSteps(steps);
    for (System* s : systems_) s->input(*this);
    runPendingStarts();
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        forEachActiveComponent(*roots_[r], [](Component& c) { c.onFrame(); });
    }
    runRoutines();
    runDelayedCalls();
    for (System* s : systems_) s->draw(*this);
    endFrame();
}

void Runtime::endFrame() {
    for (System* s : systems_) s->endFrame(*this);
    // Sound plays in real time: a paused game (time scale 0) does not hold it.
    audio_->update(clock_.unscaledDeltaTime());
    if (!destroyQueue_.empty()) {
        std::vector<SceneObject*> queue;
        queue.swap(destroyQueue_);
        for (SceneObject* o : queue) {
            finishDestroy(*o);
            purgeRoutines();
            SceneObject* parent = o->parent_;
            auto& list = parent ? parent->children_ : roots_;
            std::erase_if(list, [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
        }
    }
    input_.endFrame();
    store_.flush();
    takeLateFailures();
    advanceSceneLoad();
    ++frame_;
}

void Runtime::hideByRun(SceneObject& object) {
    // Not yet activated: clearing the flag is enough, nothing was created.
    if ((object.devOnly_ && !config_.dev) || (object.quitsOnly_ && !config_.canQuit)) object.active_ = false;
    for (auto& c : object.children_) hideByRun(*c);
}

void Runtime::applicationPause(bool paused) {
    appPaused_ = paused;
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        forEachActiveComponent(*roots_[r], paused ? [](Component& c) { c.onAppPause(true); }
                                                  : [](Component& c) { c.onAppPause(false); });
    }
    if (!paused) {
        clock_.discardBacklog();
        resumed_ = true;
    }
    store_.flush();
}

} // namespace engine
