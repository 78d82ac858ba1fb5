// The parallax strips: lining up, wrapping in both directions, the stop rules of plain and wave tiles, and
// the one-off scenery that leaves with the first run.
#include "core/game_manager.h"
#include "engine/draw/sprite_renderer.h"
#include "world/mock_scrolling_bewegung.h"
#include "world/scrolling.h"
#include "world/scrolling_bewegung.h"
#include "world_fixture.h"

#include <algorithm>

using engine::SceneObject;

namespace {

class ScrollingTest : public WorldTest {
protected:
    // A strip of three tiles whose first tile starts at (x0, 3), in a new runtime; the world moves at 16
    // units/s.
    void load(float x0, float parallax, float overlay, bool nachRechts, bool waves = false) {
        freshRuntime();
        // Four units wide, pivot in the middle: the edges are two units either side of the tile.
        rt().assets().addSprite({.name = "tile", .size = {4.0f, 2.0f}, .pivot = {0.5f, 0.5f}, .file = {}});
        std::string tiles;
        for (int i = 0; i < 3; ++i) {
            if (i > 0) tiles += ",";
            // Tiles 1 and 2 start anywhere: the strip lines them up.
            tiles += R"({"name": "T)" + std::to_string(i) + R"(", "position": [)" +
                     (i == 0 ? std::to_string(x0) : std::to_string(50 * i)) +
                     R"(, 3], "components": [{"type": "SpriteRenderer", "sprite": "tile"},
                         {"type": "ScrollingBewegung", "isWave": )" +
                     (waves ? "true" : "false") + "}]}";
        }
        const std::string strip =
            R"({"name": "Strip", "components": [{"type": "Scrolling", "parallaxFactor": )" +
            std::to_string(parallax) + R"(, "overlayFactor": )" + std::to_string(overlay) +
            R"(, "nachRechts": )" + (nachRechts ? "true" : "false") + R"(}], "children": [)" + tiles + "]}";
        enter(sceneJson({managerJson(-16.0f), conveyorJson(5, 4.0f), strip}));
        strip_ = rt().findObjectOfType<Scrolling>();
        ASSERT_NE(strip_, nullptr);
    }
    SceneObject& tile(int i) const { return *strip_->object().child(static_cast<std::size_t>(i)); }
    float x(int i) const { return tile(i).position().x; }

    Scrolling* strip_ = nullptr;
};

TEST_F(ScrollingTest, LinesTheTilesUpFromTheFirstAtPictureWidthTimesOverlay) {
    load(-4.0f, 0.5f, 0.75f, true);
    run(1);
    EXPECT_FLOAT_EQ(strip_->TextureSize, 3.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tile(i).position(), (engine::Vec3{-4.0f + 3.0f * static_cast<float>(i), 3.0f, 0.0f}));
    }
    run(20); // still before any run: the tiles stay put
    EXPECT_FLOAT_EQ(x(0), -4.0f);
}

TEST_F(ScrollingTest, WrapsAtTheTrailingEndInTheFirstFramePastZeroInBothDirections) {
    struct Case {
        bool nachRechts;
        float x0;
        float parallax;   // negative: the tiles travel towards positive x
        int framesToWrap; // the edge crosses 0 strictly in this frame
        int moved;        // the tile that goes over
        int neighbour;    // the tile it is placed next to
        float side;       // +1: to the right of it, -1: to the left
    };
    // 0.125 units a step. Right refill: tile 2 at 4 has its left edge at 2, below 0 after 17 steps (at 16 it
    // is exactly 0). Left refill: tile 0 at -6 has its right edge at -4, above 0 after 33 steps.
    const Case cases[] = {{true, -4.0f, 0.5f, 17, 0, 2, 1.0f}, {false, -6.0f, -0.5f, 33, 2, 0, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "nachRechts " << c.nachRechts);
        load(c.x0, c.parallax, 1.0f, c.nachRechts);
        run(1); // lines the row up
        GameManager::Instance->StartGame();
        run(c.framesToWrap - 1);
        // Not yet: the moved tile is still at the leading end, on the far side of the neighbour's row.
        EXPECT_LT(c.side * x(c.moved), c.side * x(c.neighbour));
        tile(c.neighbour).setPosition({x(c.neighbour), 7.0f, 0.0f}); // the wrapped tile takes this y
        tile(c.moved).setPosition({x(c.moved), 3.0f, 5.0f});
        run(1);
        EXPECT_FLOAT_EQ(x(c.moved), x(c.neighbour) + c.side * 4.0f);
        EXPECT_EQ(tile(c.moved).position().y, 7.0f);
        EXPECT_EQ(tile(c.moved).position().z, 0.0f);
    }
}

TEST_F(ScrollingTest, ThreeWrapsBringTheOrderBackToItsStart) {
    load(-4.0f, 0.5f, 1.0f, true);
    run(1);
    GameManager::Instance->StartGame();
    auto orderIsStart = [&] { return x(0) < x(1) && x(1) < x(2); };
    ASSERT_TRUE(orderIsStart());
    int wraps = 0;
    for (int frame = 0; frame < 200 && wraps < 3; ++frame) {
        const float rightmost = std::max({x(0), x(1), x(2)});
        run(1);
        if (std::max({x(0), x(1), x(2)}) > rightmost) {
            ++wraps;
            if (wraps < 3) {
                EXPECT_FALSE(orderIsStart()) << "after wrap " << wraps;
            }
        }
    }
    ASSERT_EQ(wraps, 3);
    EXPECT_TRUE(orderIsStart());
    // Always lined up at the spacing.
    EXPECT_FLOAT_EQ(x(1) - x(0), 4.0f);
    EXPECT_FLOAT_EQ(x(2) - x(1), 4.0f);
}

TEST_F(ScrollingTest, PlainTilesStopAndWaveTilesHalveTheirSpeedAtEachStop) {
    for (const bool waves : {false, true}) {
        SCOPED_TRACE(testing::Message() << "waves " << waves);
        // Far to the right, so no wrap interferes; 16 units/s x 0.5 = 0.125 units a step.
        load(100.0f, 0.5f, 1.0f, true, waves);
        run(1);
        auto perStep = [&] {
            const float before = x(0);
            run(1);
            return x(0) - before;
        };
        EXPECT_FLOAT_EQ(perStep(), 0.0f) << "still before the first run";
        GameManager::Instance->StartGame();
        EXPECT_FLOAT_EQ(perStep(), -0.125f);
        GameManager::Instance->EndGame(); // the run's end
        EXPECT_FLOAT_EQ(perStep(), waves ? -0.0625f : 0.0f);
        strip_->StopMovement(); // the start menu
        EXPECT_FLOAT_EQ(perStep(), waves ? -0.03125f : 0.0f);
        strip_->StopMovement();
        EXPECT_FLOAT_EQ(perStep(), waves ? -0.015625f : 0.0f);
        GameManager::Instance->StartGame();
        EXPECT_FLOAT_EQ(perStep(), -0.125f);
    }
}

TEST_F(ScrollingTest, AStopBeforeTheFirstFrameDoesNothing) {
    load(-4.0f, 0.5f, 1.0f, true, true);
    // At launch the start menu can come before the strip's first frame; a run's end there reaches the
    // conveyor too, which has nothing in play yet.
    strip_->StopMovement();
    GameManager::Instance->EndGame();
    run(1);
    EXPECT_FLOAT_EQ(x(1), 0.0f);
    GameManager::Instance->StartGame();
    run(1);
    EXPECT_FLOAT_EQ(x(1), -0.125f);
}

class MockScrollingTest : public WorldTest {};

TEST_F(MockScrollingTest, LeavesWithTheFirstRunAndIsGoneForGoodPastMinusFifty) {
    enter(sceneJson({managerJson(-16.0f), conveyorJson(5, 4.0f),
                     R"({"name": "Wreck", "position": [-40, 2],
                         "components": [{"type": "MockScrollingBewegung", "parallaxFactor": 1}]})"}));
    SceneObject& wreck = rt().findObjectOfType<MockScrollingBewegung>()->object();
    run(30);
    EXPECT_FLOAT_EQ(wreck.position().x, -40.0f);
    GameManager::Instance->StartGame();
    run(40); // a quarter unit a step: exactly at -50, not yet past it
    EXPECT_FLOAT_EQ(wreck.position().x, -50.0f);
    EXPECT_TRUE(wreck.activeSelf());
    run(1);
    EXPECT_FALSE(wreck.activeSelf());
    GameManager::Instance->EndGame();
    GameManager::Instance->StartGame();
    run(10);
    EXPECT_FALSE(wreck.activeSelf());
    EXPECT_FLOAT_EQ(wreck.position().x, -50.25f);
}

} // namespace
