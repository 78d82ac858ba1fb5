// Text from outside that once crashed the readers: deep nesting, numbers beyond double, control characters
// in names. Each is refused with one clear line, and a refused store file leaves the store as it was.
#include "engine/scene_file.h"
#include "engine/settings_store.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace

TEST(HostileTextTest, SceneFilesAreRefusedWithOneClearLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {R"({"scene": "x", "objects": [{"name": "a", "notes": )" + nested(100000) + "}]}",
         "s.json: nested deeper than 200 levels"},
        {"{\"scene\": \"x\",\n\"objects\": [\n1e400]}", "s.json:3: the number 1e400 is out of range"},
        {R"({"scene": "x", "objects": [], "a\nb": 1})", "s.json: /a\\nb: unknown key"},
        {"{\"scene\": \"x\",\n\"objects\": [}", "s.json:2: not valid JSON"},
    };
    const engine::TypeRegistry types;
    for (const Case& c : cases) {
        const auto result = engine::loadSceneText(c.text, "s.json", types, nullptr);
        ASSERT_TRUE(result.error) << c.message;
        EXPECT_EQ(result.error->message(), c.message);
        EXPECT_FALSE(result.scene);
    }
}

TEST(HostileTextTest, StoreFilesAreRefusedWholeAndTheStoreKeepsItsValues) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"CoinsTotal": 5, "x": )" + nested(100000) + "}", "nested deeper than 200 levels"},
        {"{\"CoinsTotal\": 5,\n\"x\": 1e999}", "the number 1e999 is out of range (line 2)"},
    };
    for (const auto& [text, reason] : cases) {
        engine::SettingsStore store;
        store.setInt("CoinsTotal", 40);
        EXPECT_EQ(store.loadFromText(text), reason);
        EXPECT_EQ(store.getInt("CoinsTotal"), 40);
    }
    // Nesting within the limit is another version's data: kept as found.
    engine::SettingsStore store;
    ASSERT_EQ(store.loadFromText(R"({"CoinsTotal": 5, "x": )" + nested(50) + "}"), std::nullopt);
    EXPECT_EQ(store.getInt("CoinsTotal"), 5);
    EXPECT_EQ(nlohmann::json::parse(store.serialize())["x"], nlohmann::json::parse(nested(50)));
}
