// The runtime: owns the scene, the clocks, the random source, the settings store and the input, and runs
// the frame loop. One frame:
//   1. the clock advances (real time measured by the caller; virtual in headless runs);
//   2. fixed steps while the accumulator holds one: first-frame calls due, every component's fixed step,
//      then each system's physics step (which delivers the contact reports after the step);
//   3. each system's input pass (clicks), first-frame calls due, every component's frame step;
//   4. timed routines and delayed calls that are due;
//   5. each system's draw;
//   6. end of frame: destroys, the settings store's write-through, a requested scene change.
#pragma once

#include "engine/assets.h"
#include "engine/audio/device.h"
#include "engine/clock.h"
#include "engine/coroutine.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene_file.h"
#include "engine/scene_object.h"
#include "engine/settings_store.h"
#include "engine/type_registry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Runtime;

// An engine subsystem that takes part in the frame (physics, UI input, audio, drawing).
class System {
public:
    virtual ~System() = default;
    virtual void physicsStep(Runtime&) {}
    // After every system's physics step of a fixed step: the step's poses are final.
    virtual void fixedStepEnd(Runtime&) {}
    virtual void input(Runtime&) {}
    virtual void draw(Runtime&) {}
    virtual void endFrame(Runtime&) {}
    // A component is about to be destroyed: forget every reference to it.
    virtual void forget(Component&) {}
};

// Background load of a scene with progress from 0 to 1 and a done flag.
class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    const std::optional<SceneError>& error() const { return error_; }

private:
    friend class Runtime;
    std::string name_;
    int stage_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    std::optional<SceneError> error_;
    std::unique_ptr<SceneFileLoad> reader_;
    std::optional<SceneLoadResult> result_;
};

struct RuntimeConfig {
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;   // empty: the store lives in memory only
    std::filesystem::path assetsDir; // empty: no assets (tests)
    bool headless = true;
    bool dev = false; // developer run: objects marked devOnly are shown
    bool canQuit =
        true; // the program can end itself; where not (a browser), objects marked quitsOnly are hidden
};

class Runtime {
public:
    explicit Runtime(RuntimeConfig config = {});
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // The runtime the game's behaviours run in (the most recently made one).
    static Runtime& current();
    static bool exists();

    Clock& clock() { return clock_; }
    Random& random() { return random_; }
    SettingsStore& store() { return store_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Assets& assets() { return assets_; }
    // The sound device: the silent stand-in until the program puts a real one in. Sources move to a new
    // device the next time they are used.
    AudioDevice& audio() const { return *audio_; }
    void setAudioDevice(std::unique_ptr<AudioDevice> device);
    // A short buzz of the device where it has a vibrator (a phone's browser); nothing elsewhere, and
    // nothing until the platform installs one.
    void setVibrator(std::function<void(double seconds)> vibrator) { vibrator_ = std::move(vibrator); }
    void vibrate(double seconds) const {
        if (vibrator_) vibrator_(seconds);
    }
    TypeRegistry& types() { return TypeRegistry::global(); }
    const RuntimeConfig& config() const { return config_; }
    // Pixel size of the letterboxed view the game is shown in (the headless render size when headless).
    Vec2 viewSize() const { return viewSize_; }
    void setViewSize(Vec2 size) { viewSize_ = size; }
    // Pixel size of the whole output around that view (the window's drawable, the browser's canvas, the
    // headless render size): taller than wide means a phone held upright.
    Vec2 outputSize() const { return outputSize_; }
    void setOutputSize(Vec2 size) { outputSize_ = size; }
    // The colour of the bars around the view where the output's shape leaves them (black unless the game
    // fills the whole output with a picture of its own, as the turn-your-phone card does).
    Color letterboxColor() const { return letterboxColor_; }
    void setLetterboxColor(Color color) { letterboxColor_ = color; }
    std::uint64_t frameCount() const { return frame_; }
    std::uint64_t fixedStepCount() const { return steps_; }
    const std::uint64_t* frameCounter() const { return &frame_; }
    const std::uint64_t* stepCounter() const { return &steps_; }

    void addSystem(System* system);
    void removeSystem(System* system);
    // Installs a system the runtime owns from now on (an engine subsystem made on first use, like physics).
    System& adoptSystem(std::unique_ptr<System> system);
    template <class S>
    S* system() const {
        for (System* s : systems_) {
            if (auto* t = dynamic_cast<S*>(s)) return t;
        }
        return nullptr;
    }

    // ---- the scene ----
    // Adds a root object and runs creation and enabling for its active part.
    SceneObject& addRoot(std::unique_ptr<SceneObject> root);
    SceneObject& createRoot(std::string name);
    // Replaces every root that is not persistent by the scene's roots: all creations and enablings
    // first, then (before the next fixed step or frame) all first-frame calls.
    void enterScene(LoadedScene scene);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    const std::string& sceneName() const { return sceneName_; }
    // Loads a scene file by name from the assets over the next frames; it replaces the current scene
    // at the end of the frame in which it completes. While the scene or a picture is still on its way
    // (LateFiles: a browser page downloading them) the load waits for it.
    std::shared_ptr<const SceneLoad> loadSceneAsync(std::string name);
    // How long a frame may spend on a scene's load, in real seconds; 0 (the default) is no limit, and a
    // scene is then read and built in one frame. A browser page sets one, so that no piece of work
    // holds the page for long: the load then takes as many frames as it needs (the headless and desktop
    // runs, and so their traces, are the same as ever).
    void setWorkBudget(double seconds) { workBudget_ = seconds; }
    double workBudget() const { return workBudget_; }

    // ---- finding ----
    // The first active object in scene order with the tag.
    SceneObject* findWithTag(std::string_view tag) const;
    // The first component of type T on an active object, in scene order.
    template <class T>
    T* findObjectOfType() const;
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;

    // ---- actions ----
    // Takes effect at the end of the frame; the object and its components get no more calls meanwhile.
    void destroy(SceneObject& object);
    // Calls the operation of that name on every component of the object that has one.
    void sendMessage(SceneObject& object, std::string_view operation);
    // Delivers a contact report to every active and enabled component of the object.
    void sendContact(SceneObject& object, ContactKind kind, const Contact& contact);
    // Runs the component's operation of that name after that many scaled seconds (0: at the next pass,
    // also while the time scale is 0).
    void invoke(Component& component, std::string_view operation, float delaySeconds);
    void startRoutine(Component& owner, std::string_view name, Routine routine);
    std::size_t routineCount() const { return routines_.size(); }

    // ---- the frame ----
    void frame(double realSeconds);
    // The application goes to the background (true) or comes back (false).
    void applicationPause(bool paused);
    bool applicationPaused() const { return appPaused_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Why the program is ending when a scene failed to load (the fault is logged already); the program's
    // exit status then says it failed.
    const std::optional<SceneError>& loadFault() const { return loadFault_; }

    // For the lifecycle: called when an object becomes active or inactive in the hierarchy.
    void onSubtreeActivated(SceneObject& object);
    void onSubtreeDeactivated(SceneObject& object);
    void componentEnabledChanged(Component& component);

private:
    struct RoutineEntry {
        Component* owner = nullptr;
        std::coroutine_handle<Routine::promise_type> handle;
        bool killed = false;
        bool running = false;
    };
    struct DelayedCall {
        Component* target = nullptr;
        const std::function<void(Component&)>* operation = nullptr;
        double due = 0.0;
        std::uint64_t order = 0;
    };

    void attach(SceneObject& object);
    void activate(SceneObject& object);
    void deactivate(SceneObject& object);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void runPendingStarts();
    void callStart(Component& c);
    void forEachActiveComponent(SceneObject& object, void (*fn)(Component&));
    void runFixedSteps(int steps);
    void runRoutines();
    void runDelayedCalls();
    void routineReturned(std::coroutine_handle<Routine::promise_type> handle);
    void endFrame();
    void finishDestroy(SceneObject& object);
    void killRoutinesOf(const SceneObject& object);
    void purgeRoutines();
    void advanceSceneLoad();
    void takeLateFailures();
    void markDestroyed(SceneObject& object);
    void hideByRun(SceneObject& object); // devOnly and quitsOnly objects this run does not show

    RuntimeConfig config_;
    Clock clock_;
    Random random_;
    SettingsStore store_;
    Input input_;
    Assets assets_;
    std::unique_ptr<AudioDevice> audio_; // before the scene, so it outlives every source
    std::function<void(double)> vibrator_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<System>> ownedSystems_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::string sceneName_;
    std::vector<Component*> pendingStarts_;
    std::vector<RoutineEntry> routines_;
    std::vector<DelayedCall> delayed_;
    std::uint64_t delayedOrder_ = 0;
    std::vector<SceneObject*> destroyQueue_;
    std::shared_ptr<SceneLoad> sceneLoad_;
    std::optional<LoadedScene> sceneToEnter_;
    Vec2 viewSize_{1280.0f, 720.0f};
    Vec2 outputSize_{1280.0f, 720.0f};
    Color letterboxColor_{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint64_t frame_ = 0;
    std::uint64_t steps_ = 0;
    bool quitRequested_ = false;
    std::optional<SceneError> loadFault_;
    double workBudget_ = 0.0; // real seconds a frame may spend loading; 0: no limit
    bool appPaused_ = false;
    bool resumed_ = false; // the application came back: the next frame starts the clock afresh
    bool inRoutinePass_ = false;
    Runtime* previous_ = nullptr;
};

template <class T>
T* Runtime::findObjectOfType() const {
    T* found = nullptr;
    std::function<bool(const SceneObject&)> walk = [&](const SceneObject& o) -> bool {
        if (!o.activeSelf() || o.destroyed()) return false;
        if (T* t = o.getComponent<T>()) {
            found = t;
            return true;
        }
        for (const auto& c : o.children()) {
            if (walk(*c)) return true;
        }
        return false;
    };
    for (const auto& r : roots_) {
        if (walk(*r)) break;
    }
    return found;
}

// Shorthands for the game's behaviours.
inline Runtime& runtime() {
    return Runtime::current();
}
inline Clock& gameClock() {
    return Runtime::current().clock();
}

} // namespace engine
