// The persistent store of integers by key. Changes are written through to disk at the end of the frame in
// which they happen and at every explicit save, atomically (a temporary file of this process's own, flushed,
// then renamed over the file), so a crash or power loss leaves either the old file or the new one, never an
// empty or partial one. One copy of the game owns a data folder, by a lock held for the store's life; a
// second copy reads the file and plays on without saving. A file that cannot be read is moved aside, never
// overwritten, and play goes on from defaults.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr const char* kLockName = "settings.lock";
    // A store is a few hundred bytes; anything near this is not one (a device, a runaway file).
    static constexpr std::size_t kLargestFile = 16u << 20;

    // An empty folder keeps the store in memory only (tests, fuzzing).
    explicit SettingsStore(std::filesystem::path folder = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Before load(): this copy reads the file but never writes, moves or copies it, nor makes a temporary
    // file. load() switches to it by itself when another copy of the game holds the folder.
    void setReadOnly() { readOnly_ = true; }
    bool readOnly() const { return readOnly_; }

    // Takes the folder's lock (unless read-only) and reads the file if there is one. Returns the one-line
    // report of a problem, if any (already logged).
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
    // What the store did to its folder, and what it said about it. The browser copies exactly the files
    // told to lasting storage, and nothing else of the folder, and shows the lines on its page.
    struct Event {
        enum class Kind { Written, Removed, Said };
        Kind kind = Kind::Said;
        std::filesystem::path file; // Written, Removed: a file of the folder
        std::string line;           // Said: the line logged about the store
    };
    // Events from before a listener is set (a bad file moved aside at load) are told to it when it is set.
    void setListener(std::function<void(const Event&)> listener);

    std::filesystem::path filePath() const;
    // The whole numbers the store holds, by key.
    std::map<std::string, int, std::less<>> values() const;
    std::string serialize() const;

private:
    // One key of the file. Values are written back as the text they were found as until the game sets
    // them: another version (or a hand edit) may have meant 1E5 or a 30-digit number just so.
    struct Entry {
        std::optional<int> value; // the whole number it holds, when it holds one within int's range
        std::string text;         // the value as found in the file; empty once the game set it
        std::string keyText;      // the key as found, quotes and escapes included
        bool outOfRange = false;  // a whole number beyond int's range (when `value` is empty)
    };

    void takeLock();
    // Whether the file at the lock's name is still the one this copy locked; when not, it becomes read-only.
    bool lockStillHeld();
    void removeStaleTemporaries();
    std::optional<std::string> readFile(std::string& text, bool& found) const;
    bool writeFile();
    void reportWriteFault(const std::string& why);
    std::filesystem::path asidePath() const; // a free name for a copy of the file kept for the player
    std::string foundValue(const Entry& entry) const;
    // Before a key that held something other than a whole number gets a value: a copy of the file, once.
    void keepFileBeforeReplacing(std::string_view key, const Entry& entry);

    std::filesystem::path folder_;
    std::map<std::string, Entry, std::less<>> entries_;
    bool dirty_ = false;
    bool readOnly_ = false;
    bool keptCopy_ = false;
    int lockFd_ = -1;
    std::set<std::string> writeFaultsReported_;
    // Const, since reading a key may have something to say about it.
    void tell(Event event) const;
    void changed(const std::filesystem::path& file, bool present) const;
    void say(const std::string& line) const; // logged, and told
    std::function<void(const Event&)> listener_;
    mutable std::vector<Event> untold_;
    mutable std::set<std::string> saidOnce_;
};

} // namespace engine
