// A small main scene for the menu tests: the manager object (game manager, menu flow, audio manager with
// the sounds the menus use), a canvas ahead of it with the eight tagged panels, the skin shop inside the
// shop panel, the countdown label, a few labels and buttons. Clicks go through the UI system.
#pragma once

#include "audio/audio_manager.h"
#include "core/game_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/system.h"
#include "engine/ui/text.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"
#include "ui/button_script.h"
#include "ui/menu_manager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ui_test {

inline const char* const kSounds = R"([
    {"name": "TitleMusic", "clip": "TitleMusic", "volume": 0.6, "loop": true},
    {"name": "Theme", "clip": "Theme", "volume": 0.3, "loop": true},
    {"name": "waterAmbience", "clip": "waterAmbience", "volume": 0.4, "loop": true},
    {"name": "ScoreCounter", "clip": "ScoreCounter", "volume": 0.5},
    {"name": "buttonClick", "clip": "buttonClick", "volume": 0.5},
    {"name": "Beep", "clip": "Beep", "volume": 0.5},
    {"name": "GameOver", "clip": "GameOver", "volume": 0.7},
    {"name": "NewHighscore", "clip": "NewHighscore", "volume": 0.7}
])";

// A button object with a ButtonScript for the action; each button of a scene gets its own slot along the
// top of the view, so presses at its centre reach it alone.
inline std::string actionButton(const std::string& action, int slot) {
    const std::string x = std::to_string(-560 + 80 * slot);
    return R"({"name": ")" + action + R"(", "components": [{"type": "UiRect", "position": [)" + x +
           R"(, -300], "size": [60, 60]}, {"type": "Image"}, {"type": "Button"},
        {"type": "ButtonScript", "MethodName": ")" +
           action + R"("}]})";
}

inline std::string panel(const std::string& tag, const std::string& children = "") {
    return R"({"name": ")" + tag + R"(", "tag": ")" + tag +
           R"(", "components": [{"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
        "children": [)" +
           children + "]}";
}

// The scene; `extra` adds children to the start panel (labels, effects, toggles), `gameOver` to the
// game-over panel.
inline std::string menuScene(const std::string& extra = "", const std::string& gameOver = "") {
    int slot = 0;
    auto button = [&slot](const std::string& action) { return actionButton(action, slot++); };
    const std::string start = button("LoadPlayMenu") + "," + button("LoadSettingsMenu") + "," +
                              button("LoadStore") + (extra.empty() ? "" : "," + extra);
    const std::string countdownLabel =
        R"({"name": "Count", "components": [{"type": "UiRect"}, {"type": "Text"}, {"type": "CountdownControl"}]})";
    const std::string skinShop =
        R"({"name": "SkinShop", "id": "skinShop", "components": [{"type": "UiRect"}, {"type": "Image"}]})";
    const std::string pause = button("Resume") + "," + button("LoadStartMenu");
    const std::string play = button("LoadPauseMenu");
    const std::string settings = button("UnloadSettingsMenu");
    const std::string shop =
        button("UnloadStore") + "," + button("LoadLeafShop") + "," + button("LoadSkinShop") + "," + skinShop;
    const std::string panels = panel("PauseMenu", pause) + "," + panel("Countdown", countdownLabel) + "," +
                               panel("StartMenu", start) + "," + panel("PlayMenu", play) + "," +
                               panel("SettingsMenu", settings) + "," + panel("GameOverMenu", gameOver) + "," +
                               panel("HighScoreMenu") + "," + panel("ShopMenu", shop);
    return R"({"scene": "MainScene", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           panels + R"(]},
        {"name": "Manager", "tag": "GameManager", "components": [{"type": "GameManager"},
            {"type": "MenuManager", "SkinShop": "@skinShop"}, {"type": "AudioManager", "Sounds": )" +
           kSounds + "}]}]}";
}

inline const char* const kPanels[] = {"PauseMenu",     "Countdown",    "StartMenu",
                                      "PlayMenu",      "SettingsMenu", "GameOverMenu",
                                      "HighScoreMenu", "ShopMenu",     "SkinShop"};

// The trace records the menu flow produces, compactly and in order: "event Owner.Event", "play Name",
// "stop Name", "volume Name 0.05", "timescale 0", "save", "panel Name on".
inline std::vector<std::string> flow(TraceCapture& trace) {
    std::vector<std::string> out;
    for (const auto& r : trace.records()) {
        const std::string t = r["t"];
        char number[32];
        if (t == "event") {
            out.push_back("event " + r["name"].get<std::string>());
        } else if (t == "sound") {
            out.push_back(r["op"].get<std::string>() + " " + r["name"].get<std::string>());
        } else if (t == "volume") {
            std::snprintf(number, sizeof number, "%g", r["value"].get<double>());
            out.push_back("volume " + r["name"].get<std::string>() + " " + number);
        } else if (t == "timescale") {
            std::snprintf(number, sizeof number, "%g", r["value"].get<double>());
            out.push_back(std::string("timescale ") + number);
        } else if (t == "save") {
            out.push_back("save");
        } else if (t == "panel") {
            out.push_back("panel " + r["name"].get<std::string>() +
                          (r["active"].get<bool>() ? " on" : " off"));
        }
    }
    return out;
}

// Whether `expected` appears in `actual` in the same order (other records may come between).
inline testing::AssertionResult inOrder(const std::vector<std::string>& actual,
                                        const std::vector<std::string>& expected) {
    std::size_t at = 0;
    for (const std::string& e : expected) {
        while (at < actual.size() && actual[at] != e)
            ++at;
        if (at == actual.size()) {
            std::string all;
            for (const auto& a : actual)
                all += "\n  " + a;
            return testing::AssertionFailure() << "\"" << e << "\" missing or out of order in:" << all;
        }
        ++at;
    }
    return testing::AssertionSuccess();
}

class MenuTest : public GameTest {
protected:
    MenuTest() { rt().addSystem(&ui); }
    ~MenuTest() override { rt().removeSystem(&ui); }

    // Enters the scene and runs its first frame.
    void load(const std::string& extra = "", const std::string& gameOver = "") {
        enter(menuScene(extra, gameOver));
        steps(1);
    }
    GameManager& game() { return *GameManager::Instance; }
    MenuManager& menu() { return *MenuManager::Instance; }
    AudioManager& audio() { return *AudioManager::Instance; }
    engine::SceneObject& find(const std::string& name) {
        engine::SceneObject* found = nullptr;
        rt().forEachObject([&](engine::SceneObject& o) {
            if (found == nullptr && o.name() == name) found = &o;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // The panels that are visible, in the order of kPanels.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const char* p : kPanels) {
            if (find(p).activeInHierarchy()) out.push_back(p);
        }
        return out;
    }
    float themeVolume() { return audio().FindSound("Theme")->source->volume(); }
    // Clicks the button of that action by a press and release at its centre, in one frame.
    void click(const std::string& action) {
        auto* b = find(action).getComponent<engine::Button>();
        ASSERT_TRUE(b->clickable()) << action << " is not clickable";
        const engine::Vec2 at = engine::layoutOf(b->object(), rt().viewSize()).rect.center();
        rt().input().pushPointer({engine::PointerEvent::Kind::Down, at});
        rt().input().pushPointer({engine::PointerEvent::Kind::Up, at});
        rt().frame(0.02);
    }

    engine::UiSystem ui;
    TraceCapture trace{rt()};
};

} // namespace ui_test
