// Text from outside that once crashed the readers: deep nesting, numbers beyond double, control characters
// in names. Each is refused with one clear line, and a refused store file leaves the store as it was. A store
// key of the wrong type is said, and the file kept before the key is overwritten.
#include "engine/log.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// A key the game uses that holds something else (a hand edit, another tool): never quietly lost.
TEST(HostileTextTest, AKeyOfTheWrongTypeIsReportedAndTheFileKeptBeforeItIsReplaced) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("undertow-hostile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "settings.json") << R"({"CoinsTotal": "120", "HighScore": 55.0, "Theme": "dark"})";
    std::vector<std::string> logged;
    engine::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
    {
        engine::SettingsStore store(dir);
        ASSERT_EQ(store.load(), std::nullopt);
        EXPECT_EQ(store.getInt("HighScore"), 55); // a whole number written as 55.0 is that number
        EXPECT_EQ(store.getInt("CoinsTotal"), 0);
        EXPECT_EQ(store.getInt("CoinsTotal"), 0);
        ASSERT_EQ(logged.size(), 1u) << "said once";
        EXPECT_NE(logged[0].find("\"CoinsTotal\" holds \"120\", not a whole number; it reads as 0"),
                  std::string::npos)
            << logged[0];
        store.setInt("CoinsTotal", 130);
        store.flush();
    }
    engine::setLogSink(nullptr);
    ASSERT_EQ(logged.size(), 2u);
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) kept.push_back(e.path());
    }
    ASSERT_EQ(kept.size(), 1u) << logged[1];
    std::ifstream in(kept[0]);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(old.find("\"CoinsTotal\": \"120\""), std::string::npos) << "the file as it was";
    engine::SettingsStore again(dir);
    ASSERT_EQ(again.load(), std::nullopt);
    EXPECT_EQ(again.getInt("CoinsTotal"), 130);
    EXPECT_NE(again.serialize().find("\"Theme\": \"dark\""), std::string::npos) << "other entries stay";
    fs::remove_all(dir);
}
