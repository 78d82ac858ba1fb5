// The physics layer: bodies move and follow code-moved transforms, triggers and collisions report to the
// behaviours on both objects after the step, scene files declare bodies and colliders.
#include "engine/behaviour.h"
#include "engine/engine_types.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/world.h"
#include "engine/runtime.h"
#include "engine/scene_file.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using engine::BodyType;
using engine::BoxCollider;
using engine::PolygonCollider;
using engine::RigidBody;
using engine::SceneObject;
using engine::Vec2;

namespace {

// Writes down every contact report its object receives.
class ContactProbe : public engine::Behaviour {
public:
    std::vector<std::string> log;
    bool deactivateOnBegin = false;

protected:
    void onTriggerBegin(const engine::Contact& c) override { note("trigger", c); }
    void onCollisionBegin(const engine::Contact& c) override {
        note("begin", c);
        if (deactivateOnBegin) c.other->setActive(false);
    }
    void onCollisionEnd(const engine::Contact& c) override { note("end", c); }

private:
    void note(const char* what, const engine::Contact& c) {
        log.push_back(std::string(what) + " " + c.other->name() + " [" + std::string(c.otherTag) + "]");
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { engine::EventRegistry::clearAll(); }
    ~PhysicsTest() override { engine::EventRegistry::clearAll(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            rt.frame(0.02);
    }

    // An object at p with a box of that size; a body of that type unless it is a plain static collider.
    SceneObject& box(SceneObject* parent, std::string name, Vec2 p, Vec2 size, bool trigger,
                     std::optional<BodyType> type = BodyType::Dynamic, float gravityScale = 0.0f) {
        auto owned = std::make_unique<SceneObject>(name);
        SceneObject& o = *owned;
        o.setTag(name + "-tag");
        o.setLocalPosition({p.x, p.y, 0.0f});
        if (type) {
            auto& rb = o.addComponent<RigidBody>();
            rb.setBodyType(*type);
            rb.setGravityScale(gravityScale);
        }
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        c.setTrigger(trigger);
        o.addComponent<ContactProbe>();
        if (parent != nullptr)
            parent->addChild(std::move(owned));
        else
            rt.addRoot(std::move(owned));
        return o;
    }
    static std::vector<std::string>& log(SceneObject& o) { return o.getComponent<ContactProbe>()->log; }
    static RigidBody& body(SceneObject& o) { return *o.getComponent<RigidBody>(); }

    engine::Runtime rt;
};

using Log = std::vector<std::string>;

TEST_F(PhysicsTest, TheWorldIsMadeOnFirstUseAndGravityScaleZeroHoldsABodyStill) {
    EXPECT_EQ(rt.system<engine::PhysicsWorld>(), nullptr);
    SceneObject& still = box(nullptr, "still", {0, 0}, {1, 1}, false, BodyType::Dynamic, 0.0f);
    SceneObject& falling = box(nullptr, "falling", {5, 0}, {1, 1}, false, BodyType::Dynamic, 1.0f);
    ASSERT_NE(rt.system<engine::PhysicsWorld>(), nullptr);
    EXPECT_EQ(engine::PhysicsWorld::of(rt).gravity(), (Vec2{0.0f, -9.81f}));

    step(100);
    EXPECT_EQ(still.position().xy(), (Vec2{0, 0}));
    EXPECT_EQ(body(still).velocity(), (Vec2{0, 0}));
    // Box2D integrates the velocity first, then the position: after n steps v = n g dt, y = -g dt^2 n(n+1)/2.
    EXPECT_NEAR(body(falling).velocity().y, -9.81f * 0.02f * 100, 1e-3);
    EXPECT_NEAR(falling.position().y, -9.81f * 0.02f * 0.02f * 100 * 101 / 2, 1e-2);
    EXPECT_FLOAT_EQ(falling.position().x, 5.0f);
}

// A segment of the conveyor, as a plain object or as a carrier (a kinematic body that code moves).
SceneObject& segmentRoot(engine::Runtime& rt, std::string name, bool carrier) {
    SceneObject& segment = rt.createRoot(std::move(name));
    if (carrier) {
        auto& rb = segment.addComponent<RigidBody>();
        rb.setBodyType(BodyType::Kinematic);
        rb.setCarrier(true);
    }
    return segment;
}

TEST_F(PhysicsTest, ABodyUnderAMovingParentMovesWithItAndByItsOwnVelocity) {
    // The same scene twice, 10 units apart: a plain segment (its bodies teleported along) and a carrier
    // (its bodies carried by velocity) must end up alike.
    struct Lane {
        SceneObject* segment;
        SceneObject* rider;
        SceneObject* swimmer;
    };
    std::vector<Lane> lanes;
    for (const bool carrier : {false, true}) {
        const float y = carrier ? 10.0f : 0.0f;
        SceneObject& segment = segmentRoot(rt, carrier ? "carrier" : "plain", carrier);
        lanes.push_back({&segment, &box(&segment, "rider", {1, y + 2}, {1, 1}, true),
                         &box(&segment, "swimmer", {-3, y + 2}, {1, 1}, true)});
        body(*lanes.back().swimmer).setVelocity({1.0f, 0.0f});
    }
    for (int i = 1; i <= 10; ++i) {
        for (const Lane& l : lanes) // the conveyor, before the step
            l.segment->setLocalPosition({-0.5f * static_cast<float>(i), 0.0f, 0.0f});
        step();
    }
    for (const Lane& l : lanes) {
        SCOPED_TRACE(l.segment->name());
        const float y = l.segment->name() == "carrier" ? 10.0f : 0.0f;
        EXPECT_FLOAT_EQ(l.segment->position().x, -5.0f); // a carrier stays where its code put it
        EXPECT_NEAR(l.rider->position().x, -5.0f + 1.0f, 1e-4);
        EXPECT_NEAR(l.rider->position().y, y + 2.0f, 1e-5);
        EXPECT_NEAR(l.rider->localPosition().x, 1.0f, 1e-4); // written back in the parent's frame
        EXPECT_NEAR(l.swimmer->position().x, -5.0f - 3.0f + 10 * 0.02f * 1.0f, 1e-4);
        EXPECT_EQ(body(*l.swimmer).velocity(), (Vec2{1.0f, 0.0f})); // its own, not the one it rode with

        // A reset by code reaches the body before the next step.
        l.rider->setPosition({0.0f, y, 0.0f});
    }
    step();
    for (const Lane& l : lanes) {
        const float y = l.segment->name() == "carrier" ? 10.0f : 0.0f;
        EXPECT_NEAR(l.rider->position().x, 0.0f, 1e-5) << l.segment->name();
        EXPECT_NEAR(l.rider->position().y, y, 1e-5) << l.segment->name();
    }
}

TEST_F(PhysicsTest, ACarriedTriggerMeetsABodyTheStepAfterTheyComeTogether) {
    // A coin on a segment that moves 0.5 units a step towards a still swimmer: the coin's left edge passes
    // the swimmer's right edge with the move before step 9. Carried by velocity, Box2D finds the pair in
    // step 9 and reports it after step 10, as it does when the swimmer itself moves into something; a coin
    // teleported along (no carrier) touches at once. A placement that jumps across the swimmer is a
    // teleport and touches nothing on the way. Each case has a lane of its own, 10 units apart.
    struct Case {
        const char* name;
        bool carrier;
        std::vector<float> xs; // the segment's x before each step
        int reportedAfterStep; // 0: never
    };
    std::vector<float> steady;
    for (int i = 1; i <= 12; ++i)
        steady.push_back(-0.5f * static_cast<float>(i));
    const Case cases[] = {
        {"carried", true, steady, 10},
        {"teleported", false, steady, 9},
        {"placed across", true, {20, 19.5f, 19, -20, -20.5f, -21, -21.5f, -22, -22.5f, -23, -23.5f, -24}, 0},
    };
    std::vector<SceneObject*> segments, swimmers;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const float y = 10.0f * static_cast<float>(k);
        SceneObject& segment = segmentRoot(rt, cases[k].name, cases[k].carrier);
        box(&segment, "coin", {5.25f, y}, {1, 1}, true, std::nullopt);
        segments.push_back(&segment);
        swimmers.push_back(&box(nullptr, "swimmer", {0, y}, {1, 1}, false));
    }
    std::vector<int> reported(std::size(cases), 0);
    for (std::size_t i = 0; i < steady.size(); ++i) {
        for (std::size_t k = 0; k < std::size(cases); ++k)
            segments[k]->setLocalPosition({cases[k].xs[i], 0.0f, 0.0f});
        step();
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            if (reported[k] == 0 && !log(*swimmers[k]).empty()) reported[k] = static_cast<int>(i) + 1;
        }
    }
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(reported[k], cases[k].reportedAfterStep) << cases[k].name;
}

TEST_F(PhysicsTest, ASensorReportsBeginOncePerContactToBothSides) {
    box(nullptr, "water", {0, 0}, {4, 1}, true, std::nullopt); // a still trigger with no body of its own
    SceneObject& fish = box(nullptr, "fish", {0, 1.5f}, {0.5f, 0.5f}, false);
    body(fish).setVelocity({0.0f, -5.0f}); // 0.1 units a step: in after 8 steps, out after 18
    SceneObject& water = *rt.roots()[0];

    step(10); // not there yet, then inside for several steps
    EXPECT_EQ(log(fish), (Log{"trigger water [water-tag]"}));
    EXPECT_EQ(log(water), (Log{"trigger fish [fish-tag]"}));
    step(40); // out again below: a trigger reports no end
    EXPECT_EQ(log(fish).size(), 1u);

    fish.setPosition({0.0f, 0.0f, 0.0f}); // back in
    body(fish).setVelocity({0.0f, 0.0f});
    step(3);
    EXPECT_EQ(log(fish), (Log{"trigger water [water-tag]", "trigger water [water-tag]"}));
}

TEST_F(PhysicsTest, ASolidContactReportsBeginAndEndAndStopsTheBody) {
    SceneObject& ground = box(nullptr, "ground", {0, -1}, {10, 1}, false, std::nullopt);
    SceneObject& crate = box(nullptr, "crate", {0, 1}, {1, 1}, false, BodyType::Dynamic, 1.0f);
    step(60);
    EXPECT_EQ(log(crate), (Log{"begin ground [ground-tag]"}));
    EXPECT_EQ(log(ground), (Log{"begin crate [crate-tag]"}));
    EXPECT_NEAR(crate.position().y, 0.0f, 0.05f); // resting on the ground's top face at y = -0.5

    crate.setPosition({0.0f, 3.0f, 0.0f});
    step();
    EXPECT_EQ(log(crate), (Log{"begin ground [ground-tag]", "end ground [ground-tag]"}));
    EXPECT_EQ(log(ground), (Log{"begin crate [crate-tag]", "end crate [crate-tag]"}));
}

TEST_F(PhysicsTest, ContactsNeedADynamicBodyOnOneSide) {
    struct Case {
        std::optional<BodyType> a, b;
        bool reported;
    };
    const Case cases[] = {
        {BodyType::Dynamic, std::nullopt, true},        // a swimmer and a plain collider
        {BodyType::Dynamic, BodyType::Kinematic, true}, //
        {BodyType::Dynamic, BodyType::Dynamic, true},   // an obstacle with gravity scale 0 and the swimmer
        {BodyType::Kinematic, std::nullopt, false},     // Box2D does not look at these pairs
        {BodyType::Kinematic, BodyType::Kinematic, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row);
        const float x = 10.0f * static_cast<float>(row++);
        SceneObject& a = box(nullptr, "a", {x, 0}, {1, 1}, true, c.a);
        box(nullptr, "b", {x + 0.25f, 0}, {1, 1}, true, c.b);
        step();
        EXPECT_EQ(log(a).size(), c.reported ? 1u : 0u);
    }
}

TEST_F(PhysicsTest, DeactivatingAnObjectEndsItsCollisionsAndActivatingBeginsThemAgain) {
    SceneObject& surface = box(nullptr, "surface", {0, 0}, {4, 1}, false, std::nullopt);
    SceneObject& swimmer = box(nullptr, "swimmer", {0, -0.95f}, {1, 1}, false);
    step();
    ASSERT_EQ(log(swimmer), (Log{"begin surface [surface-tag]"}));

    surface.setActive(false);
    step();
    EXPECT_EQ(log(swimmer), (Log{"begin surface [surface-tag]", "end surface [surface-tag]"}));
    EXPECT_EQ(log(surface).size(), 1u); // an inactive object hears nothing
    surface.setActive(true);
    step();
    EXPECT_EQ(log(swimmer).back(), "begin surface [surface-tag]");
    EXPECT_EQ(log(swimmer).size(), 3u);

    // A handler that deactivates the other side during the reports: its end reaches the swimmer in the same
    // pass.
    swimmer.setPosition({0.0f, -5.0f, 0.0f});
    step();
    swimmer.getComponent<ContactProbe>()->deactivateOnBegin = true;
    swimmer.setPosition({0.0f, -0.95f, 0.0f});
    step();
    EXPECT_EQ(log(swimmer),
              (Log{"begin surface [surface-tag]", "end surface [surface-tag]", "begin surface [surface-tag]",
                   "end surface [surface-tag]", "begin surface [surface-tag]", "end surface [surface-tag]"}));
}

TEST_F(PhysicsTest, ForceActsForOneStepAndMovesSetTheNextPose) {
    SceneObject& o = box(nullptr, "swimmer", {0, 0}, {1, 1}, false, BodyType::Dynamic, 0.0f);
    RigidBody& rb = body(o);
    rb.setMass(2.0f);
    rb.addForce({0.0f, 200.0f});
    step();
    EXPECT_NEAR(rb.velocity().y, 200.0f / 2.0f * 0.02f, 1e-4);
    step();
    EXPECT_NEAR(rb.velocity().y, 2.0f, 1e-4); // no force in the second step

    rb.setVelocity({0.0f, 0.0f});
    rb.moveRotation(340.0f); // the same as -20: it turns the short way
    rb.movePosition({1.0f, 1.0f});
    step();
    EXPECT_NEAR(o.rotation(), -20.0f, 1e-3);
    EXPECT_NEAR(o.position().x, 1.0f, 1e-5);
    EXPECT_NEAR(o.position().y, 1.0f, 1e-5);
    EXPECT_EQ(rb.velocity(), (Vec2{0.0f, 0.0f})); // a move keeps the velocity the body had
    EXPECT_NEAR(rb.angularVelocity(), 0.0f, 1e-4);

    // Held in x: neither its velocity nor a slanted contact moves it sideways; code still may.
    rb.setFreezePositionX(true);
    rb.setVelocity({5.0f, 1.0f});
    box(nullptr, "slope", {1.6f, 1.0f}, {1, 1}, false, std::nullopt).setLocalRotation(45.0f);
    step(5);
    EXPECT_FLOAT_EQ(o.position().x, 1.0f);
    EXPECT_GT(o.position().y, 1.0f);
    rb.movePosition({-2.0f, 0.0f});
    step();
    EXPECT_NEAR(o.position().x, -2.0f, 1e-5);
    rb.setFreezePositionX(false);

    rb.setRotation(0.0f);
    rb.setFreezeRotation(true);
    rb.moveRotation(10.0f);
    step();
    EXPECT_FLOAT_EQ(o.rotation(), 0.0f);
    EXPECT_FLOAT_EQ(rb.mass(), 2.0f); // freezing keeps the declared mass
}

TEST_F(PhysicsTest, AConcavePolygonIsCutIntoPiecesYetReportsOnce) {
    // An L shape: concave, so it needs at least two convex pieces.
    const std::vector<Vec2> ell{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    EXPECT_EQ(engine::polygonProblem(ell), "");
    const auto pieces = engine::convexPieces(ell);
    ASSERT_GE(pieces.size(), 2u);
    float area = 0.0f;
    for (const auto& p : pieces) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Vec2 u = p[i], v = p[(i + 1) % p.size()];
            area += 0.5f * (u.x * v.y - v.x * u.y);
        }
    }
    EXPECT_NEAR(area, 5.0f, 1e-4);

    SceneObject& rock = rt.createRoot("rock");
    rock.addComponent<PolygonCollider>().setPoints(ell);
    rock.addComponent<ContactProbe>();
    // A box over the corner of the L touches both of its pieces.
    box(nullptr, "fish", {0.9f, 0.9f}, {0.6f, 0.6f}, false);
    step(2);
    EXPECT_EQ(log(rock), (Log{"begin fish [fish-tag]"}));
}

TEST(ConvexPiecesTest, PiecesAreConvexBox2DPolygonsCoveringTheOutlineAndFew) {
    auto ring = [](int n, float r, float inner) {
        std::vector<Vec2> out;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
            const float radius = i % 2 == 1 ? inner : r;
            out.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
        return out;
    };
    auto area = [](const std::vector<Vec2>& p) {
        float a = 0.0f;
        for (std::size_t i = 0; i < p.size(); ++i)
            a += 0.5f * (p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y);
        return a;
    };
    struct Case {
        const char* name;
        std::vector<Vec2> outline;
        std::size_t mostPieces;
    };
    std::vector<Vec2> clockwise = ring(16, 1.0f, 1.0f);
    std::reverse(clockwise.begin(), clockwise.end());
    const std::vector<Case> cases{
        {"an L", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}, 2},
        {"a round outline of 16 points", ring(16, 1.0f, 1.0f), 3},
        {"the same clockwise", clockwise, 3},
        {"a five-pointed star", ring(10, 1.0f, 0.4f), 6},
        {"a comb",
         {{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = engine::convexPieces(c.outline);
        EXPECT_LE(pieces.size(), c.mostPieces);
        float total = 0.0f;
        for (const auto& piece : pieces) {
            ASSERT_GE(piece.size(), 3u);
            ASSERT_LE(piece.size(), 8u); // Box2D's largest polygon
            for (std::size_t i = 0; i < piece.size(); ++i) {
                const Vec2 a = piece[i], b = piece[(i + 1) % piece.size()], d = piece[(i + 2) % piece.size()];
                EXPECT_GE((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), -1e-5f)
                    << "a corner turns right";
            }
            total += area(piece);
        }
        EXPECT_NEAR(total, std::fabs(area(c.outline)), 1e-4f);
    }
}

TEST_F(PhysicsTest, AColliderShownAgainHasTheOutlineItHasThen) {
    // Each changes its outline while hidden (as a segment out of play would) to reach a fish it missed.
    SceneObject& rock = rt.createRoot("rock");
    auto& polygon = rock.addComponent<PolygonCollider>();
    polygon.setPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    rock.addComponent<ContactProbe>();
    SceneObject& plank = box(nullptr, "plank", {0, 10}, {1, 1}, false, std::nullopt);
    box(nullptr, "fish", {3.0f, 0.5f}, {0.5f, 0.5f}, false);
    box(nullptr, "eel", {3.0f, 10.0f}, {0.5f, 0.5f}, false);
    step(2);
    EXPECT_EQ(log(rock), Log{});
    EXPECT_EQ(log(plank), Log{});

    rock.setActive(false);
    plank.setActive(false);
    step();
    polygon.setPoints({{0, 0}, {4, 0}, {4, 1}, {0, 1}});
    plank.getComponent<BoxCollider>()->setSize({8, 1});
    rock.setActive(true);
    plank.setActive(true);
    step(2);
    EXPECT_EQ(log(rock), (Log{"begin fish [fish-tag]"}));
    EXPECT_EQ(log(plank), (Log{"begin eel [eel-tag]"}));
}

TEST_F(PhysicsTest, DestroyingABodyForgetsItAndItsReports) {
    SceneObject& ground = box(nullptr, "ground", {0, -1}, {10, 1}, false, std::nullopt);
    SceneObject& crate = box(nullptr, "crate", {0, -0.05f}, {1, 1}, false);
    step();
    ASSERT_EQ(log(ground).size(), 1u);
    const int before = engine::PhysicsWorld::of(rt).bodyCount();
    rt.destroy(crate);
    step(2);
    EXPECT_EQ(engine::PhysicsWorld::of(rt).bodyCount(), before - 1);
    EXPECT_EQ(log(ground).size(), 1u); // no report names an object that is gone
}

TEST(PhysicsSceneTest, BodiesAndCollidersAreDeclaredInSceneFilesAndCheckedOnLoad) {
    engine::Runtime rt;
    engine::registerEngineTypes(rt.types());
    const std::string good = R"({"scene": "s", "objects": [
        {"name": "swimmer", "tag": "Player", "position": [0, 0], "components": [
            {"type": "BoxCollider", "size": [1.2, 0.8]},
            {"type": "RigidBody", "bodyType": "dynamic", "gravityScale": 0, "mass": 1, "freezeRotation": true}]},
        {"name": "water", "position": [0, 0], "components": [
            {"type": "PolygonCollider", "isTrigger": true, "points": [[-2, -0.5], [2, -0.5], [2, 0.5], [-2, 0.5]]},
            {"type": "ContactProbe"}]}]})";
    auto& registry = rt.types();
    if (registry.find("ContactProbe") == nullptr) registry.add<ContactProbe>("ContactProbe");
    auto loaded = engine::loadSceneText(good, "s.json", registry, nullptr);
    ASSERT_FALSE(loaded.error) << loaded.error->message();
    rt.enterScene(std::move(*loaded.scene));
    rt.frame(0.02);
    SceneObject& water = *rt.roots()[1];
    EXPECT_EQ(water.getComponent<ContactProbe>()->log, (Log{"trigger swimmer [Player]"}));
    // The collider came before the body on the swimmer: it is the body's shape all the same.
    EXPECT_EQ(rt.roots()[0]->getComponent<BoxCollider>()->attachedRigidBody(),
              rt.roots()[0]->getComponent<RigidBody>());

    struct Bad {
        const char* component;
        const char* path;
        const char* reason;
    };
    const Bad bad[] = {
        {R"({"type": "RigidBody", "bodyType": "wobbly"})", "/objects/0/components/0/bodyType",
         "expected \"dynamic\""},
        {R"({"type": "RigidBody", "mass": 0})", "/objects/0/components/0", "mass must be above 0"},
        {R"({"type": "BoxCollider", "size": [1, 0]})", "/objects/0/components/0", "size must be above 0"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [1, 0]]})", "/objects/0/components/0",
         "at least 3 points"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [2, 2], [2, 0], [0, 1]]})",
         "/objects/0/components/0", "edges 0 and 2 cross"},
        {R"({"type": "PolygonCollider", "points": [[0, 0], [1, 1], [2, 2]]})", "/objects/0/components/0",
         "no area"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.component);
        const std::string text =
            std::string(R"({"scene": "s", "objects": [{"name": "o", "components": [)") + b.component + "]}]}";
        auto r = engine::loadSceneText(text, "s.json", registry, nullptr);
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->path, b.path);
        EXPECT_NE(r.error->reason.find(b.reason), std::string::npos) << r.error->reason;
    }
}

} // namespace
