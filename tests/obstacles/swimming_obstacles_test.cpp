// Fish and jellyfish: the random paths and their bounds, the fish's mirror and tilt along its path, the
// bounce at the surface with the fish's real-time turn (wrapping, and the long way round), the depth limit,
// and waves that leave both unchanged.
#include "engine/log.h"
#include "obstacle_fixture.h"
#include "obstacles/obstacle_fish.h"
#include "obstacles/obstacle_floating.h"
#include "obstacles/obstacle_jellyfish.h"

#include <cmath>
#include <functional>
#include <string>

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kDeg = 57.29578f;

// The same angle up to whole turns.
float turnDistance(float a, float b) {
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

class SwimmingTest : public ObstacleTest {
protected:
    // Puts the segment in play again until the obstacle's new path satisfies `wanted` (it starts in the
    // first step: it sits left of one segment width).
    void newPathUntil(ObstacleControl& o, const std::function<bool(Vec3)>& wanted) {
        for (int i = 0; i < 100; ++i) {
            replay();
            steps(1);
            if (wanted(o.spmovement)) return;
        }
        FAIL() << "no such path in 100 draws";
    }
    static bool mirrored(const ObstacleControl& o) {
        return o.ActiveChild->getComponent<engine::SpriteRenderer>()->flipX;
    }
    static float tilt(const ObstacleControl& o) { return o.ActiveChild->rotation(); }

    // The tilts a turn passes through, the one it took at once first, frame by frame until it ends.
    std::vector<float> turnAfterFirstStep(const ObstacleControl& o) {
        std::vector<float> seen{tilt(o)};
        for (int frame = 0; frame < 150 && rt().routineCount() > 0; ++frame) {
            steps(1);
            if (tilt(o) != seen.back()) seen.push_back(tilt(o));
        }
        return seen;
    }
};

TEST_F(SwimmingTest, AFishPointsItsPictureAlongItsPathInEveryDirection) {
    load({obstacle("F", "ObstacleFish", 2, 1.0f, 0.0f)});
    auto& fish = kind<ObstacleFish>("F");
    int quadrants[2][2] = {};
    for (int i = 0; i < 200; ++i) {
        replay();
        steps(1);
        const Vec3 m = fish.spmovement;
        SCOPED_TRACE(std::to_string(m.x) + ", " + std::to_string(m.y));
        ASSERT_GE(std::fabs(m.x), 10.0f);
        ASSERT_LE(std::fabs(m.x), 40.0f);
        ASSERT_GE(std::fabs(m.y), 1.0f);
        ASSERT_LE(std::fabs(m.y), 4.0f);
        ++quadrants[m.x > 0][m.y > 0];
        // Unmirrored the picture faces -x: towards -x it is tilted by the angle of the reversed vector.
        EXPECT_EQ(mirrored(fish), m.x > 0.0f);
        const float heading = m.x > 0 ? std::atan2(m.y, m.x) : std::atan2(-m.y, -m.x);
        EXPECT_NEAR(tilt(fish), heading * kDeg, 1e-3);
        EXPECT_NEAR(fish.ACRigidbody->velocity().x, m.x * kStep, 1e-5);
        EXPECT_NEAR(fish.ACRigidbody->velocity().y, m.y * kStep, 1e-5);
    }
    for (auto& row : quadrants)
        for (int n : row)
            EXPECT_GT(n, 20);
}

TEST_F(SwimmingTest, AFishAtTheSurfaceBouncesDownAndTurnsInAHundredRealTimeStepsWrappingPast360) {
    load({obstacle("F", "ObstacleFish", 1, 1.0f, 0.0f)});
    auto& fish = kind<ObstacleFish>("F");
    // Like (-30, 2): unmirrored, tilted slightly nose down (about -3.8 degrees for that vector).
    newPathUntil(fish, [](Vec3 m) { return m.x < 0 && m.y > 0; });
    const Vec3 m = fish.spmovement;
    const float from = std::atan2(-m.y, -m.x) * kDeg;
    ASSERT_LT(from, 0.0f);
    ASSERT_NEAR(tilt(fish), from, 1e-3);
    const float step = (-from - from) / 100.0f;

    // The turn's diagnostic note goes to the log only while verbose logging is on.
    std::vector<std::string> log;
    engine::setLogSink([&](std::string_view line) { log.emplace_back(line); });
    engine::setVerbose(true);
    surface(fish.ActiveChild);
    engine::setVerbose(false);
    engine::setLogSink({});
    EXPECT_EQ(log, (std::vector<std::string>{"Rotate"}));
    EXPECT_EQ(fish.spmovement.y, -m.y);
    EXPECT_NEAR(fish.ACRigidbody->velocity().x, m.x * kStep, 1e-6);
    EXPECT_NEAR(fish.ACRigidbody->velocity().y, -m.y * kStep, 1e-6);
    EXPECT_FALSE(mirrored(fish)) << "the horizontal direction, and so the mirroring, stay";

    // The first step runs at once; still negative, it is stored wrapped (about 356).
    EXPECT_NEAR(tilt(fish), from + step + 360.0f, 1e-3);
    // The turn waits in real time, so it goes on while the game is paused.
    rt().clock().setTimeScale(0.0f);
    const std::vector<float> turn = turnAfterFirstStep(fish);
    ASSERT_EQ(turn.size(), 100u);
    for (std::size_t k = 1; k <= turn.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(turn[k - 1], 0.0f);
        EXPECT_LE(turn[k - 1], 360.0f);
        EXPECT_LT(turnDistance(turn[k - 1], from + static_cast<float>(k) * step), 5e-3);
    }
    EXPECT_NEAR(turn.back(), -from, 5e-3) << "it ends nose up, at about +3.8 for (-30, 2)";
    EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(SwimmingTest, ATurnFromAWrappedAngleSweepsTheLongWayRound) {
    load({obstacle("F", "ObstacleFish", 1, 1.0f, 0.0f)});
    auto& fish = kind<ObstacleFish>("F");
    newPathUntil(fish, [](Vec3 m) { return m.x > 0 && m.y > 0; });
    const float up = tilt(fish); // mirrored, nose up
    ASSERT_GT(up, 0.0f);
    EXPECT_TRUE(mirrored(fish));
    rt().clock().setTimeScale(0.0f); // the turns alone (they run in real time)

    surface(fish.ActiveChild);
    EXPECT_EQ(turnAfterFirstStep(fish).size(), 100u);
    EXPECT_NEAR(tilt(fish), 360.0f - up, 5e-3) << "nose down, stored wrapped";
    EXPECT_TRUE(mirrored(fish));

    // Rising into the surface once more: from about 356 back to about +3.8, the long way down through 180.
    fish.ACRigidbody->setVelocity({fish.ACRigidbody->velocity().x, 0.1f});
    surface(fish.ActiveChild);
    const float step = (up - (360.0f - up)) / 100.0f;
    const std::vector<float> turn = turnAfterFirstStep(fish);
    ASSERT_EQ(turn.size(), 100u);
    EXPECT_NEAR(turn[0], 360.0f - up + step, 1e-2);
    EXPECT_NEAR(turn[49], 180.0f, 1e-2);
    EXPECT_NEAR(turn[99], up, 1e-2);
}

TEST_F(SwimmingTest, SwimmersAndHeldDownFloatersPlacedHigherStartFromTheDepthLimit) {
    load({obstacle("Fish", "ObstacleFish", 1, 1.0f, 2.0f),
          obstacle("Jelly", "ObstacleJellyfish", 1, 2.0f, 2.0f),
          obstacle("Held", "ObstacleFloating", 1, 3.0f, 2.0f), //
          obstacle("Free", "ObstacleFloating", 1, 4.0f, 2.0f, R"(, "SurfacePossible": true)"),
          obstacle("Deep", "ObstacleFish", 1, 5.0f, 1.0f)});
    const std::pair<const char*, float> expected[] = {
        {"Fish", 1.23f}, {"Jelly", 1.23f}, {"Held", 1.23f}, {"Free", 2.0f}, {"Deep", 1.0f}};
    for (const auto& [name, y] : expected)
        EXPECT_FLOAT_EQ(child(name).position().y, name == std::string("Deep") ? 1.0f : 2.0f) << name;
    steps(1);
    for (const auto& [name, y] : expected)
        EXPECT_FLOAT_EQ(child(name).position().y, y) << name;
}

TEST_F(SwimmingTest, AJellyfishDriftsMostlyVerticallyWithinItsBoundsAndReversesAtTheSurface) {
    load({obstacle("J", "ObstacleJellyfish", 2, 1.0f, 0.0f)});
    auto& jelly = kind<ObstacleJellyfish>("J");
    float widest = 0.0f, steepest = 0.0f;
    int up = 0, left = 0;
    for (int i = 0; i < 300; ++i) {
        replay();
        steps(1);
        const Vec3 m = jelly.spmovement;
        ASSERT_LE(std::fabs(m.x), 1.0f);
        ASSERT_LE(std::fabs(m.y), 10.0f);
        widest = std::max(widest, std::fabs(m.x));
        steepest = std::max(steepest, std::fabs(m.y));
        up += m.y > 0;
        left += m.x < 0;
        EXPECT_NEAR(jelly.ACRigidbody->velocity().y, m.y * kStep, 1e-5);
        EXPECT_FALSE(mirrored(jelly));
        EXPECT_EQ(tilt(jelly), 0.0f);
    }
    EXPECT_GT(widest, 0.95f);
    EXPECT_GT(steepest, 9.5f);
    EXPECT_NEAR(up, 150, 40);
    EXPECT_NEAR(left, 150, 40);

    newPathUntil(jelly, [](Vec3 m) { return m.y > 0; });
    const Vec3 m = jelly.spmovement;
    surface(jelly.ActiveChild);
    EXPECT_EQ(jelly.spmovement.y, -m.y);
    EXPECT_NEAR(jelly.ACRigidbody->velocity().x, m.x * kStep, 1e-6);
    EXPECT_NEAR(jelly.ACRigidbody->velocity().y, -m.y * kStep, 1e-6);
}

TEST_F(SwimmingTest, WavesLeaveFishAndJellyfishUnchanged) {
    load({obstacle("F", "ObstacleFish", 1, 1.0f, 0.0f), obstacle("J", "ObstacleJellyfish", 1, 2.0f, 0.0f)});
    steps(1);
    for (const char* name : {"F", "J"}) {
        SCOPED_TRACE(name);
        ObstacleControl& o = *child(name).getComponent<ObstacleControl>();
        const Vec3 m = o.spmovement;
        const Vec2 v = o.ACRigidbody->velocity();
        const float r = tilt(o);
        wave(o.ActiveChild);
        EXPECT_EQ(o.spmovement, m);
        EXPECT_EQ(o.ACRigidbody->velocity(), v);
        EXPECT_EQ(tilt(o), r);
        EXPECT_EQ(rt().routineCount(), 0u);
    }
}

} // namespace
