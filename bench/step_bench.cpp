// One fixed step of the main scene during a run (four segments in play), side by side with bare Box2D
// worlds holding the same bodies and colliders, stepped the same way (same step length and iterations, no
// listener, no behaviours).
//
// The game: the autopilot plays (a fair player, and it does die: the frames between runs and the first
// seconds of each run are not measured). Every measured frame is runtime.frame(0.02), exactly one fixed
// step. The step is timed from the frame's start to the end of the last system's end-of-step work, and
// split by two probe systems into the behaviours' fixed steps, the physics world's step (transform sync,
// Box2D, contact reports) and the end-of-step work (poses kept for drawing).
// The bare worlds: every tenth measured step the game's Box2D world is copied as it stands (every body,
// enabled or not, with its fixtures and mass) into two plain b2Worlds:
//   - the same motion: every body moves as the game moves it, its own velocity plus the velocity of the
//     segment it lies in (the conveyor carries obstacles and coins), under the game's gravity;
//   - standing still: no velocity and no gravity, the floor of what a step of these bodies can cost.
// Each copy is stepped twice to find its contacts, then eight steps are timed.
#include "bench_game.h"
#include "bench_table.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"
#include "world/scene_control.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>
#include <cmath>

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

// The velocity of the segment a body lies in (world units per second), found through the collider its
// first fixture belongs to (the engine keeps the Collider in a fixture's user data); zero outside segments.
b2Vec2 segmentVelocity(b2Body& b) {
    b2Fixture* f = b.GetFixtureList();
    if (f == nullptr) return b2Vec2_zero;
    const auto* collider = reinterpret_cast<const engine::Collider*>(f->GetUserData().pointer);
    if (collider == nullptr) return b2Vec2_zero;
    const SceneControl* segment = collider->object().getComponentInParent<SceneControl>();
    if (segment == nullptr || !segment->isActiveAndEnabled()) return b2Vec2_zero;
    const float a = segment->object().rotation() * engine::kDegToRad;
    const engine::Vec3 m = segment->movement;
    return {std::cos(a) * m.x - std::sin(a) * m.y, std::sin(a) * m.x + std::cos(a) * m.y};
}

enum class Motion { Same, Still };

void copyWorld(const b2World& from, b2World& to, Motion motion) {
    to.SetAllowSleeping(from.GetAllowSleeping());
    if (motion == Motion::Still) to.SetGravity(b2Vec2_zero);
    // Box2D hands out a const world's bodies as const; the copy only reads them.
    for (b2Body* b = const_cast<b2World&>(from).GetBodyList(); b != nullptr; b = b->GetNext()) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        if (motion == Motion::Same) {
            def.linearVelocity = b->GetLinearVelocity();
            def.angularVelocity = b->GetAngularVelocity();
            // A body in a segment moves with it: a dynamic one by its own velocity and the segment's, a
            // still one (a coin's own body, or the segment's) by the segment's alone.
            const b2Vec2 carried = segmentVelocity(*b);
            if (carried != b2Vec2_zero) {
                if (def.type == b2_dynamicBody) {
                    def.linearVelocity += carried;
                } else {
                    def.type = b2_kinematicBody;
                    def.linearVelocity = carried;
                }
            }
        }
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

// Copies the world, settles the copy and times its steps into `times`; counts what it holds.
void timeCopy(const b2World& from, Motion motion, Samples& times, double& bodies, double& enabled,
              double& fixtures) {
    b2World copy(from.GetGravity());
    copyWorld(from, copy, motion);
    for (int i = 0; i < kBareSettle; ++i)
        copy.Step(static_cast<float>(kStep), engine::PhysicsWorld::kVelocityIterations,
                  engine::PhysicsWorld::kPositionIterations);
    for (int i = 0; i < kBareTimed; ++i) {
        const Clock::time_point b0 = Clock::now();
        copy.Step(static_cast<float>(kStep), engine::PhysicsWorld::kVelocityIterations,
                  engine::PhysicsWorld::kPositionIterations);
        times.add(seconds(Clock::now() - b0));
    }
    bodies += copy.GetBodyCount();
    for (const b2Body* b = copy.GetBodyList(); b != nullptr; b = b->GetNext()) {
        enabled += b->IsEnabled() ? 1.0 : 0.0;
        for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
            fixtures += 1.0;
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

    Samples step, behaviours, world, endOfStep, frame, bare, still;
    step.reserve(kMeasuredSteps);
    int minSegments = 1 << 30, maxSegments = 0;
    double bodies = 0.0, enabled = 0.0, fixtures = 0.0;
    int copies = 0;
    const int runsBefore = game.runsStarted();
    long long measured = 0;
    for (auto _ : state) {
        if (!game.inRun() || game.runSeconds() < kSteadySeconds) game.playIntoRun(kSteadySeconds, kStep);

        if (measured++ % kCopyEvery == 0) {
            timeCopy(physics.box2d(), Motion::Same, bare, bodies, enabled, fixtures);
            double unused = 0.0;
            timeCopy(physics.box2d(), Motion::Still, still, unused, unused, unused);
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
            {"bare Box2D, the same motion: step, mean", formatSeconds(bare.mean()), ""},
            {"  median / 99th percentile",
             formatSeconds(bare.quantile(0.5)) + " / " + formatSeconds(bare.quantile(0.99)), ""},
            {"  bodies (enabled) / fixtures",
             formatNumber(bodies / n) + " (" + formatNumber(enabled / n) + ") / " +
                 formatNumber(fixtures / n),
             ""},
            {"bare Box2D, standing still: step, mean", formatSeconds(still.mean()), ""},
            {"  median / 99th percentile",
             formatSeconds(still.quantile(0.5)) + " / " + formatSeconds(still.quantile(0.99)), ""},
            {"ratio game / bare (same motion), means", formatNumber(step.mean() / bare.mean(), 2) + "x",
             "<= 1.3x"},
            {"ratio game / bare (same motion), medians",
             formatNumber(step.quantile(0.5) / bare.quantile(0.5), 2) + "x", "<= 1.3x"},
            {"ratio game / bare (still), medians",
             formatNumber(step.quantile(0.5) / still.quantile(0.5), 2) + "x", "<= 2x"},
        });
}
} // namespace

BENCHMARK(BM_FixedStep)->UseManualTime()->Iterations(kMeasuredSteps)->Unit(benchmark::kMicrosecond);
