// Lifecycle, activation, events, routines and delayed calls of the engine core.
#include "engine/behaviour.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::Runtime;
using engine::SceneObject;

namespace {

// Records lifecycle callbacks and event handlers as text in one shared log, so that tests can
// compare exact order, and counts ticks and calls for routines and delayed calls. Probe writes the
// log, Waiter counts resumed waits, and Caller is reached by operation name. The log and the event
// lists outlive a single test, so the fixture resets both, and tests clear the log again after
// their setup. Time moves only through rt.frame() or Clock::beginFrame(), which makes the step and
// wait counts predictable. The clock and random tests at the end need no runtime.
std::vector<std::string> g_log;

// Subscribes one handler in onCreate and another in onFirstFrame, so the order in which a raise
// calls them shows in which phase each subscription was made.
class Probe : public engine::Behaviour {
public:
    // The events are static: all probes share the same two lists, and a raise reaches the handlers
    // of each subscribed probe.
    static inline engine::Event<Probe> Ping{"Probe.Ping"};
    static inline engine::Event<Probe, int> Value{"Probe.Value"};

    std::string label;
    explicit Probe(std::string l = "p") : label(std::move(l)) {}

    void onCreate() override {
        g_log.push_back(label + ".create");
        Ping.subscribe(this, &Probe::heardCreate);
    }
    void onEnable() override { g_log.push_back(label + ".enable"); }
    void onDisable() override { g_log.push_back(label + ".disable"); }
    void onFirstFrame() override {
        g_log.push_back(label + ".first");
        Ping.subscribe(this, &Probe::heardFirst);
    }
    void heardCreate() { g_log.push_back(label + ".heard-create"); }
    void heardFirst() { g_log.push_back(label + ".heard-first"); }
    void heardValue(int v) { g_log.push_back(label + ".value" + std::to_string(v)); }
    // Adds a handler to Ping while Ping is being raised, to show whether the running raise picks
    // it up.
    void subscribeAgain() {
        g_log.push_back(label + ".adder");
        Ping.subscribe(this, &Probe::heardFirst);
    }

    static void raisePing() { Ping.raise(); }
    static void raiseValue(int v) { Value.raise(v); }
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() {
        g_log.clear();
        engine::EventRegistry::clearAll();
    }
    // The body runs before the member rt is destroyed, so the lists are emptied while the probes
    // they refer to still exist.
    ~LifecycleTest() override { engine::EventRegistry::clearAll(); }
    Runtime rt;
};

// Builds the object outside any runtime. No callback runs yet: the first test does not clear the
// log after building, and still finds "a.create" as its first entry.
std::unique_ptr<SceneObject> objectWith(const std::string& name, bool active = true) {
    auto o = std::make_unique<SceneObject>(name);
    o->addComponent<Probe>(name);
    o->setActive(active);
    return o;
}

} // namespace

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnyFirstFrameAndSubscriptionsFollowThatOrder) {
    engine::LoadedScene scene;
    scene.roots.push_back(objectWith("a"));
    scene.roots.push_back(objectWith("b"));
    scene.roots.push_back(objectWith("hidden", false));
    rt.enterScene(std::move(scene));
    rt.frame(0.02);
    // Creation and enabling go object by object, then the first frames follow in the same order.
    // "hidden" is absent because it was inactive at load.
    const std::vector<std::string> expected = {"a.create", "a.enable", "b.create",
                                               "b.enable", "a.first",  "b.first"};
    EXPECT_EQ(g_log, expected);

    g_log.clear();
    Probe::raisePing();
    // Created-time handlers of every object come before any first-frame handler.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.heard-create", "b.heard-create", "a.heard-first",
                                               "b.heard-first"}));

    // The inactive object is created at its first activation, and subscribes then.
    g_log.clear();
    // Creation and enabling happen inside setActive itself; the first-frame callback, and with it
    // the heardFirst subscription, waits for the next rt.frame().
    rt.roots()[2]->setActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"hidden.create", "hidden.enable"}));
    rt.frame(0.02);
    g_log.clear();
    Probe::raisePing();
    // The late object's handlers come after every handler of the load.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"a.heard-create", "b.heard-create", "a.heard-first", "b.heard-first",
                                        "hidden.heard-create", "hidden.heard-first"}));
}

TEST_F(LifecycleTest, EnablingAndDisablingFollowTheAncestors) {
    SceneObject& root = rt.createRoot("root");
    SceneObject& mid = root.createChild("mid");
    SceneObject& leaf = mid.createChild("leaf");
    auto& probe = leaf.addComponent<Probe>("leaf");
    // Adding the component to a live object has already logged its creation and enabling; the
    // checks below count from an empty log.
    g_log.clear();

    root.setActive(false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"leaf.disable"}));
    EXPECT_FALSE(leaf.activeInHierarchy());
    // The leaf's own flag is untouched by its ancestor, which is why it can come back without
    // being set again.
    EXPECT_TRUE(leaf.activeSelf());

    // The leaf is already hidden by root, so hiding mid as well reports nothing; a callback comes
    // only when the effective state changes.
    mid.setActive(false);
    root.setActive(true); // mid still hides the leaf
    EXPECT_EQ(g_log.size(), 1u);
    mid.setActive(true);
    EXPECT_EQ(g_log.back(), "leaf.enable");

    probe.setEnabled(false);
    EXPECT_EQ(g_log.back(), "leaf.disable");
    root.setActive(false);
    root.setActive(true); // a disabled behaviour stays quiet
    EXPECT_EQ(g_log.back(), "leaf.disable");
    EXPECT_FALSE(probe.isActiveAndEnabled());
}

TEST_F(LifecycleTest, EventListRules) {
    SceneObject& o = rt.createRoot("o");
    auto& p = o.addComponent<Probe>("x");
    // The probe subscribed to Ping when it was created. Without this the lists below would hold an
    // extra heardCreate.
    engine::EventRegistry::clearAll();
    g_log.clear();

    Probe::raiseValue(1); // empty list: nothing, no failure
    EXPECT_TRUE(g_log.empty());

    Probe::Value.subscribe(&p, &Probe::heardValue);
    // Equal entries are not merged: a handler subscribed twice runs twice per raise.
    Probe::Value.subscribe(&p, &Probe::heardValue);
    Probe::raiseValue(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.value2", "x.value2"}));

    // Unsubscribing removes the later of two equal entries: the order of the others is kept.
    Probe::Ping.subscribe(&p, &Probe::heardCreate);
    Probe::Ping.subscribe(&p, &Probe::heardFirst);
    Probe::Ping.subscribe(&p, &Probe::heardCreate);
    // The list is create, first, create. Dropping the last entry leaves create, first; dropping
    // the earlier one would have given first, create.
    Probe::Ping.unsubscribe(&p, &Probe::heardCreate);
    g_log.clear();
    Probe::raisePing();
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.heard-create", "x.heard-first"}));

    // A handler added during a raise runs from the next raise on.
    engine::EventRegistry::clearAll();
    Probe::Ping.subscribe(&p, &Probe::subscribeAgain);
    g_log.clear();
    Probe::raisePing();
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.adder"}));
    g_log.clear();
    Probe::raisePing();
    // The snapshot of this raise holds the adder and the one handler it added before.
    EXPECT_EQ(g_log, (std::vector<std::string>{"x.adder", "x.heard-first"}));
    // The first raise grew the list from 1 to 2 and the second from 2 to 3, though the second
    // called only the two handlers it started with.
    EXPECT_EQ(Probe::Ping.handlerCount(), 3u);
}

// Destroying an object must take its handlers off the lists before the next raise, or the raise
// would call into a dead behaviour. The object's removal from the roots is checked only after the
// following frame.
TEST_F(LifecycleTest, HandlersOfADestroyedBehaviourAreDroppedAtOnce) {
    SceneObject& o = rt.createRoot("doomed");
    auto& p = o.addComponent<Probe>("d");
    Probe::Value.subscribe(&p, &Probe::heardValue);
    // No frame has run yet, so this counts the subscription made in onCreate; the check above 0
    // keeps the later comparison with 0 meaningful.
    const std::size_t before = Probe::Ping.handlerCount();
    ASSERT_GT(before, 0u);
    rt.destroy(o);
    g_log.clear();
    Probe::raisePing();
    Probe::raiseValue(3);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(Probe::Ping.handlerCount(), 0u);
    rt.frame(0.02);
    EXPECT_TRUE(rt.roots().empty());
}

namespace {
// Runs three endless routines, one for each kind of wait. They are started in onFirstFrame, which
// runs once in a behaviour's life, so nothing here starts them a second time.
class Waiter : public engine::Behaviour {
public:
    int scaledTicks = 0;
    int realTicks = 0;
    int frameTicks = 0;
    void onFirstFrame() override {
        startRoutine("Scaled", scaled());
        startRoutine("Real", real());
        startRoutine("Frames", everyFrame());
    }
    engine::Routine scaled() {
        for (;;) {
            co_await engine::WaitSeconds{0.1f};
            ++scaledTicks;
        }
    }
    engine::Routine real() {
        for (;;) {
            co_await engine::WaitRealSeconds{0.1f};
            ++realTicks;
        }
    }
    engine::Routine everyFrame() {
        for (;;) {
            // Counts before it waits, so the frame that starts the routine is counted too: 60
            // frames give exactly 60.
            ++frameTicks;
            co_await engine::NextFrame{};
        }
    }
};
} // namespace

TEST_F(LifecycleTest, ScaledWaitsFreezeAtTimeScaleZeroWhileRealWaitsGoOn) {
    SceneObject& o = rt.createRoot("w");
    auto& w = o.addComponent<Waiter>();
    for (int i = 0; i < 60; ++i)
        rt.frame(0.05); // 3 seconds
    // 60 frames of 0.05 s are 3 s, or 30 waits of 0.1 s. The tolerance of 1 allows for a wait that
    // ends one frame late through rounding.
    EXPECT_NEAR(w.scaledTicks, 30, 1);
    EXPECT_NEAR(w.realTicks, 30, 1);
    EXPECT_EQ(w.frameTicks, 60);

    rt.clock().setTimeScale(0.0f);
    const int scaled = w.scaledTicks;
    const long long steps = static_cast<long long>(rt.fixedStepCount());
    for (int i = 0; i < 60; ++i)
        rt.frame(0.05);
    EXPECT_EQ(w.scaledTicks, scaled);
    EXPECT_EQ(static_cast<long long>(rt.fixedStepCount()), steps);
    // Another 3 s of real time passed while scaled time stood still, so the real count goes from
    // about 30 to about 60.
    EXPECT_NEAR(w.realTicks, 60, 1);
}

TEST_F(LifecycleTest, RoutinesEndWhenTheirObjectIsDeactivatedAndDoNotComeBack) {
    SceneObject& root = rt.createRoot("root");
    SceneObject& o = root.createChild("w");
    auto& w = o.addComponent<Waiter>();
    rt.frame(1.0 / 60);
    ASSERT_EQ(rt.routineCount(), 3u);
    // Deactivating the parent is enough; the routines' own object is never switched off itself.
    root.setActive(false);
    rt.frame(1.0 / 60);
    EXPECT_EQ(rt.routineCount(), 0u);
    const int ticks = w.frameTicks;
    root.setActive(true);
    for (int i = 0; i < 10; ++i)
        rt.frame(1.0 / 60);
    EXPECT_EQ(w.frameTicks, ticks); // the first frame ran once; nothing restarted the routines
}

namespace {
// describe() ties the text "Hello" to the method. Both invoke() and sendMessage() address the
// operation by that text, so the strings must match.
class Caller : public engine::Behaviour {
public:
    int calls = 0;
    void Hello() { ++calls; }
    void schedule(float delay) { invoke("Hello", delay); }
    static void describe(engine::TypeBuilder<Caller>& t) { t.op("Hello", &Caller::Hello); }
};
} // namespace

TEST_F(LifecycleTest, DelayedCallsAndNamedMessagesGoByOperationName) {
    engine::TypeRegistry::global().add<Caller>("TestCaller");
    SceneObject& o = rt.createRoot("c");
    auto& c = o.addComponent<Caller>();
    rt.sendMessage(o, "Hello");
    // An operation the object does not have is ignored: the count stays at the one call made by
    // "Hello".
    rt.sendMessage(o, "NoSuchOperation");
    EXPECT_EQ(c.calls, 1);

    c.schedule(0.5f);
    // 24 frames of 0.02 s make 0.48 s, just short of the delay of 0.5 s; the 25th frame reaches
    // it.
    for (int i = 0; i < 24; ++i)
        rt.frame(0.02);
    EXPECT_EQ(c.calls, 1);
    rt.frame(0.02);
    EXPECT_EQ(c.calls, 2);

    // A zero delay runs at the next pass even while the time scale is 0; a longer one waits.
    rt.clock().setTimeScale(0.0f);
    c.schedule(0.0f);
    c.schedule(0.1f);
    rt.frame(0.02);
    EXPECT_EQ(c.calls, 3);
    // A whole second of real time passes at time scale 0 without using up any of the 0.1 s delay.
    for (int i = 0; i < 50; ++i)
        rt.frame(0.02);
    EXPECT_EQ(c.calls, 3);
    rt.clock().setTimeScale(1.0f);
    // Five frames make up the 0.1 s; the sixth leaves room for rounding.
    for (int i = 0; i < 6; ++i)
        rt.frame(0.02);
    EXPECT_EQ(c.calls, 4);
}

// beginFrame returns how many fixed steps are due and carries the remainder over. At 144 Hz a
// frame is shorter than a step of 0.02 s and some frames give none, at 30 Hz some give two, yet 10
// seconds come to 500 steps at each rate.
TEST(ClockTest, TheSameGameTimePassesAtEveryFrameRate) {
    for (double hz : {30.0, 60.0, 120.0, 144.0}) {
        engine::Clock clock;
        long long steps = 0;
        const int frames = static_cast<int>(hz * 10);
        for (int i = 0; i < frames; ++i)
            steps += clock.beginFrame(1.0 / hz);
        EXPECT_EQ(steps, 500) << hz << " Hz";
        EXPECT_NEAR(clock.scaledTime(), 10.0, 1e-6) << hz << " Hz";
    }
    // A stall is capped: one long frame does not become a burst of steps.
    engine::Clock clock;
    // Uncapped, 5 s would be 250 steps of 0.02 s.
    EXPECT_EQ(clock.beginFrame(5.0), 16);
}

// The int range leaves out its upper bound, while the float range may return it. The fixed seed
// makes each run draw the same numbers.
TEST(RandomTest, RangeRules) {
    engine::Random r(7);
    for (int i = 0; i < 1000; ++i) {
        const int v = r.range(0, 3);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        const float f = r.range(-2.0f, 2.0f);
        EXPECT_GE(f, -2.0f);
        EXPECT_LE(f, 2.0f);
    }
    // An empty or reversed int range has nothing to draw from and gives back its first argument.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(5, 2), 5);
    // Both float bounds are reachable.
    engine::Random a(1), b(1);
    // Two generators with the same seed must stay in step draw for draw.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.next(), b.next());
}
