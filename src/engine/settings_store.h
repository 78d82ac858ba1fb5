// The persistent store of integers by key. Changes are written through to disk at the end of the frame in
// which they happen and at every explicit save, atomically (temporary file, flush, rename), so a crash or
// power loss leaves either the old file or the new one. A file that cannot be read is moved aside, never
// overwritten, and play goes on from defaults.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";

    // An empty folder keeps the store in memory only (tests, fuzzing).
    explicit SettingsStore(std::filesystem::path folder = {});

    // Reads the file if there is one. Returns the one-line report of a problem, if any.
    std::optional<std::string> load();
    // Parses the text of a store file; on failure returns the reason and leaves the store untouched.
    std::optional<std::string> loadFromText(std::string_view text);

    int getInt(std::string_view key, int defaultValue = 0) const;
    bool hasKey(std::string_view key) const;
    void setInt(std::string_view key, int value);
    // Explicit save (application paused, settings opened, quit): writes if anything is unsaved.
    void save();
    // End-of-frame write-through of changes made during the frame.
    void flush();
    bool dirty() const { return dirty_; }
    // Called after every write of the file that succeeded (the browser copies the file to lasting
    // storage from here).
    void setWrittenHook(std::function<void()> hook) { writtenHook_ = std::move(hook); }

    std::filesystem::path filePath() const;
    const std::map<std::string, int, std::less<>>& values() const { return values_; }
    std::string serialize() const;

private:
    bool writeFile();
    std::filesystem::path asidePath() const; // a free name for a copy of the file kept for the player
    std::string foundValue(std::string_view key) const;
    // Before a key that held something other than a whole number gets a value: a copy of the file, once.
    void keepFileBeforeReplacing(std::string_view key);

    std::filesystem::path folder_;
    std::map<std::string, int, std::less<>> values_;
    nlohmann::json extras_ = nlohmann::json::object(); // entries that are not integers, kept as found
    bool dirty_ = false;
    bool writeFailedReported_ = false;
    bool keptCopy_ = false;
    std::function<void()> writtenHook_;
};

} // namespace engine
