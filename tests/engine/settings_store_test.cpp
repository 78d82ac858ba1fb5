// The settings store keeps progress through restarts, bad files and failed writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <algorithm>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace fs = std::filesystem;
using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() {
        dir = fs::temp_directory_path() / ("undertow-store-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::setLogSink([this](std::string_view line) { logged += std::string(line) + "\n"; });
    }
    ~SettingsStoreTest() override {
        engine::setLogSink(nullptr);
        fs::remove_all(dir);
    }
    void write(const std::string& text) { std::ofstream(dir / SettingsStore::kFileName, std::ios::binary) << text; }
    std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
    std::string logged;
};

} // namespace

TEST_F(SettingsStoreTest, ChangesReachTheDiskAtTheEndOfTheFrameAndSurviveARestart) {
    {
        SettingsStore store(dir);
        EXPECT_FALSE(store.load()); // no file yet: defaults, no complaint
        EXPECT_EQ(store.getInt("CoinsTotal", 7), 7);
        store.setInt("CoinsTotal", 42);
        EXPECT_FALSE(fs::exists(dir / SettingsStore::kFileName));
        store.flush();
        EXPECT_TRUE(fs::exists(dir / SettingsStore::kFileName));
        EXPECT_FALSE(store.dirty());
    }
    SettingsStore again(dir);
    EXPECT_FALSE(again.load());
    EXPECT_EQ(again.getInt("CoinsTotal"), 42);
    EXPECT_TRUE(logged.empty());
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, ABadFileIsMovedAsideNeverOverwrittenAndPlayGoesOnFromDefaults) {
    const char* bad[] = {"{\"CoinsTotal\": 5", "[1, 2]", "\x00\xff garbage"};
    int n = 0;
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        write(text);
        SettingsStore store(dir);
        const auto report = store.load();
        ASSERT_TRUE(report);
        EXPECT_EQ(store.getInt("CoinsTotal", 0), 0);
        store.setInt("CoinsTotal", 1);
        store.flush();
        ++n;
        // Every bad file is still there, under its own name.
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().starts_with("settings.json.bad-")) ++aside;
        }
        EXPECT_EQ(aside, n);
    }
    // One log line per bad file.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 3);
}

TEST_F(SettingsStoreTest, EntriesThatAreNotIntegersAreKeptAsFound) {
    write(R"({"CoinsTotal": 3, "note": "from a newer version", "HighScore": 9})");
    SettingsStore store(dir);
    EXPECT_FALSE(store.load());
    store.setInt("CoinsTotal", 4);
    store.save();
    const std::string text = read(dir / SettingsStore::kFileName);
    EXPECT_NE(text.find("from a newer version"), std::string::npos);
    SettingsStore again(dir);
    again.load();
    EXPECT_EQ(again.getInt("CoinsTotal"), 4);
    EXPECT_EQ(again.getInt("HighScore"), 9);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFileAndReportsOnce) {
    SettingsStore store(dir);
    store.setInt("CoinsTotal", 10);
    store.flush();
    // A folder where the temporary file would go makes every write fail.
    fs::create_directories(dir / (std::string(SettingsStore::kFileName) + ".tmp"));
    store.setInt("CoinsTotal", 11);
    store.flush();
    store.setInt("CoinsTotal", 12);
    store.flush();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1);
    SettingsStore again(dir);
    again.load();
    EXPECT_EQ(again.getInt("CoinsTotal"), 10);
    EXPECT_EQ(store.getInt("CoinsTotal"), 12); // nothing is lost in memory
}

TEST_F(SettingsStoreTest, TheWrittenHookRunsAfterEachWriteOfTheFile) {
    SettingsStore store(dir);
    int written = 0;
    std::string seen;
    store.setWrittenHook([&] {
        ++written;
        seen = read(dir / SettingsStore::kFileName); // the file is in place when the hook runs
    });
    store.setInt("CoinsTotal", 1);
    store.flush();
    EXPECT_EQ(written, 1);
    EXPECT_NE(seen.find("\"CoinsTotal\": 1"), std::string::npos);
    store.flush(); // nothing changed: no write, no call
    store.save();
    EXPECT_EQ(written, 1);
}
