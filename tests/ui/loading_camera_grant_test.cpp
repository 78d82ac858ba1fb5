// The loading screen's bar and scene change, the camera fit by aspect ratio, and the developer coin grant.
#include "engine/draw/camera.h"
#include "engine/late_files.h"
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

namespace {
constexpr const char* kLoadingScene =
    R"({"scene": "Loading", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "id": "bar", "components": [{"type": "UiRect"}, {"type": "Image", "fillMethod": "Horizontal"}]},
    {"name": "Loader", "components": [{"type": "LoadScene", "loadingBar": "@bar"}]}]}]})";
} // namespace

// A browser page downloads the main scene and its pictures while the loading screen shows: the load
// still begins after the designed second, then waits for them; a download that fails ends the program
// with the file's name, as a missing file would.
TEST_F(LoadingTest, TheLoadWaitsForAMainSceneOnItsWayAndADownloadThatFailsIsReported) {
    const fs::path scene = dir / "scenes" / "MainScene.json";
    const fs::path picture = dir / "art" / "bg.svg";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "arrives");
        engine::lateFiles().clear();
        engine::lateFiles().expect(scene);
        engine::lateFiles().expect(picture);
        std::vector<std::string> lines;
        engine::setLogSink([&](std::string_view l) { lines.emplace_back(l); });
        enter(kLoadingScene);
        frames(30, 0.1); // three seconds: the load began at one, and waits
        EXPECT_EQ(rt().sceneName(), "Loading");
        EXPECT_FALSE(rt().quitRequested());
        engine::lateFiles().arrived(scene); // the picture is still on its way: the load waits for it too
        frames(3, 0.1);
        EXPECT_EQ(rt().sceneName(), "Loading");
        if (fails) {
            engine::lateFiles().failed(picture, "HTTP 404");
            frames(2, 0.1);
        } else {
            engine::lateFiles().arrived(picture);
            frames(2, 0.1);
        }
        engine::setLogSink({});
        EXPECT_EQ(rt().sceneName(), fails ? "Loading" : "MainScene");
        EXPECT_EQ(rt().quitRequested(), fails);
        if (fails) {
            ASSERT_TRUE(rt().loadFault());
            EXPECT_EQ(rt().loadFault()->message(), picture.string() + ": could not be downloaded (HTTP 404)");
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), rt().loadFault()->message()) != lines.end());
        }
    }
    engine::lateFiles().clear();
}

// Where the page sets a budget of work a frame, the main scene is read and built over several frames,
// the bar filling as it goes, and what comes out is the scene a load in one frame gives.
TEST_F(LoadingTest, WithAWorkBudgetTheMainSceneIsBuiltOverFramesAndIsTheSame) {
    std::ofstream(dir / "scenes" / "MainScene.json") << R"({"scene": "MainScene", "objects": [
        {"name": "A", "children": [{"name": "A1"}, {"name": "A2", "active": false}]},
        {"name": "B", "position": [1, 2, 0]}, {"name": "C", "tag": "Player"}, {"name": "D"}]})";
    auto names = [this] {
        std::vector<std::string> out;
        rt().forEachObject(
            [&](engine::SceneObject& o) { out.push_back(o.name() + (o.activeSelf() ? "" : " (off)")); });
        return out;
    };
    std::vector<std::string> whole;
    for (const double budget : {0.0, 1e-9}) {
        SCOPED_TRACE(budget);
        rt().setWorkBudget(budget);
        enter(kLoadingScene);
        rt().roots()[0]->markPersistent(); // the bar, to read it after the change
        auto* bar = rt().roots()[0]->child(0)->getComponent<engine::Image>();
        frames(10, 0.1); // the designed second: the load begins, and reads the file (its first piece)
        int count = 0;
        std::vector<float> filled;
        while (rt().sceneName() == "Loading" && count < 20) {
            rt().frame(0.1);
            ++count;
            filled.push_back(bar->fillAmount);
        }
        EXPECT_EQ(rt().sceneName(), "MainScene");
        // All of it was done in that frame, or one piece a frame: parse, then four roots; then entered.
        EXPECT_EQ(count, budget == 0.0 ? 1 : 6);
        EXPECT_TRUE(std::is_sorted(filled.begin(), filled.end()));
        EXPECT_EQ(filled.back(), 1.0f);
        rt().destroy(*rt().roots()[0]);
        rt().frame(0.1);
        if (budget == 0.0)
            whole = names();
        else
            EXPECT_EQ(names(), whole);
        EXPECT_FALSE(whole.empty());
    }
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
