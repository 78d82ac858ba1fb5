// The segment conveyor: the draw without repeats, the first recycling, the joins, and the states a run goes
// through (idle, playing, stopped, reset, restarted).
#include "core/game_manager.h"
#include "world/scene_admin.h"
#include "world/scene_control.h"
#include "world_fixture.h"

#include <algorithm>
#include <map>
#include <set>

using engine::SceneObject;

namespace {

class ConveyorTest : public WorldTest {
protected:
    void load(int pool, float sceneSize, float scrollingSpeed) {
        size_ = sceneSize;
        enter(sceneJson({managerJson(scrollingSpeed), conveyorJson(pool, sceneSize)}));
        admin_ = rt().findObjectOfType<SceneAdmin>();
        ASSERT_NE(admin_, nullptr);
    }
    SceneObject& conveyor() const { return admin_->object(); }
    SceneObject& segment(int i) const { return *conveyor().child(static_cast<std::size_t>(i)); }

    std::vector<SceneObject*> inPlay() const {
        std::vector<SceneObject*> out;
        for (const auto& c : conveyor().children()) {
            if (c->activeSelf()) out.push_back(c.get());
        }
        return out;
    }
    // The in-play segments from left to right.
    std::vector<float> xs() const {
        std::vector<float> out;
        for (SceneObject* s : inPlay())
            out.push_back(s->position().x);
        std::sort(out.begin(), out.end());
        return out;
    }

    SceneAdmin* admin_ = nullptr;
    float size_ = 0.0f;
};

TEST_F(ConveyorTest, TakesTheWorldVelocityAndHidesThePoolWhenCreated) {
    load(5, 4.0f, -16.0f);
    EXPECT_EQ(admin_->movement, (engine::Vec3{-16.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(inPlay().empty());
    // Idle: every segment stays at its scene position.
    EXPECT_EQ(segment(3).position(), (engine::Vec3{103.0f, 1.5f, 0.0f}));
    run(10);
    EXPECT_EQ(segment(3).position(), (engine::Vec3{103.0f, 1.5f, 0.0f}));
}

TEST_F(ConveyorTest, FirstRecyclingComesAfterThreeWidthsAndPlacesTheNewSegmentAtTwoPointTwo) {
    // 16 units/s at 1/64 s a step: a quarter unit a step; the oldest reaches -2 widths (-8) in step 48.
    load(5, 4.0f, -16.0f);
    admin_->ResetScenes();
    GameManager::Instance->StartGame();
    EXPECT_EQ(xs(), (std::vector<float>{4.0f, 8.0f, 12.0f, 16.0f}));
    for (SceneObject* s : inPlay())
        EXPECT_EQ(s->position().y, 0.0f);
    const std::vector<SceneObject*> before = inPlay();

    run(47);
    EXPECT_EQ(inPlay(), before);
    EXPECT_EQ(xs(), (std::vector<float>{-7.75f, -3.75f, 0.25f, 4.25f}));

    run(1);
    EXPECT_EQ(xs(), (std::vector<float>{-4.0f, 0.0f, 4.0f, 8.8f}));
    EXPECT_EQ(inPlay().size(), 4u);
}

TEST_F(ConveyorTest, ThreeJoinsOfFourAreFlushAndTheFourthLeavesAFifthOfAWidth) {
    // 15 units/s does not divide the widths evenly, so the recycling test overshoots by up to one step.
    load(6, 4.0f, -15.0f);
    admin_->ResetScenes();
    GameManager::Instance->StartGame();
    const float perFrame = 15.0f / 64.0f;
    std::vector<SceneObject*> previous = inPlay();
    std::vector<float> joins; // new segment minus its left neighbour, at each recycling
    for (int frame = 0; frame < 4000 && joins.size() < 40; ++frame) {
        run(1);
        std::vector<SceneObject*> now = inPlay();
        ASSERT_EQ(now.size(), 4u) << "frame " << frame;
        for (SceneObject* s : now) {
            if (std::find(previous.begin(), previous.end(), s) != previous.end()) continue;
            float left = -1e9f;
            for (SceneObject* o : now) {
                if (o != s) left = std::max(left, o->position().x);
            }
            EXPECT_NEAR(s->position().x, 2.2f * size_, 1e-4);
            joins.push_back(s->position().x - left);
        }
        previous = now;
    }
    ASSERT_EQ(joins.size(), 40u);
    for (std::size_t k = 0; k < joins.size(); ++k) {
        const float expected = (k % 4 == 0 ? 1.2f : 1.0f) * size_;
        EXPECT_NEAR(joins[k], expected, perFrame + 1e-3) << "recycling " << k;
    }
}

TEST_F(ConveyorTest, OverALongRunNoSegmentIsInPlayTwiceAndEachComesUpEquallyOften) {
    for (const int pool : {5, 6, 8}) {
        SCOPED_TRACE(testing::Message() << "pool of " << pool);
        freshRuntime();
        // Two units a step against a width of 4: a recycling every other frame or so.
        load(pool, 4.0f, -128.0f);
        TraceCapture trace(rt());
        admin_->ResetScenes();
        GameManager::Instance->StartGame();
        std::map<int, int> placed;
        for (const auto& r : trace.take("segment"))
            ++placed[r["pool"].get<int>()];
        int recyclings = 0;
        for (int frame = 0; frame < 24000; ++frame) {
            run(1);
            const auto records = trace.take("segment");
            ASSERT_LE(records.size(), 1u) << "at most one recycling a frame";
            std::set<SceneObject*> distinct;
            for (SceneObject* s : inPlay())
                distinct.insert(s);
            ASSERT_EQ(distinct.size(), 4u) << "frame " << frame;
            for (const auto& r : records) {
                ++placed[r["pool"].get<int>()];
                ++recyclings;
                // The trace names the pool index of the segment that is now in play, and where it went.
                EXPECT_TRUE(segment(r["pool"].get<int>()).activeSelf());
                EXPECT_FLOAT_EQ(r["x"].get<float>(), 2.2f * size_);
            }
        }
        ASSERT_GT(recyclings, 10000);
        ASSERT_EQ(placed.size(), static_cast<std::size_t>(pool));
        // Each refill draws every segment out of play exactly once, so the counts stay within a draw or two
        // of each other however long the run (measured: within one of the mean).
        const double mean = static_cast<double>(recyclings + SceneAdmin::kInPlay) / pool;
        for (const auto& [index, count] : placed)
            EXPECT_LE(std::abs(count - mean), 2.0) << "segment " << index;
    }
}

TEST_F(ConveyorTest, TheFourPlacedAfterAResetNeverIncludeThePoolsLastSegment) {
    load(7, 4.0f, -16.0f);
    std::map<int, int> chosen;
    for (int round = 0; round < 300; ++round) {
        admin_->ResetScenes();
        admin_->StartMovement();
        ASSERT_FALSE(segment(6).activeSelf()) << "round " << round;
        ASSERT_EQ(inPlay().size(), 4u);
        for (int i = 0; i < 6; ++i)
            chosen[i] += segment(i).activeSelf() ? 1 : 0;
        run(1 + round % 7); // vary how far they travelled
        admin_->StopMovement();
    }
    // All the others do come up.
    for (int i = 0; i < 6; ++i)
        EXPECT_GT(chosen[i], 100) << "segment " << i;
}

TEST_F(ConveyorTest, StopFreezesResetParksAtZeroKeepingYAndRestartPlacesAfresh) {
    load(5, 4.0f, -16.0f);
    admin_->ResetScenes();
    // Reset: all inactive at x = 0 with their own y.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(segment(i).activeSelf());
        EXPECT_EQ(segment(i).position(), (engine::Vec3{0.0f, 1.5f, 0.0f}));
    }
    GameManager::Instance->StartGame();
    run(100); // two recyclings
    GameManager::Instance->EndGame();
    const std::vector<SceneObject*> stopped = inPlay();
    const std::vector<float> where = xs();
    ASSERT_EQ(stopped.size(), 4u);
    run(200); // frozen: no motion and no recycling
    EXPECT_EQ(inPlay(), stopped);
    EXPECT_EQ(xs(), where);

    stopped[0]->setPosition({stopped[0]->position().x, 2.5f, 0.0f});
    admin_->ResetScenes();
    EXPECT_TRUE(inPlay().empty());
    EXPECT_EQ(stopped[0]->position(), (engine::Vec3{0.0f, 2.5f, 0.0f}));

    GameManager::Instance->StartGame();
    EXPECT_EQ(xs(), (std::vector<float>{4.0f, 8.0f, 12.0f, 16.0f}));
    for (SceneObject* s : inPlay())
        EXPECT_EQ(s->position().y, 0.0f);
    EXPECT_FALSE(segment(4).activeSelf());
    run(4);
    EXPECT_EQ(xs(), (std::vector<float>{3.0f, 7.0f, 11.0f, 15.0f}));
}

TEST_F(ConveyorTest, ARestartWithoutResetLeavesOldSegmentsWhereTheyStoppedAndRedrawnOnesStill) {
    load(8, 4.0f, -16.0f);
    admin_->ResetScenes();
    GameManager::Instance->StartGame();
    run(130);
    GameManager::Instance->EndGame();
    std::map<SceneObject*, float> stoppedAt;
    for (SceneObject* s : inPlay())
        stoppedAt[s] = s->position().x;

    TraceCapture trace(rt());
    GameManager::Instance->StartGame();
    std::set<SceneObject*> drawn;
    for (const auto& r : trace.take("segment"))
        drawn.insert(&segment(r["pool"].get<int>()));
    ASSERT_FALSE(drawn.empty());
    std::map<SceneObject*, float> placedAt;
    for (SceneObject* s : inPlay())
        placedAt[s] = s->position().x;

    run(3);
    int fresh = 0;
    for (SceneObject* s : inPlay()) {
        const bool wasInPlay = stoppedAt.contains(s);
        if (!drawn.contains(s)) {
            ASSERT_TRUE(wasInPlay);
            EXPECT_EQ(s->position().x, stoppedAt[s]) << s->name() << " not drawn: stays where it stopped";
        } else if (wasInPlay) {
            EXPECT_EQ(s->position().x, placedAt[s])
                << s->name() << " drawn while still enabled: zero velocity";
        } else {
            ++fresh;
            EXPECT_EQ(s->position().x, placedAt[s] - 0.75f) << s->name() << " newly enabled: moves";
        }
    }
    // With eight segments in the pool, four were out of play, so some of the drawn ones start afresh.
    EXPECT_GT(fresh, 0);
}

TEST_F(ConveyorTest, SegmentsMoveAlongTheirOwnAxes) {
    load(5, 4.0f, -16.0f);
    admin_->ResetScenes();
    GameManager::Instance->StartGame();
    SceneObject& s = *inPlay().front();
    const engine::Vec3 start = s.position();
    s.setRotation(90.0f); // its own x axis now points up
    run(4);
    EXPECT_NEAR(s.position().x, start.x, 1e-5);
    EXPECT_NEAR(s.position().y, start.y - 1.0f, 1e-5);
}

} // namespace
