// The swimmer's body: the push, the damping, the tilt rules, death by obstacle and by suffocation, the
// surface contacts, the reset, and whole runs with and without a touch.
#include "player/swimmer_scene.h"
#include "support/event_access.h"
#include "ui/menu_manager.h"

#include <cmath>
#include <vector>

TEST_ALLOW_RAISE(engine::Event<MenuManager>)

namespace {

using swimmer_scene::SwimmerTest;
using test_support::raise;

std::size_t count(TraceCapture& trace, const char* eventName) {
    std::size_t n = 0;
    for (const auto& r : trace.records("event"))
        n += r["name"] == eventName ? 1 : 0;
    return n;
}

// The body's angle as the game passed it: 0 to 360.
float appliedAngle(const engine::SceneObject& o) {
    float a = std::fmod(o.rotation(), 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// An obstacle: a dynamic body that gravity leaves alone, with a trigger, at that place.
std::string obstacleAt(float x, float y) {
    return R"({"name": "Fish", "tag": "Obstacle", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) +
           R"(], "components": [{"type": "RigidBody", "gravityScale": 0},
               {"type": "BoxCollider", "size": [0.8, 0.5], "isTrigger": true}]},)";
}

TEST_F(SwimmerTest, TiltSpeedsComeFromTheFrameTimeAtCreationAndReplaceTheScenesValues) {
    load();
    const float dt = rt().clock().fixedDeltaTime(); // no frame has run: the engine reports the step length
    EXPECT_FLOAT_EQ(control->rotationSpeedLow, 50.0f * dt);
    EXPECT_FLOAT_EQ(control->rotationSpeedMedium, 150.0f * dt);
    EXPECT_FLOAT_EQ(control->rotationSpeedHigh, 200.0f * dt);
    EXPECT_FLOAT_EQ(control->moveForce, 200.0f);
    EXPECT_FLOAT_EQ(control->rotationLimit, 20.0f);
    EXPECT_EQ(control->speed, (engine::Vec2{0.0f, 3.0f}));
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
}

TEST_F(SwimmerTest, TiltFollowsTheVerticalVelocityByTheRules) {
    load();
    const float low = control->rotationSpeedLow, med = control->rotationSpeedMedium,
                high = control->rotationSpeedHigh;
    struct Row {
        float velocityY; // set just before the step
        float tilt;      // after it
        const char* rule;
    };
    const Row rows[] = {
        {1.0f, low, "rising from level: low"},
        {1.0f, 2 * low, "rising while leaning up: low"},
        {-1.0f, 2 * low - high, "sinking while leaning up: high"},
        {-1.0f, 2 * low - high - low, "sinking while leaning down: low"},
        {1.0f, 2 * low - high - low + high, "rising while leaning down: high"},
        {0.0f, 0.0f, "still: back to level by medium, not past it"},
        {0.0f, 0.0f, "still and level: stays"},
        {-1.0f, -low, "sinking from level: low"},
        {0.0f, 0.0f, "still: back to level"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        body->setVelocity({0.0f, r.velocityY});
        steps(1);
        EXPECT_NEAR(control->tilt(), r.tilt, 1e-5);
        EXPECT_NEAR(appliedAngle(*swimmer), r.tilt < 0 ? r.tilt + 360.0f : r.tilt, 1e-3);
    }
    // Sinking for long: the tilt stops at the limit and is applied as 340 degrees.
    for (int i = 0; i < 30; ++i) {
        body->setVelocity({0.0f, -1.0f});
        steps(1);
    }
    EXPECT_FLOAT_EQ(control->tilt(), -20.0f);
    EXPECT_NEAR(appliedAngle(*swimmer), 340.0f, 1e-3);
    for (int i = 0; i < 30; ++i) {
        body->setVelocity({0.0f, 1.0f});
        steps(1);
    }
    EXPECT_FLOAT_EQ(control->tilt(), 20.0f);
    // Still: the medium speed brings it back to level, then the velocity stays exactly 0.
    body->setVelocity({0.0f, 0.0f});
    steps(1);
    EXPECT_FLOAT_EQ(control->tilt(), 20.0f - med);
    EXPECT_EQ(body->velocity().y, 0.0f);
}

TEST_F(SwimmerTest, WithNoTouchAndNoGravityTheVelocityShrinksByTheStepLengthEachStep) {
    load();
    body->setVelocity({0.0f, 2.0f});
    steps(1);
    EXPECT_FLOAT_EQ(body->velocity().y, 2.0f * 0.02f);
    steps(1);
    EXPECT_FLOAT_EQ(body->velocity().y, 2.0f * 0.02f * 0.02f);
}

TEST_F(SwimmerTest, ATouchPushesInEveryStepOfARunAndTwoTouchesPushLikeOne) {
    load();
    const float dt = 0.02f, g = 9.81f * control->GravityScale;
    struct Row {
        const char* when;
        int touches;
        float velocityAfter; // from rest, one step
    };
    std::vector<Row> rows = {
        {"before a run", 1, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.when);
        rt().input().setTouchCount(r.touches);
        body->setVelocity({0.0f, 0.0f});
        steps(1);
        EXPECT_NEAR(body->velocity().y, r.velocityAfter, 1e-4);
    }
    startRun();
    const Row inRun[] = {
        {"no touch: gravity only", 0, -g * dt},
        {"one touch", 1, (200.0f - g) * dt},
        {"two touches", 2, (200.0f - g) * dt},
    };
    for (const Row& r : inRun) {
        SCOPED_TRACE(r.when);
        rt().input().setTouchCount(r.touches);
        body->setVelocity({0.0f, 0.0f});
        steps(1);
        EXPECT_NEAR(body->velocity().y, r.velocityAfter, 1e-4);
    }
    // The damped swimmer settles at a pace a person can steer: about 2 units a second either way.
    rt().input().setTouchCount(1);
    steps(20);
    EXPECT_NEAR(body->velocity().y, (200.0f - g) * dt / (1.0f - dt), 1e-3);
    EXPECT_GT(body->velocity().y, 1.5f);
    EXPECT_LT(body->velocity().y, 2.5f);

    // Disabled and enabled again: not alive until the next run, so the touch pushes nothing.
    control->setEnabled(false);
    control->setEnabled(true);
    EXPECT_FALSE(control->isAlive());
    body->setVelocity({0.0f, 0.0f});
    steps(1);
    EXPECT_NEAR(body->velocity().y, -g * dt, 1e-4);
}

TEST_F(SwimmerTest, AnObstacleEndsTheRunOnceWithTheDeadAnimation) {
    load({.extraObjects = obstacleAt(-4.0f, -3.0f)});
    TraceCapture trace(rt());
    steps(1);
    raise(MenuManager::OnStartMenu);
    startRun();
    steps(1);
    ASSERT_TRUE(control->isAlive());
    engine::SceneObject* fish = rt().findWithTag("Obstacle");
    fish->setPosition({-4.0f, y(), 0.0f});
    steps(1);
    EXPECT_FALSE(control->isAlive());
    EXPECT_EQ(count(trace, "PlayerControl.OnPlayerDead"), 1u);
    EXPECT_EQ(count(trace, "GameManager.OnGameStop"), 1u);
    EXPECT_EQ(body->velocity(), (engine::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(control->speed, (engine::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(animation->state(), "Dead");
    EXPECT_TRUE(stars->activeSelf());

    steps(1);
    EXPECT_NEAR(body->velocity().y, -9.81f * control->GravityScale * 0.02f, 1e-4)
        << "gravity stays on: it sinks";

    // A second contact after death does nothing.
    fish->setPosition({10.0f, 0.0f, 0.0f});
    steps(1);
    fish->setPosition({-4.0f, y(), 0.0f});
    steps(2);
    EXPECT_EQ(count(trace, "PlayerControl.OnPlayerDead"), 1u);

    std::vector<std::pair<bool, std::string>> states;
    for (const auto& r : trace.records("player"))
        states.emplace_back(r["alive"], r["anim"]);
    EXPECT_EQ(states,
              (std::vector<std::pair<bool, std::string>>{
                  {false, "Idle"}, {true, "Idle"}, {true, "Swim"}, {false, "Swim"}, {false, "Dead"}}));
}

TEST_F(SwimmerTest, WithNoTouchItSinksAndSuffocatesAndTheRunEndsOnce) {
    load();
    TraceCapture trace(rt());
    steps(1);
    raise(MenuManager::OnStartMenu);
    startRun();
    const float start = y();
    steps(72);
    EXPECT_TRUE(control->isAlive());
    EXPECT_LT(y(), start - 2.0f);
    steps(1); // the air ran out in the step before
    EXPECT_FALSE(control->isAlive());
    steps(200);
    EXPECT_EQ(count(trace, "BubbleControl.OnSuffocate"), 1u);
    EXPECT_EQ(count(trace, "GameManager.OnGameStop"), 1u);
    EXPECT_EQ(animation->state(), "Suffocate");
    EXPECT_FALSE(stars->activeSelf()) << "no Stars: \"Die\" is sent only on an obstacle death";
    std::vector<std::pair<bool, std::string>> states;
    for (const auto& r : trace.records("player"))
        states.emplace_back(r["alive"], r["anim"]);
    EXPECT_EQ(
        states,
        (std::vector<std::pair<bool, std::string>>{
            {false, "Idle"}, {true, "Idle"}, {true, "Swim"}, {true, "Suffocate"}, {false, "Suffocate"}}));
}

TEST_F(SwimmerTest, HoldingTheTouchKeepsItAtTheSurfaceBreathingUntilAnObstacleEndsTheRun) {
    load({.extraObjects = obstacleAt(30.0f, 1.8f)});
    TraceCapture trace(rt());
    steps(1);
    raise(MenuManager::OnStartMenu);
    startRun();
    rt().input().setTouchCount(1);
    steps(1500); // half a minute
    EXPECT_TRUE(control->isAlive());
    // Against the surface's lower face, tilted up by the limit, and still where it started across.
    const float halfHeight =
        0.6f * std::sin(20.0f * engine::kDegToRad) + 0.4f * std::cos(20.0f * engine::kDegToRad);
    EXPECT_NEAR(y(), 2.2f - halfHeight, 0.05f);
    EXPECT_FLOAT_EQ(control->tilt(), 20.0f);
    EXPECT_FLOAT_EQ(swimmer->position().x, -4.0f);
    EXPECT_FLOAT_EQ(air->air(), air->airMax);
    EXPECT_EQ(count(trace, "PlayerControl.EnterSurface"), 1u);
    EXPECT_EQ(count(trace, "PlayerControl.LeaveSurface"), 0u);

    // An obstacle swims in along the surface.
    rt().findWithTag("Obstacle")->getComponent<engine::RigidBody>()->setVelocity({-10.0f, 0.0f});
    steps(300);
    EXPECT_FALSE(control->isAlive());
    EXPECT_EQ(count(trace, "GameManager.OnGameStop"), 1u);
    EXPECT_EQ(count(trace, "BubbleControl.OnSuffocate"), 0u);
    EXPECT_EQ(animation->state(), "Dead");
}

TEST_F(SwimmerTest, SurfaceContactsAreReportedEvenWhileResting) {
    load();
    TraceCapture trace(rt());
    steps(1);
    raise(MenuManager::OnStartMenu);
    swimmer->setPosition({-4.0f, 1.8f, 0.0f});
    steps(2);
    EXPECT_EQ(count(trace, "PlayerControl.EnterSurface"), 1u);
    swimmer->setPosition({-4.0f, 0.0f, 0.0f});
    steps(1);
    EXPECT_EQ(count(trace, "PlayerControl.LeaveSurface"), 1u);
}

TEST_F(SwimmerTest, TheStartMenuPutsItBackWhileARestartedRunGoesOnFromWhereItLies) {
    load();
    steps(1);
    raise(MenuManager::OnStartMenu);
    EXPECT_TRUE(body->freezeRotation());
    startRun();
    EXPECT_FALSE(body->freezeRotation());
    EXPECT_FLOAT_EQ(body->gravityScale(), 10.0f);
    steps(80); // sinks and suffocates
    ASSERT_FALSE(control->isAlive());
    const float deadTilt = control->tilt();
    ASSERT_LT(deadTilt, 0.0f);

    // Again without the start menu: alive where it is, with the tilt it had.
    const float where = y();
    startRun();
    EXPECT_TRUE(control->isAlive());
    EXPECT_FLOAT_EQ(y(), where);
    EXPECT_FLOAT_EQ(control->tilt(), deadTilt);
    EXPECT_EQ(animation->state(), "Swim");

    // The start menu during a run (home from the pause screen): back at the start place and out of the
    // run, so a touch on the title pushes nothing; the velocity and the tilt are left as they are.
    rt().input().setTouchCount(1);
    steps(10);
    const float risingTilt = control->tilt();
    const engine::Vec2 risingVelocity = body->velocity();
    ASSERT_GT(risingTilt, 0.0f);
    ASSERT_GT(risingVelocity.y, 0.0f);
    raise(MenuManager::OnStartMenu);
    EXPECT_FLOAT_EQ(body->gravityScale(), 0.0f);
    EXPECT_FLOAT_EQ(swimmer->rotation(), 0.0f);
    EXPECT_EQ(control->speed, (engine::Vec2{0.0f, 3.0f}));
    EXPECT_FALSE(control->isAlive());
    EXPECT_EQ(control->tilt(), risingTilt);
    EXPECT_EQ(body->velocity(), risingVelocity);
    EXPECT_EQ(animation->state(), "Idle");
    EXPECT_EQ(swimmer->position().xy(), (engine::Vec2{-4.0f, 0.0f}));
    // The velocity it had is damped away (it reaches exactly 0 after some 27 steps, and the tilt then
    // eases back to level), and the held touch pushes a swimmer out of the run not at all.
    steps(40);
    EXPECT_NEAR(swimmer->position().y, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(control->tilt(), 0.0f) << "the tilt eases back to level";
    EXPECT_FLOAT_EQ(swimmer->rotation(), 0.0f) << "frozen: the tilt easing back does not turn it";
}

} // namespace
