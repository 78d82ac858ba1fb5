// The obstacle base: one variant per enabling drawn without the last one, the wait until the obstacle is
// one segment width from the origin and a single start of motion per enabling, the surface report filter,
// the wave reports passed on untested, and the load checks on obstacle content.
#include "engine/physics/collider.h"
#include "obstacle_fixture.h"
#include "obstacles/obstacle_ground.h"

#include <map>

using engine::SceneObject;
using engine::Vec2;

namespace {

class ObstacleBaseTest : public ObstacleTest {};

// Counts the trigger contacts that reach its object.
class ContactCounter : public engine::Behaviour {
public:
    int touches = 0;

protected:
    void onTriggerBegin(const engine::Contact&) override { ++touches; }
};

TEST_F(ObstacleBaseTest, EachEnablingShowsOneVariantAndNeverTheLastUnlessItIsTheOnlyOne) {
    struct Case {
        int variants;
        std::vector<int> shown; // the variants that may come up
    };
    const Case cases[] = {{1, {0}}, {2, {0}}, {3, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variants);
        freshRuntime();
        load({obstacle("O", "ObstacleGround", c.variants, 0.0f, 0.0f)});
        steps(1);
        auto& o = kind<ObstacleGround>("O");
        std::map<int, int> counts;
        const int enablings = 400;
        for (int i = 0; i < enablings; ++i) {
            if (i > 0) replay();
            int active = -1, activeCount = 0;
            for (int v = 0; v < c.variants; ++v) {
                if (o.object().child(static_cast<std::size_t>(v))->activeSelf()) {
                    active = v;
                    ++activeCount;
                }
            }
            ASSERT_EQ(activeCount, 1);
            EXPECT_EQ(o.ActiveChild, o.object().child(static_cast<std::size_t>(active)));
            EXPECT_EQ(o.ACRigidbody, o.ActiveChild->getComponent<engine::RigidBody>());
            ++counts[active];
        }
        std::vector<int> seen;
        for (const auto& [v, n] : counts)
            seen.push_back(v);
        EXPECT_EQ(seen, c.shown);
        if (c.variants == 3) {
            EXPECT_NEAR(counts[0], enablings / 2, 50);
            EXPECT_NEAR(counts[1], enablings / 2, 50);
        }
    }
}

TEST_F(ObstacleBaseTest, MotionStartsOncePerEnablingWhenTheObstacleComesWithinOneSegmentWidth) {
    // The segment enters at 2.2 widths; the obstacle sits 0.5 into it.
    load({obstacle("O", "ProbeObstacle", 2, 0.5f, 1.0f)}, 2.2f * kSceneSize);
    auto& probe = kind<ProbeObstacle>("O");
    auto slide = [&](float to) {
        segment().setPosition({to, 0.0f, 0.0f});
        steps(1);
    };
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        // Waiting: shown, but no motion of its own.
        for (float x = 2.2f * kSceneSize; x >= kSceneSize - 0.5f; x -= 1.0f) {
            slide(x);
            EXPECT_EQ(probe.startMovements, pass - 1) << "segment at " << x;
            EXPECT_EQ(probe.ACRigidbody->velocity(), (Vec2{0.0f, 0.0f}));
        }
        slide(kSceneSize - 0.51f); // the obstacle is now just left of one width
        EXPECT_EQ(probe.startMovements, pass);
        // Velocity rule: the motion vector times the fixed step length.
        EXPECT_FLOAT_EQ(probe.ACRigidbody->velocity().x, 40.0f * kStep);
        EXPECT_FLOAT_EQ(probe.ACRigidbody->velocity().y, 0.0f);
        for (float x = kSceneSize - 2.0f; x > -2.0f * kSceneSize; x -= 3.0f)
            slide(x);
        EXPECT_EQ(probe.startMovements, pass) << "once per enabling";

        retireAndPlace(2.2f * kSceneSize);
    }
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(probe.enables, 3) << "the first-frame enabling and two returns to play";
}

TEST_F(ObstacleBaseTest, SurfaceReportsReachTheKindOnlyForTheShownVariantRisingWhileInPlay) {
    load({obstacle("O", "ProbeObstacle", 3, 0.0f, 0.0f), obstacle("Other", "ProbeObstacle", 1, 3.0f, 0.0f)});
    steps(1);
    auto& probe = kind<ProbeObstacle>("O");
    SceneObject* other = kind<ProbeObstacle>("Other").ActiveChild;
    SceneObject* inactive = probe.object().child(2); // the last variant is never shown
    ASSERT_FALSE(inactive->activeSelf());

    struct Case {
        const char* what;
        SceneObject* obj;
        float vy;
        int calls;
    };
    const Case cases[] = {
        {"another obstacle's variant", other, 1.0f, 0},
        {"an inactive variant", inactive, 1.0f, 0},
        {"the shown variant sinking", probe.ActiveChild, -1.0f, 0},
        {"the shown variant moving level", probe.ActiveChild, 0.0f, 0},
        {"the shown variant rising", probe.ActiveChild, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        probe.surfaces = 0;
        probe.ACRigidbody->setVelocity({0.0f, c.vy});
        surface(c.obj);
        EXPECT_EQ(probe.surfaces, c.calls);
    }

    // Out of play: the segment is retired with the variant still rising.
    probe.surfaces = 0;
    segment().setActive(false);
    surface(probe.ActiveChild);
    EXPECT_EQ(probe.surfaces, 0);
}

TEST_F(ObstacleBaseTest, WaveReportsGoToTheKindWithoutATestOfTheBase) {
    load({obstacle("O", "ProbeObstacle", 1, 0.0f, 0.0f)});
    steps(1);
    auto& probe = kind<ProbeObstacle>("O");
    SceneObject& stranger = rt().createRoot("Stranger");
    wave(&stranger);
    wave(probe.ActiveChild);
    segment().setActive(false);
    wave(nullptr);
    EXPECT_EQ(probe.waveObjects, (std::vector<SceneObject*>{&stranger, probe.ActiveChild, nullptr}));
}

TEST_F(ObstacleBaseTest, AVariantShownAgainStartsWhereTheScenePlacedItWithoutItsOldVelocity) {
    const std::string placed = R"(, "position": [0.5, -0.25], "rotation": 10)";
    load({R"({"name": "O", "components": [{"type": "ProbeObstacle"}], "children": [)" +
          variant("V0", placed) + "]}"},
         0.0f);
    steps(30); // 0.6 s at 0.8 units a second
    auto& probe = kind<ProbeObstacle>("O");
    ASSERT_EQ(probe.startMovements, 1);
    probe.ACRigidbody->setAngularVelocity(45.0f);
    probe.ActiveChild->setRotation(35.0f); // a fish's tilt along its path
    ASSERT_GT(probe.ActiveChild->localPosition().x, 0.9f) << "it travelled while shown";

    retireAndPlace(2.2f * kSceneSize);
    EXPECT_EQ(probe.ACRigidbody->velocity(), (Vec2{0.0f, 0.0f}));
    EXPECT_EQ(probe.ACRigidbody->angularVelocity(), 0.0f);
    // Each showing starts from the look's own place in the obstacle, not from where the last one ended.
    EXPECT_EQ(probe.ActiveChild->localPosition(), (engine::Vec3{0.5f, -0.25f, 0.0f}));
    EXPECT_EQ(probe.ActiveChild->localRotation(), 10.0f);
    EXPECT_NEAR(probe.ActiveChild->position().x, 2.2f * kSceneSize + 0.5f, 1e-5);
    const float x = probe.ActiveChild->position().x;
    steps(5);
    EXPECT_NEAR(probe.ActiveChild->position().x, x, 1e-5);
    EXPECT_EQ(probe.object().position().z, 0.0f);
}

TEST_F(ObstacleBaseTest, FaultyObstacleContentIsRefusedAtLoadNamingWhereAndWhy) {
    const std::string body = R"({"type": "RigidBody", "gravityScale": 0})";
    const std::string box = R"({"type": "BoxCollider", "isTrigger": true})";
    const std::string polygon = R"({"type": "PolygonCollider", "points": [[0, 0], [1, 0], [0, 1]]})";
    const std::string sprite = R"({"type": "SpriteRenderer"})";
    auto obstacleWith = [](const std::string& kind, const std::string& children) {
        return R"({"name": "O", "components": [{"type": ")" + kind + R"("}], "children": [)" + children +
               "]}";
    };
    auto look = [](const std::string& components, const std::string& tag = "Obstacle",
                   const std::string& children = "") {
        return R"({"name": "V", "tag": ")" + tag + R"(", "components": [)" + components + "]" +
               (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
    };
    const std::string picture = R"({"name": "P", "components": [)" + body + "," + sprite + "]}";
    struct Case {
        std::string object;
        std::string reason;
    };
    const Case cases[] = {
        {obstacleWith("ObstacleGround", ""), "\"O\" needs at least 1 children"},
        {obstacleWith("ObstacleJellyfish", look(box)), "\"O/V\" needs a RigidBody"},
        {obstacleWith("ObstacleFloating", look(R"({"type": "RigidBody", "bodyType": "kinematic"},)" + box)),
         "a variant's rigid body must be dynamic"},
        {obstacleWith("ObstacleGround", look(body)), "\"O/V\" needs a Collider"},
        {obstacleWith("ObstacleGround", look(body + "," + box, "obstacle")), "needs the tag \"Obstacle\""},
        {obstacleWith("ObstacleFish", look(body + "," + box)), "\"O/V\" needs a SpriteRenderer"},
        {obstacleWith("ObstacleBoat", look(body + "," + box, "Obstacle", picture)),
         "\"O/V\" needs a PolygonCollider"},
        {obstacleWith("ObstacleBoat", look(body + "," + polygon)), "\"O/V\" needs at least 1 children"},
        {obstacleWith("ObstacleBoat", look(body + "," + polygon, "Obstacle",
                                           R"({"name": "P", "components": [)" + sprite + "]}")),
         "\"O/V/P\" needs a RigidBody"},
        {obstacleWith("ObstacleSailingBoat", look(body + "," + box)), "\"O/V\" needs a PolygonCollider"},
        {R"({"name": "Oil", "components": [{"type": "oilTransform", "scale": 1}]})",
         "\"Oil\" needs at least 1"},
        {R"({"name": "Screw", "components": [{"type": "screwControl", "turnSpeed": 90}]})",
         "\"Screw\" needs a RigidBody"},
        {R"({"name": "Screw", "components": [{"type": "RigidBody", "freezeRotation": true},
                                             {"type": "screwControl", "turnSpeed": 90}]})",
         "must be free to turn"},
        {R"({"name": "Stone", "components": [{"type": "SteineColor"}]})", "\"Stone\" needs a SpriteRenderer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto result = engine::loadSceneText(R"({"scene": "T", "objects": [)" + c.object + "]}", "faulty.json",
                                            rt().types(), &rt().assets());
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->file, "faulty.json");
        EXPECT_EQ(result.error->path.rfind("/objects/0/components/", 0), 0u) << result.error->path;
        EXPECT_NE(result.error->reason.find(c.reason), std::string::npos) << result.error->reason;
    }
}

} // namespace

namespace {

// A segment comes into play where it was parked and is placed at once, in the same frame: its obstacle takes
// part in contacts only at the new place, where it is drawn.
TEST_F(ObstacleBaseTest, ASegmentPutInPlayTouchesNothingAtThePlaceWhereItWasParked) {
    if (rt().types().find("ContactCounter") == nullptr) rt().types().add<ContactCounter>("ContactCounter");
    load({obstacle("O", "ProbeObstacle", 1, 0.0f, 0.0f)}, 40.0f);
    // A swimmer-like body where the segment will be parked: dynamic, so contacts with it are reported.
    SceneObject& swimmer = rt().createRoot("Swimmer");
    swimmer.setActive(false);
    swimmer.addComponent<engine::RigidBody>().setGravityScale(0.0f);
    swimmer.addComponent<engine::BoxCollider>();
    auto& counter = swimmer.addComponent<ContactCounter>();
    swimmer.setActive(true);
    steps(2);
    ASSERT_EQ(counter.touches, 0);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Parked over the swimmer while out of play, then put in play and placed far away.
        segment().setActive(false);
        segment().setPosition({0.0f, 0.0f, 0.0f});
        steps(2);
        segment().setActive(true);
        segment().setPosition({40.0f, 0.0f, 0.0f});
        steps(3);
        EXPECT_EQ(counter.touches, 0);
    }
    // Placed over the swimmer, it does touch it: the counter hears contacts.
    segment().setActive(false);
    segment().setActive(true);
    segment().setPosition({0.0f, 0.0f, 0.0f});
    steps(2);
    EXPECT_EQ(counter.touches, 1);
}

} // namespace
