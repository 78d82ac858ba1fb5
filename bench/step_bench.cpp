// One fixed step of the main scene during a run (four segments in play), side by side with a bare Box2D
// world holding the same bodies and colliders, stepped the same way (same step length and iterations, no
// listener, no behaviours).
//
// The game: the autopilot plays (a fair player, and it does die: the frames between runs and the first
// seconds of each run are not measured). Every measured frame is runtime.frame(0.02), exactly one fixed
// step. The step is timed from the frame's start to the end of the last system's end-of-step work, and
// split by two probe systems into the behaviours' fixed steps, the physics world's step (transform sync,
// Box2D, contact reports) and the end-of-step work (poses kept for drawing).
// The bare world: every tenth measured step the game's Box2D world is copied as it stands (every body,
// enabled or not, with its fixtures, velocities and mass) into a plain b2World; it is stepped twice to
// find its contacts, then eight steps are timed. Meanwhile the game moves bodies by code (the segments
// carry their obstacles, the swimmer is pushed); the bare world only falls and collides.
#include "bench_game.h"
#include "bench_table.h"
#include "engine/physics/world.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

constexpr double kStep = 0.02;        // the fixed step length
constexpr int kMeasuredSteps = 20000; // 400 s of play
constexpr int kCopyEvery = 10;
constexpr int kBareSettle = 2;
constexpr int kBareTimed = 8;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void copyWorld(const b2World& from, b2World& to) {
    to.SetAllowSleeping(from.GetAllowSleeping());
    for (const b2Body* b = from.GetBodyList(); b != nullptr; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        def.gravityScale = b->GetGravityScale();
        b2Body* copy = to.CreateBody(&def);
        for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        b2MassData mass;
        b->GetMassData(&mass);
        if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
    }
}

// Marks moments of a fixed step. One goes in before the physics world (it marks the end of the
// behaviours' fixed steps), one after every other system (the end of the physics step, and of all
// end-of-step work).
class StepProbe final : public engine::System {
public:
    void physicsStep(engine::Runtime&) override { atPhysics = Clock::now(); }
    void fixedStepEnd(engine::Runtime&) override { atEnd = Clock::now(); }
    Clock::time_point atPhysics{};
    Clock::time_point atEnd{};
};

void BM_FixedStep(benchmark::State& state) {
    StepProbe* before = nullptr;
    BenchGame game(1, [&before](engine::Runtime& rt) {
        before = static_cast<StepProbe*>(&rt.adoptSystem(std::make_unique<StepProbe>()));
    });
    engine::Runtime& rt = game.runtime();
    auto* after = static_cast<StepProbe*>(&rt.adoptSystem(std::make_unique<StepProbe>()));
    const engine::PhysicsWorld& physics = engine::PhysicsWorld::of(rt);

    Samples step, behaviours, world, endOfStep, frame, bare;
    step.reserve(kMeasuredSteps);
    int minSegments = 1 << 30, maxSegments = 0;
    double bodies = 0.0, enabled = 0.0, fixtures = 0.0;
    int copies = 0;
    const int runsBefore = game.runsStarted();
    long long measured = 0;
    for (auto _ : state) {
        if (!game.inRun() || game.runSeconds() < kSteadySeconds) game.playIntoRun(kSteadySeconds, kStep);

        if (measured++ % kCopyEvery == 0) {
            b2World copy(physics.box2d().GetGravity());
            copyWorld(physics.box2d(), copy);
            for (int i = 0; i < kBareSettle; ++i)
                copy.Step(static_cast<float>(kStep), engine::PhysicsWorld::kVelocityIterations,
                          engine::PhysicsWorld::kPositionIterations);
            for (int i = 0; i < kBareTimed; ++i) {
                const Clock::time_point b0 = Clock::now();
                copy.Step(static_cast<float>(kStep), engine::PhysicsWorld::kVelocityIterations,
                          engine::PhysicsWorld::kPositionIterations);
                bare.add(seconds(Clock::now() - b0));
            }
            bodies += copy.GetBodyCount();
            for (const b2Body* b = copy.GetBodyList(); b != nullptr; b = b->GetNext()) {
                enabled += b->IsEnabled() ? 1.0 : 0.0;
                for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
                    fixtures += 1.0;
            }
            ++copies;
            const int segments = game.segmentsInPlay();
            minSegments = std::min(minSegments, segments);
            maxSegments = std::max(maxSegments, segments);
        }

        game.steer();
        const std::uint64_t steps = rt.fixedStepCount();
        const Clock::time_point t0 = Clock::now();
        game.runFrame(kStep);
        const Clock::time_point t1 = Clock::now();
        if (rt.fixedStepCount() != steps + 1) {
            state.SkipWithError("a frame of 0.02 s did not run exactly one fixed step");
            return;
        }
        step.add(seconds(after->atEnd - t0));
        behaviours.add(seconds(before->atPhysics - t0));
        world.add(seconds(after->atPhysics - before->atPhysics));
        endOfStep.add(seconds(after->atEnd - after->atPhysics));
        frame.add(seconds(t1 - t0));
        state.SetIterationTime(seconds(after->atEnd - t0));
    }

    const double n = std::max(1, copies);
    setTable(
        "One fixed step (0.02 s) of the main scene during a run, against bare Box2D",
        {
            {"game: fixed step, mean", formatSeconds(step.mean()), ""},
            {"  median / 99th percentile",
             formatSeconds(step.quantile(0.5)) + " / " + formatSeconds(step.quantile(0.99)), ""},
            {"  behaviours' fixed steps, mean", formatSeconds(behaviours.mean()), ""},
            {"  physics world's step (sync, Box2D, contact reports), mean", formatSeconds(world.mean()), ""},
            {"  end-of-step work (poses kept for drawing), mean", formatSeconds(endOfStep.mean()), ""},
            {"  whole frame of 0.02 s (the step and a frame's pass), mean", formatSeconds(frame.mean()), ""},
            {"  steps measured / runs played",
             std::to_string(step.size()) + " / " + std::to_string(game.runsStarted() - runsBefore), ""},
            {"  segments in play (fewest-most)",
             std::to_string(minSegments) + "-" + std::to_string(maxSegments), "4"},
            {"bare Box2D: step, mean", formatSeconds(bare.mean()), ""},
            {"  median / 99th percentile",
             formatSeconds(bare.quantile(0.5)) + " / " + formatSeconds(bare.quantile(0.99)), ""},
            {"  bodies (enabled) / fixtures",
             formatNumber(bodies / n) + " (" + formatNumber(enabled / n) + ") / " +
                 formatNumber(fixtures / n),
             ""},
            {"ratio game / bare, means", formatNumber(step.mean() / bare.mean(), 2) + "x", "< 3x"},
            {"ratio game / bare, medians", formatNumber(step.quantile(0.5) / bare.quantile(0.5), 2) + "x",
             "< 3x"},
        });
}
} // namespace

BENCHMARK(BM_FixedStep)->UseManualTime()->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);
