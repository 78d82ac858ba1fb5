// The music and sound toggles: their pictures flip by click and return to on with a game reset, and the
// click sound comes before the toggle changes.
#include "engine/draw/sprite_renderer.h"
#include "engine/ui/image.h"
#include "ui/change_button_sprite.h"
#include "ui/ui_fixture.h"

#include <algorithm>

using ui_test::MenuTest;

namespace {

// Builds scenes with a music toggle, a sound toggle and a reset button, and reads a toggle's state
// from the sprite its image carries. The sprites have a name and a size but no file, since the
// tests only compare them.
class ToggleTest : public MenuTest {
protected:
    ToggleTest() {
        // Registered before a scene loads, because the scene text refers to sprites by name.
        // "other" belongs to neither toggle state and serves only the check of an unknown picture.
        for (const char* name : {"on", "off", "other"})
            rt().assets().addSprite({.name = name, .size = {64, 64}, .pivot = {0.5f, 0.5f}, .file = {}});
    }
    // Uses the name as both object name and id, so "@Music" lets the button call ChangeImage on
    // its own object and lets ChangeButtonSprite find its own image. One click thus runs two
    // things: the ButtonScript action, which changes the setting, and ChangeImage, which flips the
    // picture.
    static std::string toggle(const std::string& name, const std::string& action, int x) {
        return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "components": [
            {"type": "UiRect", "position": [)" +
               std::to_string(x) + R"(, 200]}, {"type": "Image", "sprite": "on"},
            {"type": "Button", "onClick": [{"object": "@)" +
               name + R"(", "type": "ChangeButtonSprite", "operation": "ChangeImage"}]},
            {"type": "ButtonScript", "MethodName": ")" +
               action + R"("},
            {"type": "ChangeButtonSprite", "onSprite": "on", "offSprite": "off", "button": "@)" +
               name + R"("}]})";
    }
    void loadToggles() {
        load(toggle("Music", "SetMusic", -200) + "," + toggle("Sound", "SetSound", 200) + "," +
             ui_test::actionButton("ResetGame", 12));
    }
    engine::Sprite picture(const std::string& name) {
        return find(name).getComponent<engine::Image>()->sprite;
    }
    engine::Sprite sprite(const char* name) { return rt().assets().sprite(name); }
};

} // namespace

TEST_F(ToggleTest, TogglesFlipTheirPictureAndTheirSetting) {
    loadToggles();
    EXPECT_EQ(picture("Music"), sprite("on"));
    click("Music");
    EXPECT_EQ(picture("Music"), sprite("off"));
    EXPECT_FALSE(game().GetMusicOn());
    click("Music");
    EXPECT_EQ(picture("Music"), sprite("on"));
    EXPECT_TRUE(game().GetMusicOn());

    // The click sound plays before the sound setting changes: heard when switching off, not when on.
    trace.clear();
    click("Sound");
    EXPECT_FALSE(game().GetSoundOn());
    // Reads the trace anew at each call, so a count covers just the sounds since the last clear().
    auto clicks = [&] {
        const auto s = trace.sounds();
        return std::count(s.begin(), s.end(), "play buttonClick");
    };
    EXPECT_EQ(clicks(), 1);
    trace.clear();
    click("Sound");
    EXPECT_TRUE(game().GetSoundOn());
    EXPECT_EQ(clicks(), 0);

    // A picture that is neither of the two flips to on.
    auto& sound = *find("Sound").getComponent<ChangeButtonSprite>();
    // The picture is set by hand and ChangeImage is called directly, so the sound setting and the
    // click sound stay out of this check.
    find("Sound").getComponent<engine::Image>()->sprite = sprite("other");
    sound.ChangeImage();
    EXPECT_EQ(picture("Sound"), sprite("on"));
}

TEST_F(ToggleTest, AGameResetReturnsBothPicturesToOn) {
    loadToggles();
    click("Music");
    click("Sound");
    // Guards the reset check: if the click had not flipped the picture, "on" would be found
    // afterwards without the reset doing anything.
    ASSERT_EQ(picture("Music"), sprite("off"));
    click("ResetGame");
    EXPECT_EQ(picture("Music"), sprite("on"));
    EXPECT_EQ(picture("Sound"), sprite("on"));
    EXPECT_TRUE(game().GetMusicOn());
    EXPECT_TRUE(game().GetSoundOn());
}

TEST_F(ToggleTest, ScenesWithAMisspeltActionOrAnIncompleteToggleDoNotLoad) {
    struct Case {
        std::string object;
        const char* reason;
    };
    // One fault per scene: an action name ButtonScript does not know, a toggle with no offSprite,
    // and a toggle whose button reference leads to an object with a Button but no Image.
    const Case cases[] = {
        {ui_test::actionButton("loadStore", 0), "MethodName \"loadStore\" is not an action of ButtonScript"},
        {R"({"name": "T", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"},
            {"type": "ChangeButtonSprite", "onSprite": "on"}]})",
         "onSprite and offSprite must both be set"},
        {R"({"name": "T", "components": [{"type": "UiRect"}, {"type": "Button"}, {"type": "ButtonScript", "MethodName": "Exit"}]},
            {"name": "U", "id": "u", "components": [{"type": "UiRect"}, {"type": "Button"}]},
            {"name": "V", "components": [{"type": "ChangeButtonSprite", "onSprite": "on", "offSprite": "off", "button": "@u"}]})",
         "needs a Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Loads the text directly, since a failed load is the expected result and no scene is
        // entered.
        auto loaded =
            engine::loadSceneText(ui_test::menuScene(c.object), "bad.json", rt().types(), &rt().assets());
        // Must stop the test on failure, because the next line dereferences the error.
        ASSERT_TRUE(loaded.error);
        EXPECT_NE(loaded.error->reason.find(c.reason), std::string::npos) << loaded.error->message();
    }
}

TEST_F(MenuTest, TheExitButtonQuits) {
    load(ui_test::actionButton("Exit", 12));
    click("Exit");
    EXPECT_TRUE(rt().quitRequested());
}
