// The menu flow: the screen table (shown and hidden panels, time scale, in-run music level, events and
// named messages in their order), the buttons that lead between the screens, and pausing the application.
#include "engine/physics/body.h"
#include "engine/ui/image.h"
#include "player/player_control.h"
#include "ui/ui_fixture.h"

#include <algorithm>
#include <functional>

using ui_test::inOrder;
using ui_test::MenuTest;

TEST_F(MenuTest, TheGameOpensOnTheStartPanelAndTracesEveryPanel) {
    load();
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(themeVolume(), 0.3f);
    EXPECT_FALSE(menu().theme);
    const auto records = ui_test::flow(trace);
    EXPECT_EQ(std::count(records.begin(), records.end(), "event MenuManager.OnStartMenu"), 1);
    EXPECT_TRUE(inOrder(records, {"event MenuManager.OnStartMenu", "panel PauseMenu off",
                                  "panel Countdown off", "panel PlayMenu off", "panel SettingsMenu off",
                                  "panel GameOverMenu off", "panel HighScoreMenu off", "panel ShopMenu off",
                                  "play TitleMusic", "volume Theme 0.3"}));

    // The skin shop is traced under its name; it shows up when the shop opens it.
    trace.clear();
    menu().LoadStore();
    menu().LoadSkinShop();
    EXPECT_TRUE(
        inOrder(ui_test::flow(trace), {"panel ShopMenu on", "panel SkinShop off", "panel SkinShop on"}));

    // A second manager object removes itself and leaves the first in charge.
    MenuManager* first = &menu();
    engine::SceneObject& copy = rt().createRoot("copy");
    copy.addComponent<MenuManager>();
    steps(1);
    EXPECT_EQ(&menu(), first);
    EXPECT_EQ(rt().roots().back()->name(), "Manager");
}

TEST_F(MenuTest, ScreenTable) {
    load();
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> shown;
        float timeScale;
        float theme; // "Theme" volume
        bool themeFlag;
        std::vector<std::string> records; // in this order, others may come between
    };
    engine::SceneObject& manager = *rt().findWithTag("GameManager");
    const Step table[] = {
        {"settings from start",
         [&] { menu().LoadSettingsMenu(); },
         {"SettingsMenu"},
         1,
         0.3f,
         false,
         {"save", "panel StartMenu off", "panel SettingsMenu on"}},
        {"settings closed",
         [&] { menu().UnloadSettingsMenu(); },
         {"StartMenu"},
         1,
         0.3f,
         false,
         {"panel StartMenu on", "panel SettingsMenu off"}},
        {"shop",
         [&] { menu().LoadStore(); },
         {"ShopMenu"},
         1,
         0.3f,
         false,
         {"panel StartMenu off", "panel ShopMenu on", "event MenuManager.OnShopMenu"}},
        {"skin tab",
         [&] { menu().LoadSkinShop(); },
         {"ShopMenu", "SkinShop"},
         1,
         0.3f,
         false,
         {"panel SkinShop on"}},
        // The skin shop keeps its flag inside the closed shop panel ...
        {"shop closed",
         [&] { menu().UnloadStore(); },
         {"StartMenu"},
         1,
         0.3f,
         false,
         {"panel ShopMenu off", "panel StartMenu on"}},
        // ... and the shop opens on its leaf content again.
        {"shop again",
         [&] { menu().LoadStore(); },
         {"ShopMenu"},
         1,
         0.3f,
         false,
         {"panel ShopMenu on", "panel SkinShop off", "event MenuManager.OnShopMenu"}},
        {"skin then leaf tab",
         [&] { menu().LoadSkinShop(), menu().LoadLeafShop(); },
         {"ShopMenu"},
         1,
         0.3f,
         false,
         {"panel SkinShop on", "panel SkinShop off"}},
        {"back home", [&] { menu().UnloadStore(); }, {"StartMenu"}, 1, 0.3f, false, {}},
        {"run",
         [&] { game().StartGame(); },
         {"PlayMenu"},
         1,
         0.3f,
         true,
         {"event GameManager.OnGameStart", "event MenuManager.OnPlay", "play Theme", "panel StartMenu off",
          "panel PlayMenu on"}},
        {"pause",
         [&] { menu().LoadPauseMenu(); },
         {"PauseMenu", "PlayMenu"},
         0,
         0.05f,
         true,
         {"timescale 0", "panel PauseMenu on", "volume Theme 0.05"}},
        // Settings over the pause screen hide nothing and show nothing back.
        {"settings from pause",
         [&] { menu().LoadSettingsMenu(); },
         {"PauseMenu", "PlayMenu", "SettingsMenu"},
         0,
         0.05f,
         true,
         {"save", "panel SettingsMenu on"}},
        {"settings closed over pause",
         [&] { menu().UnloadSettingsMenu(); },
         {"PauseMenu", "PlayMenu"},
         0,
         0.05f,
         true,
         {"panel SettingsMenu off"}},
        {"resume",
         [&] { menu().Resume(); },
         {"Countdown", "PlayMenu"},
         0,
         0.05f,
         true,
         {"panel PauseMenu off", "panel Countdown on", "event MenuManager.OnResume"}},
        {"countdown over",
         [&] { frames(25, 0.1); },
         {"PlayMenu"},
         1,
         0.3f,
         true,
         {"timescale 1", "panel Countdown off", "volume Theme 0.3"}},
        {"game over",
         [&] { rt().sendMessage(manager, "LoadGameOverMenu"); },
         {"GameOverMenu"},
         1,
         0.05f,
         true,
         {"panel PlayMenu off", "panel GameOverMenu on", "play GameOver", "volume Theme 0.05"}},
        // A run from the end-of-run panel keeps the quiet theme until a pause or the start panel.
        {"run from game over",
         [&] { game().StartGame(); },
         {"PlayMenu"},
         1,
         0.05f,
         true,
         {"event MenuManager.OnPlay", "panel PlayMenu on", "panel GameOverMenu off"}},
        {"high score",
         [&] { rt().sendMessage(manager, "LoadHighScoreMenu"); },
         {"HighScoreMenu"},
         1,
         0.05f,
         true,
         {"panel PlayMenu off", "panel HighScoreMenu on", "volume Theme 0.05", "play NewHighscore"}},
        {"run from high score",
         [&] { game().StartGame(); },
         {"PlayMenu"},
         1,
         0.05f,
         true,
         {"panel PlayMenu on", "panel HighScoreMenu off"}},
        {"home from pause",
         [&] { menu().LoadPauseMenu(), menu().LoadStartMenu(); },
         {"StartMenu"},
         1,
         0.3f,
         false,
         {"timescale 0", "event GameManager.OnGameStop", "event MenuManager.OnStartMenu", "timescale 1",
          "panel PauseMenu off", "panel StartMenu on", "panel PlayMenu off", "play TitleMusic",
          "volume Theme 0.3"}},
    };
    for (const Step& s : table) {
        SCOPED_TRACE(s.what);
        trace.clear();
        s.act();
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(rt().clock().timeScale(), s.timeScale);
        EXPECT_FLOAT_EQ(themeVolume(), s.theme);
        EXPECT_EQ(menu().theme, s.themeFlag);
        EXPECT_TRUE(inOrder(ui_test::flow(trace), s.records));
    }
    // Going home from the pause screen leaves the run.
    EXPECT_FALSE(game().GamePlaying);
    // The end-of-run panels let the rising numbers tick; the start panel silences them.
    rt().sendMessage(manager, "LoadGameOverMenu");
    EXPECT_TRUE(audio().playScoreCounter);
    menu().LoadStartMenu();
    EXPECT_FALSE(audio().playScoreCounter);
}

TEST_F(MenuTest, ButtonsReachTheirActionsAfterTheClickSoundAlsoAtTimeScaleZero) {
    load();
    click("LoadPlayMenu");
    EXPECT_TRUE(game().GamePlaying);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PlayMenu"}));

    trace.clear();
    click("LoadPauseMenu");
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    EXPECT_TRUE(inOrder(ui_test::flow(trace), {"play buttonClick", "timescale 0", "panel PauseMenu on"}));

    // On the pause screen scaled time stands still; the zero-delay action runs in the same frame.
    trace.clear();
    click("Resume");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Countdown", "PlayMenu"}));
    EXPECT_TRUE(inOrder(ui_test::flow(trace),
                        {"play buttonClick", "panel PauseMenu off", "event MenuManager.OnResume"}));

    frames(25, 0.1);
    click("LoadPauseMenu");
    click("LoadStartMenu");
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);

    // Settings and shop round trips, by their buttons.
    for (const char* action :
         {"LoadSettingsMenu", "UnloadSettingsMenu", "LoadStore", "LoadSkinShop", "UnloadStore"})
        click(action);
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_TRUE(find("SkinShop").activeSelf());
}

TEST_F(MenuTest, ThePauseButtonWorksOnlyWhileARunIsPlayed) {
    load();
    auto& pause = *find("LoadPauseMenu").getComponent<ButtonScript>();
    // Before the first run the action finds no run.
    pause.callOperation("LoadPauseMenu");
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));

    game().StartGame();
    game().EndGame(); // the swimmer died; the play panel stays up until the end-of-run screen
    trace.clear();
    click("LoadPauseMenu");
    EXPECT_EQ(ui_test::flow(trace), (std::vector<std::string>{"play buttonClick"}));
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);

    game().StartGame();
    click("LoadPauseMenu");
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
}

TEST_F(MenuTest, HomeFromThePauseScreenAbandonsTheRunKeepingItsCoins) {
    rt().store().setInt("CoinsTotal", 10);
    load();
    game().StartGame();
    game().CoinCollected();
    game().CoinCollected();
    steps(100);
    ASSERT_GT(game().Score, 0);
    click("LoadPauseMenu");
    trace.clear();
    click("LoadStartMenu");

    EXPECT_FALSE(game().GamePlaying);
    EXPECT_EQ(rt().store().getInt("CoinsTotal", 0), 12) << "the coins picked up are kept";
    EXPECT_EQ(rt().store().getInt("HighScore", 0), 0) << "an unfinished run sets no high score";
    EXPECT_TRUE(
        inOrder(ui_test::flow(trace), {"event GameManager.OnGameStop", "event MenuManager.OnStartMenu"}));
    // Nothing of the run counts on behind the title screen, and no end-of-run panel comes.
    const int score = game().Score;
    steps(200);
    EXPECT_EQ(game().Score, score);
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    // Sent to the background at the title, the game only saves.
    trace.clear();
    rt().applicationPause(true);
    rt().applicationPause(false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);
    EXPECT_EQ(ui_test::flow(trace), (std::vector<std::string>{"save"}));
    // The next run starts afresh and ends as runs do.
    click("LoadPlayMenu");
    EXPECT_TRUE(game().GamePlaying);
    EXPECT_EQ(game().Score, 0);
    game().EndGame();
    EXPECT_EQ(rt().store().getInt("CoinsTotal", 0), 12);
}

TEST_F(MenuTest, APlayAgainButtonBoundToReplayStartsTheNextRunOnFreshSegmentsWhereTheSwimmerLies) {
    rt().store().setInt("HighScore", 100000); // the run ends on the game-over panel
    const std::string again = R"({"name": "Again", "components": [{"type": "UiRect"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"object": "@manager", "type": "MenuManager", "operation": "Replay"}]}]})";
    auto scene = nlohmann::json::parse(ui_test::menuScene("", again));
    scene["objects"][1]["id"] = "manager";
    scene["objects"][1]["components"][0]["ScrollingSpeed"] = -4;
    // A conveyor of five segments, after the manager object.
    auto conveyor = nlohmann::json::parse(
        R"({"name": "Conveyor", "components": [{"type": "SceneAdmin", "SceneSize": 12}]})");
    for (int i = 0; i < 5; ++i)
        conveyor["children"].push_back(
            {{"name", "S" + std::to_string(i)}, {"components", {{{"type", "SceneControl"}}}}});
    scene["objects"].push_back(conveyor);
    scene["objects"].push_back(
        nlohmann::json::parse(R"({"name": "Swimmer", "tag": "Player", "position": [-4, 1],
        "components": [{"type": "RigidBody", "freezePositionX": true}, {"type": "BoxCollider", "size": [1, 0.6]},
                       {"type": "PlayerControl", "GravityScale": 10}]})"));
    enter(scene.dump());
    steps(1);
    engine::SceneObject& segments = find("Conveyor");
    // The x positions of the segments in play, left to right.
    auto inPlay = [&] {
        std::vector<float> xs;
        for (const auto& c : segments.children()) {
            if (c->activeSelf()) xs.push_back(c->position().x);
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    game().StartGame();
    const std::vector<float> fresh = inPlay();
    ASSERT_EQ(fresh.size(), 4u);
    steps(200);
    game().EndGame();
    steps(60); // the end-of-run screen comes a second later
    ASSERT_EQ(shown(), (std::vector<std::string>{"GameOverMenu"}));
    ASSERT_NE(inPlay(), fresh);

    const engine::SceneObject& swimmer = *rt().findWithTag("Player");
    const engine::Vec2 lies = swimmer.position().xy();
    ASSERT_LT(lies.y, 0.0f) << "the swimmer sank while the run lasted";

    auto& b = *find("Again").getComponent<engine::Button>();
    EXPECT_TRUE(b.bindsOperation("Replay"));
    click("Again");
    EXPECT_TRUE(game().GamePlaying);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PlayMenu"}));
    // The old segments were put away and the new run starts on a fresh line of four.
    EXPECT_EQ(inPlay().size(), 4u);
    EXPECT_EQ(inPlay().front(), fresh.front());
    // Play again does not show the start menu: the swimmer goes on from where it lay (with no floor in
    // this scene it only sinks further), not from its start place above.
    EXPECT_EQ(swimmer.position().x, lies.x);
    EXPECT_LE(swimmer.position().y, lies.y);
    EXPECT_TRUE(swimmer.getComponent<PlayerControl>()->isAlive());
}

TEST_F(MenuTest, SendingTheAppToTheBackgroundDuringARunPausesIt) {
    load();
    // Outside a run nothing changes but the save.
    trace.clear();
    rt().applicationPause(true);
    rt().applicationPause(false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_TRUE(inOrder(ui_test::flow(trace), {"save"}));
    // Coming back after a long time starts the clock afresh: no burst of catch-up steps.
    const auto before = rt().fixedStepCount();
    rt().frame(30.0);
    EXPECT_LE(rt().fixedStepCount() - before, 1u);

    game().StartGame();
    trace.clear();
    rt().applicationPause(true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
    EXPECT_TRUE(inOrder(ui_test::flow(trace), {"save", "timescale 0", "panel PauseMenu on"}));
    rt().applicationPause(false);
    rt().frame(30.0);
    EXPECT_TRUE(game().GamePlaying);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));

    // Paused again in the middle of a countdown: back to the pause screen, and the next resume counts
    // from 3 again.
    menu().Resume();
    frames(10, 0.1);
    auto& label = *find("Count").getComponent<engine::Text>();
    ASSERT_EQ(label.text, "2");
    rt().applicationPause(true);
    rt().applicationPause(false);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    frames(30, 0.1);
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
    menu().Resume();
    EXPECT_EQ(label.text, "3");
}

TEST_F(MenuTest, HeldUprightThePictureSaysTurnThePhoneAndARunWaitsOnThePauseScreen) {
    auto scene = nlohmann::json::parse(ui_test::menuScene());
    scene["objects"].push_back(nlohmann::json::parse(R"({"name": "TurnCanvas", "components": [
        {"type": "Canvas", "sortOrder": 1000}, {"type": "TurnPhoneHint"}], "children": [
        {"name": "TurnPhone", "active": false, "components": [{"type": "UiRect"}, {"type": "Image"}], "children": [
            {"name": "TurnPhoneShade", "components": [{"type": "UiRect"}, {"type": "Image", "color": "#14508f"}]}]}]})"));
    enter(scene.dump());
    steps(1);
    const engine::SceneObject& picture = find("TurnPhone");
    EXPECT_FALSE(picture.activeSelf()) << "wider than tall: no picture";
    game().StartGame();
    steps(10);

    auto turnRecords = [&] {
        std::vector<bool> out;
        for (const auto& r : trace.records("panel")) {
            if (r["name"] == "TurnPhone") out.push_back(r["active"].get<bool>());
        }
        return out;
    };
    trace.clear();
    const engine::Color black{0, 0, 0, 1};
    EXPECT_EQ(rt().letterboxColor(), black);
    rt().setOutputSize({1170.0f, 2532.0f});
    steps(1);
    EXPECT_TRUE(picture.activeSelf());
    EXPECT_EQ(turnRecords(), std::vector<bool>{true});
    // The card fills the screen: the bars above and below the view take its shade's colour.
    EXPECT_EQ(rt().letterboxColor(), find("TurnPhoneShade").getComponent<engine::Image>()->color);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);
    // A resume behind the picture (the back key) does not let the run go on.
    menu().Resume();
    frames(30, 0.1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 0.0f);

    // Turned back: the picture goes, and the run waits for the player's resume.
    trace.clear();
    rt().setOutputSize({2532.0f, 1170.0f});
    frames(5, 0.1);
    EXPECT_FALSE(picture.activeSelf());
    EXPECT_EQ(rt().letterboxColor(), black);
    EXPECT_EQ(turnRecords(), std::vector<bool>{false});
    EXPECT_EQ(shown(), (std::vector<std::string>{"PauseMenu", "PlayMenu"}));
    click("Resume");
    frames(25, 0.1);
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);

    // Upright on a menu: the picture shows and nothing else changes.
    game().EndGame();
    menu().LoadStartMenu();
    rt().setOutputSize({1170.0f, 2532.0f});
    steps(1);
    EXPECT_TRUE(picture.activeSelf());
    EXPECT_EQ(shown(), (std::vector<std::string>{"StartMenu"}));
    EXPECT_EQ(rt().clock().timeScale(), 1.0f);
}
