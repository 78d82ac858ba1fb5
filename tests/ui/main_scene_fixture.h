// The game's own main scene, loaded with its assets as the program does, on a 1920 x 1080 view (the
// canvas's reference size, so view pixels are reference pixels). Presses go through the UI's hit test
// at a point of the button that a finger can reach, as a player's would.
#pragma once

#include "core/game_manager.h"
#include "engine/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/system.h"
#include "support/game_fixture.h"
#include "support/trace_capture.h"

#include <optional>
#include <string>
#include <vector>

namespace main_scene {

class MainSceneTest : public GameTest {
protected:
    MainSceneTest() {
        // The runtime again, with the assets folder: the scene names pictures and sounds it checks.
        runtime_.reset();
        engine::RuntimeConfig c;
        c.assetsDir = UNDERTOW_SOURCE_ASSETS;
        runtime_ = std::make_unique<engine::Runtime>(c);
        registerGameTypes(rt().types());
        rt().setViewSize({1920.0f, 1080.0f});
    }

    // Loads the scene and runs its first frames, so the start panel is up.
    void load() {
        ASSERT_FALSE(rt().assets().loadCatalog().has_value());
        rt().assets().addGeneratedRoot(UNDERTOW_BUILD_ASSETS);
        auto loaded =
            engine::loadSceneFile(rt().assets().scenePath("MainScene"), rt().types(), &rt().assets());
        ASSERT_FALSE(loaded.error.has_value()) << loaded.error->message();
        rt().enterScene(std::move(*loaded.scene));
        steps(2);
        ui = rt().system<engine::UiSystem>();
        ASSERT_NE(ui, nullptr);
    }

    engine::SceneObject& named(const std::string& name) {
        engine::SceneObject* found = nullptr;
        rt().forEachObject([&](engine::SceneObject& o) {
            if (found == nullptr && o.name() == name) found = &o;
        });
        if (found == nullptr) ADD_FAILURE() << "no object named " << name;
        return *found;
    }
    engine::Button& button(const std::string& name) { return *named(name).getComponent<engine::Button>(); }
    engine::ScreenRect rectOf(const std::string& name) {
        return engine::layoutOf(named(name), rt().viewSize()).rect;
    }

    // Where a press reaches the button, by the UI's own hit test (none: hidden or covered).
    std::optional<engine::Vec2> pressPoint(const engine::Button& b) { return ui->pressPoint(rt(), b); }
    // A press and release at that point in one frame, then a few frames for the actions to run.
    void pressAt(engine::Vec2 p) {
        rt().input().pushPointer({engine::PointerEvent::Kind::Down, p});
        rt().input().pushPointer({engine::PointerEvent::Kind::Up, p});
        frames(3);
    }
    void press(const std::string& name) {
        const auto p = pressPoint(button(name));
        ASSERT_TRUE(p.has_value()) << name << " cannot be pressed: hidden or covered";
        pressAt(*p);
    }
    // Every button a player can see and press now.
    std::vector<engine::Button*> visibleButtons() {
        std::vector<engine::Button*> out;
        for (engine::Button* b : engine::Button::all()) {
            if (b->clickable() && b->object().runtime() == &rt()) out.push_back(b);
        }
        return out;
    }
    int coins() { return rt().store().getInt("CoinsTotal", 0); }
    // Runs frames until the run's end-of-run panel shows (at most a minute of play): its name, or empty.
    std::string endOfRunPanel() {
        for (int i = 0; i < 60 * 60; ++i) {
            frames(1);
            for (const char* panel : {"GameOverMenu", "HighScoreMenu"})
                if (named(panel).activeInHierarchy()) return panel;
        }
        ADD_FAILURE() << "no end-of-run panel within a minute";
        return "";
    }

    engine::UiSystem* ui = nullptr;
};

} // namespace main_scene
