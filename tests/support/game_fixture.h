// A fresh runtime for each test: empty event lists, no manager instances, a store in memory, the game's
// types registered. Builds small scenes from JSON text or in code, and runs frames.
#pragma once

#include "core/game_types.h"
#include "engine/event.h"
#include "engine/runtime.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        engine::EventRegistry::clearAll();
        runtime_ = std::make_unique<engine::Runtime>(config());
        registerGameTypes(runtime_->types());
    }
    ~GameTest() override {
        runtime_.reset();
        engine::EventRegistry::clearAll();
    }

    // The configuration every test runtime starts from (a store in memory, no assets).
    static engine::RuntimeConfig config() { return {}; }

    engine::Runtime& rt() { return *runtime_; }

    // Loads the scene text (a scene file; "scene" may be left out) and enters it; fails the test on a load
    // error.
    void enter(const std::string& sceneJson) {
        auto doc = nlohmann::json::parse(sceneJson, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "the test's scene is not JSON";
        if (doc.is_object() && !doc.contains("scene")) doc["scene"] = "Test";
        auto result = engine::loadSceneText(doc.dump(), "test.json", rt().types(), &rt().assets());
        ASSERT_FALSE(result.error) << result.error->message();
        rt().enterScene(std::move(*result.scene));
    }

    // Runs frames of 1/50 s: one fixed step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i)
            rt().frame(0.02);
    }
    void frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            rt().frame(seconds);
    }

    std::unique_ptr<engine::Runtime> runtime_;
};
