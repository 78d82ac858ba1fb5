// Files of the game that arrive after the program has started. A browser page downloads the main
// scene and its pictures while the loading screen shows, and the sounds after the start screen (no
// browser plays a sound before the first tap); the page says which files are on their way before
// main() runs, and again as each one arrives or fails. The scene loader waits for a scene that is on
// its way, a clip on its way passes the scene's checks, and the sound device plays it once it is
// here. Nothing is late on the desktop or headless: the list stays empty. One list for the process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class LateFiles {
public:
    enum class State {
        NotLate,  // never announced: on disk or missing, as any file
        OnItsWay, // announced, not yet here
        Here,     // arrived and written where the game looks for it
        Failed,   // its download failed for good
    };

    struct Failure {
        std::filesystem::path file;
        std::string reason; // one line, e.g. "HTTP 404"
    };

    static LateFiles& instance();

    void expect(const std::filesystem::path& file);
    void arrived(const std::filesystem::path& file);
    void failed(const std::filesystem::path& file, std::string reason);

    State state(const std::filesystem::path& file) const;
    bool onItsWay(const std::filesystem::path& file) const { return state(file) == State::OnItsWay; }
    // The reason of a failed file; empty otherwise.
    std::string failure(const std::filesystem::path& file) const;
    // Whether a file on its way lies outside that folder (its subfolders count as inside).
    bool onItsWayOutside(const std::filesystem::path& folder) const;
    // Failures not taken yet, each once, oldest first.
    std::optional<Failure> takeFailure();
    // Counts every arrival and failure: a user compares it with the count it last saw to skip its checks.
    std::uint64_t changes() const { return changes_; }

    // Back to nothing late (tests).
    void clear();

private:
    struct Entry {
        State state = State::OnItsWay;
        std::string reason;
    };
    static std::string key(const std::filesystem::path& file);

    std::map<std::string, Entry, std::less<>> files_;
    std::vector<Failure> untaken_;
    std::uint64_t changes_ = 0;
};

inline LateFiles& lateFiles() {
    return LateFiles::instance();
}

} // namespace engine
