// What a player touches in the game's own main scene: every button on every screen takes a press
// somewhere, and the shops' pictures take no presses meant for the buttons under them.
#include "ui/main_scene_fixture.h"
#include "ui/menu_manager.h"

#include <functional>

using main_scene::MainSceneTest;

TEST_F(MainSceneTest, EveryButtonOfTheTopPanelCanBePressed) {
    rt().store().setInt("Skin3", 1); // an owned skin shows its check-mark over its card
    load();
    struct Screen {
        const char* top; // the panel over the others: its buttons are the ones a player sees
        std::function<void()> reach; // from the screen before
    };
    const Screen screens[] = {
        {"StartMenu", [] {}},
        {"SettingsMenu", [&] { press("SettingsButton"); }},
        {"ResetQuestion", [&] { press("ResetButton"); }},
        {"ShopMenu", [&] { press("ResetNo"), press("SettingsBack"), press("ShopButton"); }},
        {"SkinShop", [&] { press("SkinTab"); }},
        {"PlayMenu", [&] { press("ShopBack"), press("PlayButton"); }},
        {"PauseMenu", [&] { press("PauseButton"); }},
        {"SettingsMenu", [&] { press("PauseSettingsButton"); }},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.top);
        s.reach();
        const engine::SceneObject& top = named(s.top);
        ASSERT_TRUE(top.activeInHierarchy());
        int seen = 0;
        for (engine::Button* b : visibleButtons()) {
            if (!b->object().isDescendantOf(top)) continue;
            ++seen;
            EXPECT_TRUE(pressPoint(*b).has_value()) << b->object().path() << " is covered where it is shown";
        }
        EXPECT_GE(seen, 1);
    }
}

TEST_F(MainSceneTest, TheCheckMarkOfAnOwnedSkinPassesThePressToItsSelectButton) {
    rt().store().setInt("Skin3", 1);
    load();
    press("ShopButton");
    press("SkinTab");
    ASSERT_TRUE(named("Skin3Done").activeInHierarchy());
    pressAt(rectOf("Skin3Done").center());
    EXPECT_EQ(rt().store().getInt("SkinSelected", 0), 3);
}

TEST_F(MainSceneTest, ResetAsksOnceMoreAndOnlyItsYesResets) {
    rt().store().setInt("CoinsTotal", 500);
    rt().store().setInt("Skin2", 1);
    load();
    const engine::SceneObject& question = named("ResetQuestion");
    press("SettingsButton");
    EXPECT_FALSE(question.activeInHierarchy());

    // The reset button only asks; no, and the back key, close the question with nothing lost.
    press("ResetButton");
    EXPECT_TRUE(question.activeInHierarchy());
    press("ResetNo");
    EXPECT_FALSE(question.activeInHierarchy());
    press("ResetButton");
    rt().input().pressBack();
    frames(3);
    EXPECT_FALSE(question.activeInHierarchy());
    EXPECT_EQ(coins(), 500);
    EXPECT_EQ(rt().store().getInt("Skin2", 0), 1);

    // Yes resets everything and closes the question; the settings panel stays.
    press("ResetButton");
    press("ResetYes");
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(rt().store().getInt("Skin2", 0), 0);
    EXPECT_FALSE(question.activeInHierarchy());
    EXPECT_TRUE(named("SettingsMenu").activeInHierarchy());

    // A question left open when the settings close is gone the next time they open.
    press("ResetButton");
    MenuManager::Instance->UnloadSettingsMenu();
    press("SettingsButton");
    EXPECT_FALSE(question.activeInHierarchy());
}
