// The pollution props: the oil slick's variant draw and its growth within 1.2 segment widths up to the full
// scale, and the screw's spin at each return to play.
#include "obstacle_fixture.h"
#include "obstacles/oil_transform.h"
#include "obstacles/screw_control.h"

#include <map>

using engine::SceneObject;
using engine::Vec3;

namespace {

class PropsTest : public ObstacleTest {
protected:
    // Builds the scene text of one object named Oil at (x, 0) relative to the segment. The scale
    // is pasted in as JSON text, so it has to be a bracketed array.
    static std::string slick(float x, int variants, const std::string& scale = "[1, 1]") {
        std::string s = R"({"name": "Oil", "position": [)" + std::to_string(x) + R"(, 0], "scale": )" +
                        scale + R"(, "components": [{"type": "oilTransform", "scale": 1}], "children": [)";
        for (int i = 0; i < variants; ++i)
            s += std::string(i > 0 ? "," : "") + R"({"name": "L)" + std::to_string(i) +
                 R"(", "components": [{"type": "SpriteRenderer"}]})";
        return s + "]}";
    }
    // Returns the index of the active child, or -1 if none is active. A second active child fails
    // the expectation, and the later index is returned.
    int shownVariant() const {
        int shown = -1;
        for (std::size_t i = 0; i < child("Oil").childCount(); ++i) {
            if (child("Oil").child(i)->activeSelf()) {
                EXPECT_EQ(shown, -1) << "one variant at a time";
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
};

TEST_F(PropsTest, ASlickShowsOneOfItsVariantsButNeverTheLastUnlessItIsTheOnlyOne) {
    for (int variants : {1, 3}) {
        SCOPED_TRACE(variants);
        freshRuntime();
        // At 50 units the slick is far beyond 1.2 widths (12 units), so growth plays no part in
        // the draw.
        load({slick(50.0f, variants)});
        steps(1);
        std::map<int, int> counts;
        for (int i = 0; i < 200; ++i) {
            // The first pass reads the draw made at load, so 200 draws need just 199 replays.
            if (i > 0) replay();
            ++counts[shownVariant()];
        }
        if (variants == 1) {
            EXPECT_EQ(counts, (std::map<int, int>{{0, 200}}));
        } else {
            EXPECT_EQ(counts.count(2), 0u);
            // An even draw between two variants gives about 100 each; 60 leaves room for chance.
            EXPECT_GT(counts[0], 60);
            EXPECT_GT(counts[1], 60);
        }
    }
}

TEST_F(PropsTest, ASlickSpreadsWithinOnePointTwoWidthsFromPointSixUntilItsFullScale) {
    // The first showing keeps its scene scale; it is past the full scale here, so it does not grow.
    load({slick(0.0f, 2, "[2, 2]")}, 1.3f * kSceneSize);
    steps(3);
    EXPECT_EQ(child("Oil").localScale(), (Vec3{2.0f, 2.0f, 1.0f}));

    // From the second showing on, the slick starts at 0.6 with z at 0, whatever scale the scene
    // gave it.
    replay();
    EXPECT_EQ(child("Oil").localScale(), (Vec3{0.6f, 0.6f, 0.0f}));
    steps(10);
    EXPECT_EQ(child("Oil").localScale(), (Vec3{0.6f, 0.6f, 0.0f})) << "1.3 widths out: no growth";

    // 11.9 units, just inside the limit of 12.
    segment().setPosition({1.19f * kSceneSize, 0.0f, 0.0f});
    int grown = 0;
    // The break skips the increment, so grown counts just the steps that changed the scale. The
    // cap of 60 ends the loop if growth never stops.
    for (float last = 0.6f; grown < 60; ++grown) {
        steps(1);
        const Vec3 s = child("Oil").localScale();
        if (s.y == last) break;
        EXPECT_NEAR(s.y - last, 1.0f * kStep, 1e-6) << "scale per second times the step";
        EXPECT_EQ(s.x, s.y);
        last = s.y;
    }
    // From 0.6 to 1.56 at 0.02 a step: 0.96 / 0.02 = 48.
    EXPECT_EQ(grown, 48);
    EXPECT_NEAR(child("Oil").localScale().y, 1.56f, 1e-4);
    steps(20);
    EXPECT_NEAR(child("Oil").localScale().y, 1.56f, 1e-4);
}

TEST_F(PropsTest, AScrewSpinsAtItsTurnSpeedAgainEachTimeItsSegmentComesBack) {
    load({R"({"name": "Screw", "components": [{"type": "RigidBody", "gravityScale": 0},
              {"type": "screwControl", "turnSpeed": 90}]})"});
    steps(1);
    auto* body = child("Screw").getComponent<engine::RigidBody>();
    EXPECT_NEAR(body->angularVelocity(), 90.0f, 1e-3);
    // Taken after the first step, so the 50 steps of 0.02 s are measured from wherever the screw
    // then stands.
    const float before = child("Screw").rotation();
    steps(50);
    EXPECT_NEAR(child("Screw").rotation() - before, 90.0f, 0.01f) << "one second at 90 degrees a second";

    for (int comeback = 0; comeback < 2; ++comeback) {
        body->setAngularVelocity(-15.0f); // knocked off its rate while in play
        // No step follows before the check, so the rate has to be restored during the enabling
        // itself.
        replay();
        EXPECT_NEAR(body->angularVelocity(), 90.0f, 1e-3);
    }
}

} // namespace
