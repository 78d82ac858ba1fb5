// The loading screen's bar and scene change, the camera fit by aspect ratio, and the developer coin grant.
#include "engine/draw/camera.h"
#include "engine/ui/image.h"
#include "ui/ui_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>

namespace fs = std::filesystem;

namespace {

class LoadingTest : public GameTest {
protected:
    LoadingTest() {
        // A runtime with an assets folder holding a main scene.
        dir = fs::temp_directory_path() /
              ("undertow-loading-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "scenes" / "MainScene.json")
            << R"({"scene": "MainScene", "objects": [{"name": "Main"}]})";
        runtime_.reset();
        engine::EventRegistry::clearAll();
        engine::RuntimeConfig withAssets;
        withAssets.assetsDir = dir;
        runtime_ = std::make_unique<engine::Runtime>(withAssets);
        registerGameTypes(rt().types());
    }
    ~LoadingTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

} // namespace

TEST_F(LoadingTest, TheBarStaysEmptyForARealSecondThenFillsAndTheMainSceneTakesOver) {
    enter(
        R"({"scene": "Loading", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "id": "bar", "components": [{"type": "UiRect"},
            {"type": "Image", "fillMethod": "Horizontal", "fillAmount": 0.5}]},
        {"name": "Loader", "components": [{"type": "LoadScene", "loadingBar": "@bar"}]}]}]})");
    // The loading scene's canvas is kept across the change so the bar can be read after it.
    rt().roots()[0]->markPersistent();
    auto* bar = rt().roots()[0]->child(0)->getComponent<engine::Image>();
    EXPECT_EQ(bar->fillAmount, 0.0f);
    // Real time, also at time scale 0.
    rt().clock().setTimeScale(0.0f);
    for (int i = 0; i < 9; ++i) {
        rt().frame(0.1);
        EXPECT_EQ(bar->fillAmount, 0.0f);
        EXPECT_EQ(rt().sceneName(), "Loading");
    }
    rt().frame(0.1); // one second: the load begins and reads the file by the end of this frame
    EXPECT_EQ(bar->fillAmount, 0.0f);
    EXPECT_EQ(rt().sceneName(), "Loading");
    rt().frame(0.1); // the load reports 0.9: the bar is full before the load is done
    EXPECT_EQ(bar->fillAmount, 1.0f);
    EXPECT_EQ(rt().sceneName(), "MainScene");
    EXPECT_EQ(rt().roots().back()->name(), "Main");
}

TEST_F(LoadingTest, ABrokenMainSceneIsReportedAndEndsTheProgram) {
    std::ofstream(dir / "scenes" / "MainScene.json") << R"({"scene": "MainScene", "objects": [{"name": 3}]})";
    std::vector<std::string> lines;
    engine::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
    enter(
        R"({"scene": "Loading", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "id": "bar", "components": [{"type": "UiRect"}, {"type": "Image"}]},
        {"name": "Loader", "components": [{"type": "LoadScene", "loadingBar": "@bar"}]}]}]})");
    frames(15, 0.1);
    engine::setLogSink({});
    EXPECT_TRUE(rt().quitRequested());
    EXPECT_EQ(rt().sceneName(), "Loading");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("MainScene.json") != std::string::npos &&
               l.find("/objects/0/name") != std::string::npos;
    }));
    EXPECT_EQ(rt().routineCount(), 0u); // the loading routine ended instead of waiting for ever
}

TEST_F(LoadingTest, TheCameraFitsTheAspectRatioAndEachNewShapeOfTheView) {
    struct Case {
        engine::Vec2 view;
        float x;
    };
    const Case cases[] = {
        {{1440, 1080}, -4.2333f},                          // 4:3
        {{1500, 1000}, -2.9f},                             // 3:2
        {{1600, 1000}, -2.1f},                             // 16:10
        {{1920, 1080}, -0.6778f},                          // 16:9
        {{1790, 1000}, -0.58f},   {{1799, 1000}, -0.508f}, // just below 1.8: just below -0.5
        {{1800, 1000}, 0.0f},                              // 1.8 and wider stay at 0
        {{2400, 1000}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.x);
        rt().setViewSize(c.view);
        enter(R"({"objects": [{"name": "Cam", "position": [3, 1.5, -10],
            "components": [{"type": "Camera"}, {"type": "CameraPosition"}]}]})");
        steps(1);
        const engine::Vec3 p = rt().roots()[0]->position();
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_EQ(p.y, 1.5f);
        EXPECT_EQ(p.z, -10.0f);
        // Turned later (a phone's browser started upright, a resized window), the camera fits the new
        // shape, so no edge of the world comes into view; turned back, it is where it was.
        rt().setViewSize({1000, 1000});
        steps(3);
        EXPECT_NEAR(rt().roots()[0]->position().x, -6.9f, 1e-3);
        rt().setViewSize(c.view);
        steps(1);
        EXPECT_NEAR(rt().roots()[0]->position().x, c.x, 1e-3);
        EXPECT_EQ(rt().roots()[0]->position().y, 1.5f);
    }
}

namespace {
class GrantTest : public ui_test::MenuTest {
protected:
    void useDevRun(bool dev) {
        // The fixture's runtime is a player's; a developer run needs a runtime of its own.
        rt().removeSystem(&ui);
        engine::Trace::setActive(nullptr);
        runtime_.reset();
        engine::EventRegistry::clearAll();
        engine::RuntimeConfig run;
        run.dev = dev;
        runtime_ = std::make_unique<engine::Runtime>(run);
        registerGameTypes(rt().types());
        rt().addSystem(&ui);
    }
    static std::string grantAndTotal() {
        return R"({"name": "Grant", "components": [{"type": "UiRect", "position": [0, 200]}, {"type": "Image"},
            {"type": "Button"}, {"type": "GIVEMEMONEY"}]},
            {"name": "Total", "components": [{"type": "UiRect"}, {"type": "Text"}, {"type": "TextCoins2"}]})";
    }
};
} // namespace

TEST_F(GrantTest, EachClickAddsAThousandCoinsInMemoryAndInTheStore) {
    useDevRun(true);
    load(grantAndTotal());
    for (int i = 0; i < 3; ++i)
        click("Grant");
    EXPECT_EQ(game().CoinsTotal, 3000);
    EXPECT_EQ(rt().store().getInt("CoinsTotal"), 3000);
    EXPECT_EQ(game().getCoinsTotal(), 3000);
    // The total on screen changes only when it is shown again.
    auto& total = *find("Total").getComponent<engine::Text>();
    EXPECT_EQ(total.text, "0");
    find("StartMenu").setActive(false);
    find("StartMenu").setActive(true);
    EXPECT_EQ(total.text, "3000");
    // Near the largest integer the total stops there instead of wrapping to a negative one.
    game().CoinsTotal = std::numeric_limits<int>::max() - 10;
    click("Grant");
    EXPECT_EQ(rt().store().getInt("CoinsTotal"), std::numeric_limits<int>::max());
}

TEST_F(GrantTest, APlayersGameHasNoGrantButton) {
    useDevRun(false);
    load(grantAndTotal());
    engine::SceneObject& grant = find("Grant");
    EXPECT_FALSE(grant.activeSelf());
    grant.getComponent<engine::Button>()->click();
    EXPECT_EQ(game().CoinsTotal, 0);
}
