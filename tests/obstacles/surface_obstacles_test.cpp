// Boats, sailing boats, floating and ground obstacles: the boats' heading, trigger and mirrored picture
// 3.25 units to the left (also when the real conveyor recycles their segments), each showing sailing from
// the look's own place, the floating object's drift, damped bounce and its one bobbing routine per enabling
// (by hand and through the real surface and wave triggers), and the ground object that stays put.
#include "core/game_manager.h"
#include "engine/physics/collider.h"
#include "obstacle_fixture.h"
#include "obstacles/obstacle_boat.h"
#include "obstacles/obstacle_floating.h"
#include "obstacles/obstacle_ground.h"
#include "obstacles/obstacle_sailing_boat.h"
#include "world/scene_admin.h"

#include <cmath>
#include <set>

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

class SurfaceObstacleTest : public ObstacleTest {
protected:
    // A boat look: the variant carries a solid polygon and the obstacle's body; its first child is the
    // picture, with a body of its own, placed anywhere in the scene.
    static std::string boatVariant(const std::string& name, bool picture) {
        std::string s =
            R"({"name": ")" + name + R"(", "tag": "Obstacle", "position": [0.3, 0.2], "components": [
                {"type": "RigidBody", "gravityScale": 0},
                {"type": "PolygonCollider", "points": [[-1, 0], [1, 0], [0, 1]]},
                {"type": "SpriteRenderer"}])";
        if (picture) {
            s += R"(, "children": [{"name": "Picture", "position": [1, 0.5], "components": [
                {"type": "RigidBody", "gravityScale": 0}, {"type": "SpriteRenderer"}]}])";
        }
        return s + "}";
    }
    static std::string boat(const std::string& name, const std::string& kind, float x, float y,
                            int variants) {
        std::string s = R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
                        std::to_string(y) + R"(], "components": [{"type": ")" + kind +
                        R"("}], "children": [)";
        for (int i = 0; i < variants; ++i)
            s += (i > 0 ? "," : "") + boatVariant("V" + std::to_string(i), kind == "ObstacleBoat");
        return s + "]}";
    }

    static SceneObject& picture(const ObstacleControl& o) { return *o.ActiveChild->child(0); }
    static Vec2 pictureVelocity(const ObstacleControl& o) {
        return picture(o).getComponent<engine::RigidBody>()->velocity();
    }
    // The boat's picture sits 3.25 units left of the variant's body, at the obstacle's height.
    static void expectPictureInPlace(const ObstacleControl& o) {
        EXPECT_NEAR(picture(o).position().x, o.ACRigidbody->position().x - 3.25f, 1e-4);
        EXPECT_NEAR(picture(o).position().y, o.object().position().y, 1e-4);
    }
};

TEST_F(SurfaceObstacleTest, BoatsHeadLeftAtTheBoatSpeedAsTriggersAndOnlyTheMotorBoatsPictureIsMirrored) {
    // Both wait right of one segment width until the test slides their segment in.
    load({boat("Boat", "ObstacleBoat", 15.0f, 0.5f, 3), boat("Sail", "ObstacleSailingBoat", 16.0f, 0.5f, 3)});
    auto& motor = kind<ObstacleBoat>("Boat");
    auto& sail = kind<ObstacleSailingBoat>("Sail");
    for (int enabling = 0; enabling < 6; ++enabling) {
        SCOPED_TRACE(enabling);
        if (enabling > 0) retireAndPlace(0.0f);
        steps(1);
        for (const ObstacleControl* o :
             {static_cast<const ObstacleControl*>(&motor), static_cast<const ObstacleControl*>(&sail)}) {
            // Each showing sails from the look's own place, however far the last one went.
            EXPECT_NEAR(o->ActiveChild->localPosition().x, 0.3f, 1e-6);
            EXPECT_TRUE(o->ActiveChild->getComponent<engine::PolygonCollider>()->isTrigger());
            EXPECT_EQ(o->spmovement, (Vec3{-kBoatSpeed, 0.0f, 0.0f}));
            EXPECT_EQ(o->ACRigidbody->velocity(), (Vec2{0.0f, 0.0f})) << "waiting";
        }
        EXPECT_TRUE(picture(motor).getComponent<engine::SpriteRenderer>()->flipX);
        EXPECT_FALSE(sail.ActiveChild->getComponent<engine::SpriteRenderer>()->flipX);
        expectPictureInPlace(motor);
        EXPECT_EQ(pictureVelocity(motor), (Vec2{0.0f, 0.0f}));

        segment().setPosition({-6.5f, 0.0f, 0.0f}); // both now left of one width
        steps(1);
        const Vec2 heading{-kBoatSpeed * kStep, 0.0f};
        EXPECT_EQ(motor.ACRigidbody->velocity(), heading);
        EXPECT_EQ(pictureVelocity(motor), heading);
        EXPECT_EQ(sail.ACRigidbody->velocity(), heading);
        steps(20);
        expectPictureInPlace(motor); // the two bodies travel together
        EXPECT_NEAR(motor.ACRigidbody->velocity().y, 0.0f, 1e-6) << "boats keep their height";
    }
}

TEST_F(SurfaceObstacleTest, TheConveyorsRecyclingKeepsEveryBoatsPictureBesideItsBody) {
    // The conveyor places a segment right after putting it in play, so the picture must follow the segment.
    std::string conveyor = R"({"name": "Conveyor", "components": [{"type": "SceneAdmin", "SceneSize": 10,
                                "BoatSpeed": 5}], "children": [)";
    for (int i = 0; i < 5; ++i) {
        conveyor += std::string(i > 0 ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                    R"(", "components": [{"type": "SceneControl"}], "children": [{"name": "Spawn",
                     "components": [{"type": "ObstacleSpawn"}], "children": [)" +
                    boat("Boat", "ObstacleBoat", 2.0f, 0.5f, 2) + "]}]}";
    }
    conveyor += "]}";
    enter(R"({"objects": [{"name": "GameManager", "tag": "GameManager", "components": [
                 {"type": "GameManager", "ScrollingSpeed": -5}]}, )" +
          conveyor + "]}");
    auto* admin = rt().findObjectOfType<SceneAdmin>();
    admin->ResetScenes();
    GameManager::Instance->StartGame();

    int checked = 0;
    std::set<const SceneObject*> segmentsSeen;
    for (int step = 0; step < 420; ++step) { // past the first recycling (3 widths at 5 units a second)
        steps(1);
        for (const auto& segment : admin->object().children()) {
            if (!segment->activeSelf()) continue;
            const auto& o = *segment->child(0)->child(0)->getComponent<ObstacleBoat>();
            if (o.ActiveChild == nullptr) continue;
            SCOPED_TRACE(segment->name() + " at step " + std::to_string(step));
            expectPictureInPlace(o);
            segmentsSeen.insert(segment.get());
            ++checked;
        }
    }
    EXPECT_GT(segmentsSeen.size(), 4u) << "a recycled segment came into play";
    EXPECT_GT(checked, 1600);
}

TEST_F(SurfaceObstacleTest, AFloaterDriftsAndSpinsWithinTheConveyorsLimits) {
    load({obstacle("F", "ObstacleFloating", 2, 1.0f, 0.0f)});
    auto& f = kind<ObstacleFloating>("F");
    float widest = 0.0f, fastest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        replay();
        steps(1);
        const float spin = f.ACRigidbody->angularVelocity();
        ASSERT_LE(std::fabs(spin), kDrehmax + 1e-3f);
        ASSERT_LE(std::fabs(f.spmovement.x), kSpeedmax);
        ASSERT_LE(std::fabs(f.spmovement.y), kSpeedmax);
        EXPECT_NEAR(f.ACRigidbody->velocity().x, f.spmovement.x * kStep, 1e-6);
        fastest = std::max(fastest, std::fabs(spin));
        widest = std::max(widest, std::fabs(f.spmovement.y));
    }
    EXPECT_GT(fastest, 0.9f * kDrehmax);
    EXPECT_GT(widest, 0.9f * kSpeedmax);
}

TEST_F(SurfaceObstacleTest, AFloaterHeldBelowTheSurfaceBouncesBackAtHalfItsRise) {
    load({obstacle("Held", "ObstacleFloating", 1, 1.0f, 0.0f)});
    steps(1);
    auto& held = kind<ObstacleFloating>("Held");
    const float driftX = held.spmovement.x;
    held.ACRigidbody->setVelocity({0.3f, 1.5f});
    surface(held.ActiveChild);
    EXPECT_FLOAT_EQ(held.spmovement.y, -0.75f);
    EXPECT_FLOAT_EQ(held.ACRigidbody->velocity().x, driftX * kStep) << "renewed from the motion vector";
    EXPECT_FLOAT_EQ(held.ACRigidbody->velocity().y, -0.75f * kStep);

    wave(held.ActiveChild); // it may not surface, so waves do not take it
    EXPECT_EQ(rt().routineCount(), 0u);
}

TEST_F(SurfaceObstacleTest, AFloaterThatMaySurfaceRidesTheFirstWaveItMeetsOncePerEnabling) {
    load({obstacle("Free", "ObstacleFloating", 1, 1.0f, 0.0f, R"(, "SurfacePossible": true)"),
          obstacle("Other", "ObstacleFloating", 1, 2.0f, 0.0f, R"(, "SurfacePossible": true)")});
    steps(1);
    auto& f = kind<ObstacleFloating>("Free");
    EXPECT_FLOAT_EQ(f.surfacespeed, kSurfacespeed);

    // The surface does not hold it.
    f.ACRigidbody->setVelocity({0.4f, 1.5f});
    const Vec3 drift = f.spmovement;
    surface(f.ActiveChild);
    EXPECT_EQ(f.spmovement, drift);
    EXPECT_EQ(f.ACRigidbody->velocity(), (Vec2{0.4f, 1.5f}));

    wave(kind<ObstacleFloating>("Other").ActiveChild); // another obstacle's wave
    EXPECT_EQ(f.ACRigidbody->velocity(), (Vec2{0.4f, 1.5f}));
    EXPECT_EQ(rt().routineCount(), 1u);

    // Its own wave: no spin, and the first half-swing already reversed.
    f.ACRigidbody->setAngularVelocity(20.0f);
    wave(f.ActiveChild);
    EXPECT_EQ(rt().routineCount(), 2u);
    EXPECT_EQ(f.ACRigidbody->angularVelocity(), 0.0f);
    const Vec2 swing{-0.4f * kStep, -kSurfacespeed * kStep};
    EXPECT_FLOAT_EQ(f.ACRigidbody->velocity().x, swing.x);
    EXPECT_FLOAT_EQ(f.ACRigidbody->velocity().y, swing.y);

    // The reversals come every 0.2 real seconds, also while the game is paused.
    rt().clock().setTimeScale(0.0f);
    for (int swingNo = 1; swingNo <= 4; ++swingNo) {
        SCOPED_TRACE(swingNo);
        const float sign = swingNo % 2 == 1 ? 1.0f : -1.0f;
        steps(9);
        EXPECT_FLOAT_EQ(f.ACRigidbody->velocity().y, sign * swing.y) << "not yet";
        steps(1);
        EXPECT_FLOAT_EQ(f.ACRigidbody->velocity().y, -sign * swing.y);
    }

    // A later wave in the same enabling changes nothing.
    const Vec2 now = f.ACRigidbody->velocity();
    wave(f.ActiveChild);
    EXPECT_EQ(rt().routineCount(), 2u);
    EXPECT_EQ(f.ACRigidbody->velocity(), now);

    // Retiring the segment ends the bobbing; out of play, waves do nothing; back in play, it may ride again.
    segment().setActive(false);
    steps(1);
    EXPECT_EQ(rt().routineCount(), 0u);
    wave(f.ActiveChild);
    EXPECT_EQ(rt().routineCount(), 0u);
    segment().setActive(true);
    wave(f.ActiveChild);
    EXPECT_EQ(rt().routineCount(), 1u);
}

TEST_F(SurfaceObstacleTest, AGroundObstacleDoesNotMoveOfItsOwnAccord) {
    load({R"({"name": "G", "components": [{"type": "ObstacleGround"}], "children": [
              {"name": "V0", "tag": "Obstacle", "components": [{"type": "RigidBody", "gravityScale": 0,
               "velocity": [1, 1]}, {"type": "BoxCollider", "isTrigger": true}]}]})"});
    steps(1);
    auto& g = kind<ObstacleGround>("G");
    EXPECT_EQ(g.spmovement, (Vec3{}));
    EXPECT_EQ(g.ACRigidbody->velocity(), (Vec2{0.0f, 0.0f}));
    g.ACRigidbody->setVelocity({0.0f, 1.0f});
    surface(g.ActiveChild);
    wave(g.ActiveChild);
    EXPECT_EQ(g.ACRigidbody->velocity(), (Vec2{0.0f, 1.0f}));
    EXPECT_EQ(rt().routineCount(), 0u);
}

// The real water surface and wave triggers: a report comes from the physics step with the variant as the
// object that entered.
TEST_F(SurfaceObstacleTest, RisingIntoTheRealSurfaceAndWaveTriggersBouncesOneFloaterAndRocksTheOther) {
    load({R"({"name": "Water", "position": [0, 2.5], "components": [
              {"type": "BoxCollider", "size": [40, 1], "isTrigger": true}, {"type": "WaterCollider"}]})",
          R"({"name": "Wave", "position": [6, 2.5], "components": [
              {"type": "BoxCollider", "size": [2, 1], "isTrigger": true}, {"type": "WaveCollider"}]})",
          obstacle("Held", "ObstacleFloating", 1, 1.0f, 1.0f),
          obstacle("Free", "ObstacleFloating", 1, 6.0f, 1.0f, R"(, "SurfacePossible": true)")});
    steps(1);
    auto& held = kind<ObstacleFloating>("Held");
    auto& free = kind<ObstacleFloating>("Free");
    for (ObstacleFloating* f : {&held, &free}) {
        f->ACRigidbody->setAngularVelocity(0.0f);
        f->ACRigidbody->setVelocity({0.0f, 1.5f}); // a unit box rising 0.03 a step: its top meets y 2 soon
    }
    steps(30);
    EXPECT_FLOAT_EQ(held.spmovement.y, -0.75f);
    EXPECT_FLOAT_EQ(held.ACRigidbody->velocity().y, -0.75f * kStep);
    EXPECT_FLOAT_EQ(std::fabs(free.ACRigidbody->velocity().y), kSurfacespeed * kStep) << "bobbing";
    EXPECT_EQ(rt().routineCount(), 1u);
}

} // namespace
