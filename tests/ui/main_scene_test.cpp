// What a player touches in the game's own main scene: every button on every screen takes a press
// somewhere, and the shops' pictures take no presses meant for the buttons under them.
#include "ui/main_scene_fixture.h"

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
        {"ShopMenu", [&] { press("SettingsBack"), press("ShopButton"); }},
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
