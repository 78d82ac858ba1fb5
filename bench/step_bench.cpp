// One fixed step of the main scene during a run (four segments in play), side by side with a bare Box2D
// world holding the same bodies and colliders, stepped the same way (same step length and iterations, no
// listener, no behaviours).
//
// The game's step is measured as a frame that runs sixteen fixed steps, less a frame that runs none,
// divided by the steps: what a fixed step adds to a frame. The bare world is a copy of the game's Box2D
// world made at that moment, stepped twice to settle its contacts and then timed.
#include "bench_game.h"
#include "engine/physics_world.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

void copyWorld(const b2World& from, b2World& to) {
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

constexpr double kManySteps = 0.32; // seconds: sixteen fixed steps of 0.02 in one frame
constexpr int kBareSettle = 2;
constexpr int kBareTimed = 8;

void BM_FixedStep(benchmark::State& state) {
    BenchGame game;
    game.playIntoRun(5.0);
    const engine::PhysicsWorld& physics = engine::PhysicsWorld::of(game.runtime());
    double gameSeconds = 0.0, bareSeconds = 0.0;
    long long gameSteps = 0, bareSteps = 0, bodies = 0, fixtures = 0;
    for (auto _ : state) {
        if (!game.inRun()) game.playIntoRun(5.0);

        // The bare world: the game's bodies and colliders as they stand now.
        b2World bare(physics.box2d().GetGravity());
        copyWorld(physics.box2d(), bare);
        for (int i = 0; i < kBareSettle; ++i)
            bare.Step(0.02f, engine::PhysicsWorld::kVelocityIterations,
                      engine::PhysicsWorld::kPositionIterations);
        const auto b0 = Clock::now();
        for (int i = 0; i < kBareTimed; ++i)
            bare.Step(0.02f, engine::PhysicsWorld::kVelocityIterations,
                      engine::PhysicsWorld::kPositionIterations);
        bareSeconds += std::chrono::duration<double>(Clock::now() - b0).count();
        bareSteps += kBareTimed;
        bodies += bare.GetBodyCount();
        for (const b2Body* b = bare.GetBodyList(); b != nullptr; b = b->GetNext()) {
            for (const b2Fixture* f = b->GetFixtureList(); f != nullptr; f = f->GetNext())
                ++fixtures;
        }

        // The game from the same moment on.
        engine::Runtime& rt = game.runtime();
        game.steer();
        const std::uint64_t before = rt.fixedStepCount();
        const auto t0 = Clock::now();
        rt.frame(kManySteps);
        const auto t1 = Clock::now();
        const auto steps = static_cast<long long>(rt.fixedStepCount() - before);
        game.steer();
        rt.frame(0.0);
        const auto t2 = Clock::now();
        const double stepSeconds = (std::chrono::duration<double>(t1 - t0).count() -
                                    std::chrono::duration<double>(t2 - t1).count()) /
                                   static_cast<double>(std::max(1LL, steps));
        gameSeconds += stepSeconds * static_cast<double>(steps);
        gameSteps += steps;
        state.SetIterationTime(std::max(stepSeconds, 0.0));
    }
    const double gameUs = 1e6 * gameSeconds / static_cast<double>(std::max(1LL, gameSteps));
    const double bareUs = 1e6 * bareSeconds / static_cast<double>(std::max(1LL, bareSteps));
    const auto n = static_cast<double>(state.iterations());
    state.counters["game_us"] = gameUs;
    state.counters["bare_box2d_us"] = bareUs;
    state.counters["ratio"] = bareUs > 0.0 ? gameUs / bareUs : 0.0;
    state.counters["bodies"] = static_cast<double>(bodies) / n;
    state.counters["colliders"] = static_cast<double>(fixtures) / n;
}
} // namespace

BENCHMARK(BM_FixedStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);
