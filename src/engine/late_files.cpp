/*
 * Keeps late files in a map from normalised path to state, with a separate queue of failures not
 * yet taken. expect() has to come first: arrived() and failed() act only on an entry still on its
 * way, so unannounced files and repeated reports change nothing. Both raise the change count when
 * they act.
 */
#include "engine/late_files.h"

#include <algorithm>

namespace engine {
namespace fs = std::filesystem;

LateFiles& LateFiles::instance() {
    static LateFiles files;
    return files;
}

std::string LateFiles::key(const fs::path& file) {
    // "a//b" and "a/./b" are one file to the page and to the game alike.
    return file.lexically_normal().generic_string();
}

void LateFiles::expect(const fs::path& file) {
    // Announcing a file again puts it back on its way and drops its old reason.
    files_[key(file)] = Entry{};
}

void LateFiles::arrived(const fs::path& file) {
    auto it = files_.find(key(file));
    if (it == files_.end() || it->second.state != State::OnItsWay) return;
    it->second.state = State::Here;
    ++changes_;
}

void LateFiles::failed(const fs::path& file, std::string reason) {
    auto it = files_.find(key(file));
    if (it == files_.end() || it->second.state != State::OnItsWay) return;
    it->second.state = State::Failed;
    // The stored reason is never empty, so an empty failure() means the file has not failed.
    it->second.reason = reason.empty() ? "no reason given" : std::move(reason);
    untaken_.push_back({fs::path(it->first), it->second.reason});
    ++changes_;
}

LateFiles::State LateFiles::state(const fs::path& file) const {
    if (files_.empty()) return State::NotLate;
    auto it = files_.find(key(file));
    return it == files_.end() ? State::NotLate : it->second.state;
}

std::string LateFiles::failure(const fs::path& file) const {
    auto it = files_.find(key(file));
    return it == files_.end() ? std::string() : it->second.reason;
}

bool LateFiles::onItsWayOutside(const fs::path& folder) const {
    std::string inside = key(folder);
    // The slash keeps folder "snd" from also matching "snd2/a.ogg".
    if (!inside.empty() && inside.back() != '/') inside += '/';
    return std::any_of(files_.begin(), files_.end(), [&](const auto& entry) {
        return entry.second.state == State::OnItsWay && !entry.first.starts_with(inside);
    });
}

std::optional<LateFiles::Failure> LateFiles::takeFailure() {
    if (untaken_.empty()) return std::nullopt;
    Failure first = std::move(untaken_.front());
    untaken_.erase(untaken_.begin());
    return first;
}

void LateFiles::clear() {
    files_.clear();
    untaken_.clear();
    // The count moves on instead of returning to zero, so a user comparing it notices the reset.
    ++changes_;
}

} // namespace engine
