// Text from outside that once crashed the readers: deep nesting, numbers beyond double, control characters
// in names. Each is refused with one clear line, and a refused store file leaves the store as it was. A store
// key of the wrong type is said, and the file kept before the key is overwritten.
#include "engine/log.h"
#include "engine/printable.h"
#include "engine/scene_file.h"
#include "engine/settings_store.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Gives malformed and extreme text to the scene loader and the settings store, and checks both the
// exact complaint and what is left afterwards. This helper builds valid JSON arrays inside one
// another, so that depth alone can be the reason for a refusal. Scene text must yield an error and
// no scene, and store text must leave the earlier values alone. The last test goes through real
// files: it loads a value the game cannot use, overwrites it, and then looks for the kept copy.
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}
} // namespace

TEST(HostileTextTest, MessagesShowEveryControlCharacterAndEveryByteThatIsNotUtf8Escaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\x1b[31mb\x7f", "a\\x1b[31mb\\x7f"},
        // The C1 controls in UTF-8: U+009B is an escape sequence's opening as ESC [ is, U+009D a title's.
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},
        {"\xc2\x9d"
         "0;owned\x07",
         "\\xc2\\x9d0;owned\\x07"},
        {"\xc2\x80|\xc2\x9f", "\\xc2\\x80|\\xc2\\x9f"},
        // Text stays text, a continuation byte in the C1 range (the 0x82 of the euro sign) included.
        {"\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f",
         "\xc2\xa0 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x9f"},
        // Not UTF-8: a lone 0x9b (an escape to a terminal in an 8-bit mode), an overlong ESC, a cut
        // sequence, a surrogate.
        {"\x9b"
         "31m",
         "\\x9b31m"},
        {"\xc0\x9b|\xe0\x80\x9b", "\\xc0\\x9b|\\xe0\\x80\\x9b"},
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(engine::printable(text), shown);
}

TEST(HostileTextTest, SceneFilesAreRefusedWithOneClearLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    // The messages are compared whole. In the raw string \n is a JSON escape, so the key holds a
    // real line break, and the message must print it escaped to stay on one line.
    const Case cases[] = {
        {R"({"scene": "x", "objects": [{"name": "a", "notes": )" + nested(100000) + "}]}",
         "s.json: nested deeper than 200 levels"},
        {"{\"scene\": \"x\",\n\"objects\": [\n1e400]}", "s.json:3: the number 1e400 is out of range"},
        {R"({"scene": "x", "objects": [], "a\nb": 1})", "s.json: /a\\nb: unknown key"},
        {"{\"scene\": \"x\",\n\"objects\": [}", "s.json:2: not valid JSON"},
    };
    // An empty registry and no assets are enough, as these texts are refused before a component
    // type matters.
    const engine::TypeRegistry types;
    for (const Case& c : cases) {
        const auto result = engine::loadSceneText(c.text, "s.json", types, nullptr);
        ASSERT_TRUE(result.error) << c.message;
        EXPECT_EQ(result.error->message(), c.message);
        EXPECT_FALSE(result.scene);
    }
}

TEST(HostileTextTest, StoreFilesAreRefusedWholeAndTheStoreKeepsItsValues) {
    // CoinsTotal comes first with a good value in each text, so a reader that applied entries as
    // it went would leave 5 in the store instead of 40. The last text is a complete object
    // followed by a second one, which is refused too.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"CoinsTotal": 5, "x": )" + nested(100000) + "}", "nested deeper than 200 levels"},
        {"{\"CoinsTotal\": 5,\n\"x\": [1e999]}", "the number 1e999 is out of range (line 2)"},
        {"{\"CoinsTotal\": 5,\n\"x\": 1.}", "not valid JSON (line 2)"},
        {"{\"CoinsTotal\": 5,\n\"x\": 01}", "not valid JSON (line 2)"},
        {"{\"CoinsTotal\": 5,\n\"x\":\n\"a\nb\"}", "not valid JSON (line 3)"},
        {"{\"CoinsTotal\": 5} {}", "not valid JSON (line 1)"},
    };
    for (const auto& [text, reason] : cases) {
        engine::SettingsStore store;
        store.setInt("CoinsTotal", 40);
        // The text is cut for the failure message, since the nested case is over 200000 characters
        // long.
        EXPECT_EQ(store.loadFromText(text), reason) << text.substr(0, 40);
        EXPECT_EQ(store.getInt("CoinsTotal"), 40);
    }
    // Nesting within the limit is another version's data: kept as found.
    engine::SettingsStore store;
    ASSERT_EQ(store.loadFromText(R"({"CoinsTotal": 5, "x": )" + nested(50) + "}"), std::nullopt);
    EXPECT_EQ(store.getInt("CoinsTotal"), 5);
    // Both sides are parsed before comparing, so the store may lay the arrays out differently.
    EXPECT_EQ(nlohmann::json::parse(store.serialize())["x"], nlohmann::json::parse(nested(50)));
}

// A key the game uses that holds something else (a hand edit, another tool, a number no int holds): never
// quietly lost, never wrapped into another number.
TEST(HostileTextTest,
     AKeyHoldingWhatTheGameCannotUseReadsAsTheDefaultIsSaidAndTheFileKeptBeforeItIsReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        std::string text;
        std::string said; // empty: the number is read, nothing said
        int reads;
    };
    const Case cases[] = {
        {"18446744073709551615", "holds 18446744073709551615, out of range", 0}, // once read as -1: owned
        {"18446744071562067968", "holds 18446744071562067968, out of range", 0}, // once -2^31
        {"9223372036854775808", "holds 9223372036854775808, out of range", 0},
        {"-9223372036854775809", "holds -9223372036854775809, out of range", 0},
        {"2147483648", "holds 2147483648, out of range", 0},
        {"-2147483649", "holds -2147483649, out of range", 0},
        {"123456789012345678901234567890", "holds 123456789012345678901234567890, out of range", 0},
        {"3e9", "holds 3e9, out of range", 0},
        {"1e400", "holds 1e400, out of range", 0},
        {"-1e400", "holds -1e400, out of range", 0},
        {"2.5", "holds 2.5, not a whole number", 0},
        {"1e-400", "holds 1e-400, not a whole number", 0},
        {"\"120\"", "holds \"120\", not a whole number", 0},
        {"[1]", "holds [1], not a whole number", 0},
        {"\"\\u001b[31mred\"", "holds \"\\u001b[31mred\", not a whole number", 0},
        {"2147483647", "", 2147483647},
        {"-2147483648", "", -2147483648},
        {"55.0", "", 55}, // a whole number written as 55.0 is that number
        {"1E2", "", 100},
    };
    const fs::path dir = fs::temp_directory_path() / ("undertow-hostile-" + std::to_string(::getpid()));
    std::vector<std::string> logged;
    engine::setLogSink([&](std::string_view line) { logged.emplace_back(line); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string original = "{\"o3\": " + c.text + ", \"Theme\": \"dark\"}";
        std::ofstream(dir / "settings.json") << original;
        logged.clear();
        {
            engine::SettingsStore store(dir);
            ASSERT_EQ(store.load(), std::nullopt);
            EXPECT_EQ(store.getInt("o3"), c.reads);
            EXPECT_EQ(store.getInt("o3"), c.reads);
            if (c.said.empty()) {
                EXPECT_TRUE(logged.empty());
                continue;
            }
            ASSERT_EQ(logged.size(), 1u) << "said once";
            EXPECT_NE(logged[0].find("settings.json: \"o3\" " + c.said + "; it reads as 0"),
                      std::string::npos)
                << logged[0];
            store.setInt("o3", 1);
            store.flush();
        }
        ASSERT_EQ(logged.size(), 2u);
        EXPECT_NE(logged[1].find("\"o3\" held " + c.text.substr(0, 37)), std::string::npos) << logged[1];
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().rfind("settings.json.bad-", 0) == 0) kept.push_back(e.path());
        }
        ASSERT_EQ(kept.size(), 1u) << logged[1];
        std::ifstream in(kept[0]);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  original)
            << "the file as it was";
        engine::SettingsStore again(dir);
        ASSERT_EQ(again.load(), std::nullopt);
        EXPECT_EQ(again.getInt("o3"), 1);
        EXPECT_NE(again.serialize().find("\"Theme\": \"dark\""), std::string::npos) << "other entries stay";
    }
    engine::setLogSink(nullptr);
    fs::remove_all(dir);
}
