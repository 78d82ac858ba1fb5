// Collecting the frame from the scene: what is asked to draw, in which order, and where fixed-step
// motion is shown between its last two poses.
#include "engine/draw/camera.h"
#include "engine/draw/collector.h"
#include "engine/draw/sprite_renderer.h"
#include "engine/runtime.h"

#include <cmath>
#include <gtest/gtest.h>

using engine::DrawCommand;
using engine::Pose;
using engine::Vec2;
using engine::Vec3;

namespace {

// Draws one unit square at its object's pose, tagged by `order`.
class Box : public engine::Component, public engine::Drawable {
public:
    int tag = 0;
    engine::Vec2 offset; // from the object, in the object's frame (unrotated for the tests that use it)
    void collectDraw(engine::DrawList& list) const override {
        DrawCommand c;
        c.position = object().position().xy() + offset;
        c.rotation = object().rotation();
        c.order = tag;
        list.add(c);
    }
};

// A screen-space label: never moved by interpolation.
class Label : public engine::Component, public engine::Drawable {
public:
    void collectDraw(engine::DrawList& list) const override {
        DrawCommand c;
        c.space = engine::DrawSpace::Screen;
        c.position = object().position().xy();
        list.add(c);
    }
};

// Moves its object every fixed step, or every frame.
class Mover : public engine::Component {
public:
    Vec3 perStep;
    float turnPerStep = 0.0f;
    Vec3 perFrame;

protected:
    void onFixedStep() override {
        object().setLocalPosition(object().localPosition() + perStep);
        object().setLocalRotation(object().localRotation() + turnPerStep);
    }
    void onFrame() override { object().setLocalPosition(object().localPosition() + perFrame); }
};

class CollectorTest : public ::testing::Test {
protected:
    CollectorTest() { rt.addSystem(&collector); }
    ~CollectorTest() override { rt.removeSystem(&collector); }

    const engine::DrawList& collect() { return collector.collect(rt, {800, 600}); }
    // Runs a frame and collects what it shows (as the window does at the frame's end).
    const engine::DrawList& frame(double seconds) {
        rt.frame(seconds);
        return collect();
    }
    const DrawCommand& first(const engine::DrawList& list) { return list.commands().at(0); }

    engine::Runtime rt;
    engine::DrawCollector collector;
};

TEST(Interpolation, PosesBlendAlongTheShorterTurn) {
    const Pose a{{0, 0}, 350.0f};
    const Pose b{{2, -4}, 10.0f};
    const Pose half = engine::interpolatePose(a, b, 0.5f);
    EXPECT_FLOAT_EQ(half.position.x, 1.0f);
    EXPECT_FLOAT_EQ(half.position.y, -2.0f);
    EXPECT_NEAR(std::remainder(half.rotation, 360.0f), 0.0f, 1e-4);
    EXPECT_EQ(engine::interpolatePose(a, b, 0.0f), a);
    EXPECT_FLOAT_EQ(engine::interpolatePose(a, b, 1.0f).position.y, -4.0f);
    EXPECT_FLOAT_EQ(engine::interpolatePose(a, b, 2.0f).position.x, 2.0f); // clamped
}

TEST(Interpolation, MovingCommandsIsRigid) {
    // Two pictures of one object at (1, 0), one on it and one a unit to its right; the object is shown
    // a quarter turn further and at (0, 1) instead.
    DrawCommand cmds[3];
    cmds[0].position = {1, 0};
    cmds[1].position = {2, 0};
    cmds[1].rotation = 10.0f;
    cmds[2].space = engine::DrawSpace::Screen;
    cmds[2].position = {5, 5};
    engine::moveCommands(cmds, cmds + 3, {{1, 0}, 0.0f}, {{0, 1}, 90.0f});
    EXPECT_NEAR(cmds[0].position.x, 0.0f, 1e-5);
    EXPECT_NEAR(cmds[0].position.y, 1.0f, 1e-5);
    EXPECT_NEAR(cmds[1].position.x, 0.0f, 1e-5); // the offset turned with the object: now above it
    EXPECT_NEAR(cmds[1].position.y, 2.0f, 1e-5);
    EXPECT_NEAR(cmds[1].rotation, 100.0f, 1e-4);
    EXPECT_EQ(cmds[2].position, (Vec2{5, 5})); // screen space is not the world's
}

TEST_F(CollectorTest, AsksActiveEnabledDrawablesInSceneOrder) {
    engine::SceneObject& a = rt.createRoot("a");
    a.addComponent<Box>().tag = 1;
    engine::SceneObject& child = a.createChild("child");
    child.addComponent<Box>().tag = 2;
    engine::SceneObject& hidden = child.createChild("hidden");
    hidden.addComponent<Box>().tag = 99;
    hidden.setActive(false);
    engine::SceneObject& b = rt.createRoot("b");
    b.addComponent<Box>().tag = 3;
    b.addComponent<Box>().tag = 98;
    b.components().back()->setEnabled(false);
    b.addComponent<Box>().tag = 4;
    const engine::DrawList& list = collect();
    std::vector<int> tags;
    std::vector<std::uint32_t> sequence;
    for (const DrawCommand& c : list.commands()) {
        tags.push_back(c.order);
        sequence.push_back(c.sequence);
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sequence, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(list.screenSize, (Vec2{800, 600}));
}

TEST_F(CollectorTest, TheFirstCameraSetsTheView) {
    collect();
    EXPECT_EQ(collector.list().camera.center, (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(collector.list().camera.aspect, 800.0f / 600.0f);
    engine::SceneObject& cam = rt.createRoot("camera");
    cam.setLocalPosition({3, -1, -10});
    cam.addComponent<engine::Camera>().orthographicSize = 7.5f;
    engine::SceneObject& other = rt.createRoot("other camera");
    other.addComponent<engine::Camera>().orthographicSize = 2.0f;
    collect();
    EXPECT_EQ(collector.list().camera.center, (Vec2{3, -1}));
    EXPECT_FLOAT_EQ(collector.list().camera.orthographicSize, 7.5f);
}

TEST_F(CollectorTest, FixedStepMotionIsShownBetweenTheLastTwoSteps) {
    // 0.02 s steps; frames of 1/120 s: 2.4 frames a step. The box moves 0.1 a step (5 units a second).
    engine::SceneObject& o = rt.createRoot("swimmer");
    o.addComponent<Box>();
    o.addComponent<Mover>().perStep = {0.1f, 0, 0};
    collect();
    double time = 0.0;
    double worst = 0.0;
    std::vector<float> shown;
    for (int i = 0; i < 60; ++i) {
        time += 1.0 / 120.0;
        const float x = first(frame(1.0 / 120.0)).position.x;
        shown.push_back(x);
        if (i > 6) {
            // One step behind the simulation, and exactly on the straight line of the motion.
            const double expected = 5.0 * (time - 0.02);
            worst = std::max(worst, std::fabs(x - expected));
        }
    }
    EXPECT_LT(worst, 1e-4);
    // Every frame after the first step shows it further on: no frame repeats a picture.
    for (std::size_t i = 3; i < shown.size(); ++i)
        EXPECT_GT(shown[i], shown[i - 1]) << "frame " << i;
    // The simulation itself is not touched.
    EXPECT_NEAR(o.position().x, 0.1f * static_cast<float>(rt.fixedStepCount()), 1e-4);
}

TEST_F(CollectorTest, TheSameSpeedAtEveryDisplayRate) {
    // Whatever the rate, after a second the box is shown at the same place, and every frame moves it.
    for (double hz : {30.0, 60.0, 120.0, 144.0}) {
        engine::Runtime local;
        engine::DrawCollector c;
        local.addSystem(&c);
        engine::SceneObject& o = local.createRoot("o");
        o.addComponent<Box>();
        o.addComponent<Mover>().perStep = {0.08f, 0, 0}; // 4 units a second
        c.collect(local, {800, 600});
        float last = -1.0f;
        for (int i = 0; i < static_cast<int>(hz); ++i) {
            local.frame(1.0 / hz);
            const float x = c.collect(local, {800, 600}).commands().at(0).position.x;
            if (i > static_cast<int>(hz / 10)) {
                EXPECT_GT(x, last) << hz << " Hz, frame " << i;
            }
            last = x;
        }
        EXPECT_NEAR(last, 4.0f * (1.0f - 0.02f), 0.01f) << hz << " Hz";
        local.removeSystem(&c);
    }
}

TEST_F(CollectorTest, RotationAndChildrenFollow) {
    engine::SceneObject& segment = rt.createRoot("segment");
    segment.addComponent<Mover>().perStep = {-0.2f, 0, 0};
    engine::SceneObject& fish = segment.createChild("fish");
    fish.setLocalPosition({1, 0, 0});
    fish.addComponent<Box>();
    fish.addComponent<Mover>().turnPerStep = 10.0f;
    collect();
    frame(0.02);
    frame(0.02); // two steps: the fish at x 0.6, turned 20 degrees (x 0.8 and 10 degrees a step before)
    const DrawCommand& c = first(frame(0.01)); // half a step later: half way between the two
    EXPECT_NEAR(c.position.x, 0.7f, 1e-4);
    EXPECT_NEAR(c.rotation, 15.0f, 1e-3);
}

TEST_F(CollectorTest, FrameMotionJumpsAndReturnsAreShownAsTheyAre) {
    engine::SceneObject& o = rt.createRoot("o");
    o.addComponent<Box>();
    Mover& m = o.addComponent<Mover>();
    m.perStep = {0.1f, 0, 0};
    engine::SceneObject& label = rt.createRoot("label");
    label.setLocalPosition({100, 50, 0});
    label.addComponent<Label>();
    collect();
    frame(0.02);
    frame(0.03);
    EXPECT_NEAR(first(collect()).position.x, 0.15f, 1e-4); // interpolated: half a step behind 0.2
    EXPECT_EQ(collector.list().commands().at(1).position, (Vec2{100, 50}));

    // Moved by frame code (a reset): shown at once where it is, and the next steps go on from there.
    m.perFrame = {5, 0, 0};
    EXPECT_NEAR(first(frame(0.005)).position.x, 5.2f, 1e-4);
    m.perFrame = {};
    EXPECT_NEAR(first(frame(0.015)).position.x, 5.25f, 1e-4); // 5.2 -> 5.3, half way

    // A jump inside a fixed step is not swept across the screen.
    m.perStep = {3, 0, 0};
    frame(0.02);
    EXPECT_NEAR(first(collect()).position.x, o.position().x, 1e-4);

    // Hidden for a while and back elsewhere: shown where it is, not sliding from where it was.
    m.perStep = {0.1f, 0, 0};
    o.setActive(false);
    frame(0.02);
    frame(0.02);
    o.setLocalPosition({-4, 2, 0});
    o.setActive(true);
    const DrawCommand& back = first(frame(0.001));
    EXPECT_NEAR(back.position.x, -4.0f, 1e-4);
    EXPECT_NEAR(back.position.y, 2.0f, 1e-4);
}

TEST_F(CollectorTest, PausedTimeHoldsThePicture) {
    engine::SceneObject& o = rt.createRoot("o");
    o.addComponent<Box>();
    o.addComponent<Mover>().perStep = {0.1f, 0, 0};
    collect();
    frame(0.02);
    frame(0.01);
    const float before = first(collect()).position.x;
    rt.clock().setTimeScale(0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(first(frame(1.0 / 60.0)).position.x, before);
}

TEST_F(CollectorTest, DestroyedObjectsAreForgotten) {
    engine::SceneObject& o = rt.createRoot("o");
    o.addComponent<Box>();
    o.addComponent<Mover>().perStep = {0.1f, 0, 0};
    engine::SceneObject& keep = rt.createRoot("keep");
    keep.addComponent<Box>();
    collect();
    frame(0.02);
    rt.destroy(o);
    frame(0.02); // the object goes at the end of this frame, then a step runs next frame without it
    frame(0.02);
    EXPECT_EQ(collect().commands().size(), 1u);
}

TEST_F(CollectorTest, AllSpritesIncludesTheOnesNotShown) {
    // A segment waiting off stage: its pictures are wanted for rasterising ahead, not for the frame.
    engine::SceneObject& segment = rt.createRoot("segment");
    engine::SceneObject& boat = segment.createChild("boat");
    boat.setLocalPosition({3, 2, 0});
    boat.addComponent<engine::SpriteRenderer>().size = {3, 1.5f};
    segment.setActive(false);
    rt.createRoot("box").addComponent<Box>();
    EXPECT_EQ(collect().commands().size(), 1u);
    engine::DrawList ahead;
    engine::DrawCollector::collectAllSprites(rt, ahead);
    ASSERT_EQ(ahead.commands().size(), 1u);
    EXPECT_EQ(ahead.commands()[0].position, (Vec2{3, 2}));
    EXPECT_EQ(ahead.commands()[0].size, (Vec2{3, 1.5f}));
}

TEST(StepFraction, IsTheAccumulatorOverTheStep) {
    engine::Clock clock;
    EXPECT_FLOAT_EQ(clock.stepFraction(), 0.0f);
    EXPECT_EQ(clock.beginFrame(0.025), 1);
    EXPECT_NEAR(clock.stepFraction(), 0.25f, 1e-5);
    EXPECT_EQ(clock.beginFrame(0.01), 0);
    EXPECT_NEAR(clock.stepFraction(), 0.75f, 1e-5);
    clock.discardBacklog();
    EXPECT_FLOAT_EQ(clock.stepFraction(), 0.0f);
}

} // namespace
