/*
 * Drives the scene's objects and components through their life and runs the frame. Adding or
 * activating an object leads through activate() to creation, enabling and a queued first-frame
 * call, which the fixed-step and frame passes carry out before their own calls. The passes share
 * flags on each component, and these are set before the matching callback, so a callback that
 * re-enters the runtime does not trigger it twice. Destruction has two stages: destroy() marks the
 * subtree at once, and endFrame() runs the last callbacks and frees it. Callbacks may add objects
 * or components, so the walks that make them go by index.
 */
#include "engine/runtime.h"

#include "engine/event.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {
Runtime* g_current = nullptr;
} // namespace

// ---- runtime ---------------------------------------------------------------------------------------------

Runtime::Runtime(RuntimeConfig config)
    : config_(std::move(config)), random_(config_.seed), store_(config_.dataDir), assets_(config_.assetsDir),
      audio_(std::make_unique<NullAudioDevice>()) {
    // Runtimes nest: the newest becomes current, and the one before it is kept so that the
    // destructor can bring it back.
    previous_ = g_current;
    g_current = this;
    routines_.reserve(64);
    delayed_.reserve(64);
    pendingStarts_.reserve(256);
}

// Every root is marked before any onDestroy runs, so a callback that calls destroy() on another
// object of the scene returns early instead of queueing it.
Runtime::~Runtime() {
    // The systems stay until every component is gone, so that each forgets what it held of them.
    for (auto& root : roots_)
        markDestroyed(*root);
    for (auto& root : roots_)
        finishDestroy(*root);
    // finishDestroy() only marks routines as killed. Their coroutine frames are destroyed here,
    // while the components that own them still exist.
    for (RoutineEntry& r : routines_) {
        if (r.handle) r.handle.destroy();
    }
    routines_.clear();
    roots_.clear();
    systems_.clear();
    // When a newer runtime is current, it stays so.
    if (g_current == this) g_current = previous_;
}

// The assertion is gone in builds with NDEBUG, so callers that may run without a runtime must ask
// exists() first.
Runtime& Runtime::current() {
    assert(g_current != nullptr && "no runtime");
    return *g_current;
}

bool Runtime::exists() {
    return g_current != nullptr;
}

// A null device selects the silent one, so audio_ is never null and audio() can dereference it
// unchecked.
void Runtime::setAudioDevice(std::unique_ptr<AudioDevice> device) {
    audio_ = device ? std::move(device) : std::make_unique<NullAudioDevice>();
}

// The runtime does not own this system: its owner must remove it before it dies. The order of
// adding is the order in which systems are called in each phase.
void Runtime::addSystem(System* system) {
    systems_.push_back(system);
}

void Runtime::removeSystem(System* system) {
    std::erase(systems_, system);
}

System& Runtime::adoptSystem(std::unique_ptr<System> system) {
    System& ref = *system;
    systems_.push_back(&ref);
    ownedSystems_.push_back(std::move(system));
    return ref;
}

// ---- scene -----------------------------------------------------------------------------------------------

void Runtime::attach(SceneObject& object) {
    object.runtime_ = this;
    for (const auto& c : object.children_)
        attach(*c);
}

// The root joins roots_ and gets its runtime before activation, so creation callbacks can already
// find it.
SceneObject& Runtime::addRoot(std::unique_ptr<SceneObject> root) {
    SceneObject& ref = *root;
    roots_.push_back(std::move(root));
    attach(ref);
    if (ref.activeInHierarchy()) activate(ref);
    return ref;
}

SceneObject& Runtime::createRoot(std::string name) {
    return addRoot(std::make_unique<SceneObject>(std::move(name)));
}

// Visits parents before children, inactive and destroyed objects included. The walk uses
// iterators, so fn must not add or remove objects in the lists being walked.
void Runtime::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        fn(o);
        for (const auto& c : o.children())
            walk(*c);
    };
    for (const auto& r : roots_)
        walk(*r);
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    std::function<SceneObject*(SceneObject&)> walk = [&](SceneObject& o) -> SceneObject* {
        // An inactive object hides its whole subtree. Since the walk comes down from the roots,
        // testing each object's own flag is enough to know that its ancestors are active too.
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
    // A subtree built apart from the scene may not know its runtime yet.
    if (object.runtime_ != this) attach(object);
    if (object.activeInHierarchy()) activate(object);
}

void Runtime::onSubtreeDeactivated(SceneObject& object) {
    deactivate(object);
}

void Runtime::activate(SceneObject& object) {
    // Parent before children; per component, creation then enabling.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        // The callback of an earlier component may have switched the object off. The rest then
        // waits for the next activation, which skips what is already created.
        if (!object.activeInHierarchy()) return;
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (!c.created_) {
            // Creation happens once, even for a disabled component; later activations only enable.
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
    // Routines end with the object's activity, not with the component's: disabling a single
    // component leaves its routines running.
    killRoutinesOf(object);
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& child = *object.children_[i];
        if (child.active_) deactivate(child);
    }
}

void Runtime::componentEnabledChanged(Component& c) {
    // Nothing is lost on an inactive object: activate() reads enabled_ when the object comes on.
    if (c.destroyed_ || !c.object().activeInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.onCreate();
        if (c.destroyed_ || !c.object().activeInHierarchy()) return;
    }
    if (c.enabled_)
        enableComponent(c);
    else
        disableComponent(c);
}

void Runtime::enableComponent(Component& c) {
    // enabledNotified_ records what the component was last told, so onEnable and onDisable
    // strictly alternate however often the flag or the object is switched.
    if (c.enabledNotified_) return;
    c.enabledNotified_ = true;
    c.onEnable();
    // onFirstFrame comes once in a component's life, so enabling it again after that queues
    // nothing.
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
        // A component disabled while it waited is dropped without its call. With this flag
        // cleared, enabling it again puts it back in the queue.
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
        // A component enabled during this pass gets its first-frame call right before its first
        // step. Its entry in pendingStarts_ is then skipped because started_ is set.
        if (!c.started_) callStart(c);
        // The first-frame call may have disabled or destroyed the component.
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
            // Event subscriptions go at once, not at the end of the frame, so a marked component
            // hears no further events.
            EventRegistry::dropTarget(c.get());
        }
    }
    for (auto& child : object.children_)
        markDestroyed(*child);
}

void Runtime::destroy(SceneObject& object) {
    // Marking covers the subtree, so a child destroyed after its parent is not queued again. A
    // child destroyed before its parent stands earlier in the queue and leaves the parent's list
    // first.
    if (object.destroyed_) return;
    markDestroyed(object);
    destroyQueue_.push_back(&object);
}

// Children finish before their parent. This path does not call onDisable, so onDestroy is where a
// component must let go of what it holds.
void Runtime::finishDestroy(SceneObject& object) {
    for (auto& child : object.children_)
        finishDestroy(*child);
    killRoutinesOf(object);
    for (auto& c : object.components_) {
        c->onDestroy();
        for (System* s : systems_)
            s->forget(*c);
        // Delayed calls and pending starts hold raw component pointers, which must be gone before
        // the object is freed.
        std::erase_if(delayed_, [&](const DelayedCall& d) { return d.target == c.get(); });
        std::erase(pendingStarts_, c.get());
    }
}

void Runtime::sendMessage(SceneObject& object, std::string_view operation) {
    if (!object.activeInHierarchy()) return;
    bool any = false;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        // The call stands before the "or", so a component that has the operation does not keep
        // later ones from being called.
        any = object.components_[i]->callOperation(operation) || any;
    }
#ifndef NDEBUG
    if (!any)
        logOnce("no component of \"" + object.path() + "\" has an operation named \"" +
                std::string(operation) + "\"");
#else
    (void)any;
#endif
}

void Runtime::sendContact(SceneObject& object, ContactKind kind, const Contact& contact) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        if (!object.activeInHierarchy()) return;
        Component& c = *object.components_[i];
        if (!c.enabledNotified_ || c.destroyed_) continue;
        // A component enabled during the fixed step may meet a contact before the next pass over
        // pending starts, so its first-frame call is made here.
        if (!c.started_) callStart(c);
        if (!c.enabledNotified_ || c.destroyed_) continue;
        switch (kind) {
        case ContactKind::TriggerBegin:
            c.onTriggerBegin(contact);
            break;
        case ContactKind::CollisionBegin:
            c.onCollisionBegin(contact);
            break;
        case ContactKind::CollisionEnd:
            c.onCollisionEnd(contact);
            break;
        }
    }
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
        // All systems finish their physics step before any gets fixedStepEnd, which can therefore
        // rely on the others' results.
        for (System* s : systems_)
            s->physicsStep(*this);
        for (System* s : systems_)
            s->fixedStepEnd(*this);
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
    for (System* s : systems_)
        s->input(*this);
    // Components enabled by the fixed steps or by input start here together, before the first
    // onFrame, rather than one by one during the walk.
    runPendingStarts();
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        forEachActiveComponent(*roots_[r], [](Component& c) { c.onFrame(); });
    }
    // Routines go before delayed calls, so a call with zero delay made by a routine still runs in
    // this frame.
    runRoutines();
    runDelayedCalls();
    for (System* s : systems_)
        s->draw(*this);
    endFrame();
}

void Runtime::endFrame() {
    for (System* s : systems_)
        s->endFrame(*this);
    // Sound plays in real time: a paused game (time scale 0) does not hold it.
    audio_->update(clock_.unscaledDeltaTime());
    if (!destroyQueue_.empty()) {
        std::vector<SceneObject*> queue;
        // Objects destroyed by an onDestroy callback land in the emptied member queue and wait for
        // the end of the next frame.
        queue.swap(destroyQueue_);
        for (SceneObject* o : queue) {
            finishDestroy(*o);
            // Killed routines are destroyed before their owner is freed, because each entry points
            // to its owner.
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
    // Counted last, so a wait taken in frame 10 stores 10, is not due in that frame's routine pass
    // (10 > 10 fails) and can end in frame 11.
    ++frame_;
}

void Runtime::hideByRun(SceneObject& object) {
    // Not yet activated: clearing the flag is enough, nothing was created.
    if ((object.devOnly_ && !config_.dev) || (object.quitsOnly_ && !config_.canQuit)) object.active_ = false;
    // Children are marked even under a hidden parent, so they stay hidden if the parent is
    // switched on later.
    for (auto& c : object.children_)
        hideByRun(*c);
}

void Runtime::applicationPause(bool paused) {
    appPaused_ = paused;
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        // The walk takes a plain function pointer, so the lambdas cannot capture paused, and each
        // state has its own.
        forEachActiveComponent(
            *roots_[r],
            paused ? [](Component& c) { c.onAppPause(true); } : [](Component& c) { c.onAppPause(false); });
    }
    if (!paused) {
        clock_.discardBacklog();
        resumed_ = true;
    }
    // Flushing after the callbacks also writes the settings they changed, without waiting for a
    // frame to end.
    store_.flush();
}

} // namespace engine
