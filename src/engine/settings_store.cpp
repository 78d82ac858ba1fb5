#include "engine/settings_store.h"

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

SettingsStore::SettingsStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path SettingsStore::filePath() const { return folder_.empty() ? fs::path{} : folder_ / kFileName; }

std::optional<std::string> SettingsStore::loadFromText(std::string_view text) {
    JsonText parsed = parseJsonText(text);
    if (!parsed.ok())
        return parsed.line > 0 ? parsed.error + " (line " + std::to_string(parsed.line) + ")" : parsed.error;
    const nlohmann::json& doc = parsed.value;
    if (!doc.is_object()) return std::string("the top level is not an object");
    std::map<std::string, int, std::less<>> values;
    nlohmann::json extras = nlohmann::json::object();
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        if (v.is_number_integer()) {
            const auto wide = v.get<long long>();
            if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max()) {
                values.emplace(it.key(), static_cast<int>(wide));
                continue;
            }
        }
        // A whole number written as 120.0 (by a tool or by hand) is still that number.
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (d == std::trunc(d) && d >= std::numeric_limits<int>::min() &&
                d <= std::numeric_limits<int>::max()) {
                values.emplace(it.key(), static_cast<int>(d));
                continue;
            }
        }
        // Not ours to judge: another version may have written it. Keep it as it is.
        extras[it.key()] = v;
    }
    values_ = std::move(values);
    extras_ = std::move(extras);
    dirty_ = false;
    return std::nullopt;
}

std::optional<std::string> SettingsStore::load() {
    if (folder_.empty()) return std::nullopt;
    const fs::path file = filePath();
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string reason;
    if (!in) {
        reason = std::string("cannot be opened (") + std::strerror(errno) + ")";
    } else {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto bad = loadFromText(text.str())) reason = *bad;
        else return std::nullopt;
    }
    // Keep the unreadable file for the player or a bug report; never write over it.
    const fs::path aside = asidePath();
    fs::rename(file, aside, ec);
    std::string line = file.string() + ": " + reason + "; ";
    line += ec ? "could not move it aside (" + ec.message() + "), it is left as it is"
               : "moved aside to " + aside.filename().string();
    line += "; starting from defaults";
    values_.clear();
    extras_ = nlohmann::json::object();
    dirty_ = false;
    logLine(line);
    return line;
}

fs::path SettingsStore::asidePath() const {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    fs::path aside = folder_ / (std::string(kFileName) + ".bad-" + stamp);
    for (int n = 1; fs::exists(aside, ec); ++n) {
        aside = folder_ / (std::string(kFileName) + ".bad-" + stamp + "-" + std::to_string(n));
    }
    return aside;
}

std::string SettingsStore::foundValue(std::string_view key) const {
    std::string shown = extras_.find(std::string(key))->dump();
    return shown.size() > 40 ? shown.substr(0, 37) + "..." : shown;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end() && extras_.contains(key)) {
        // A key the game reads holds something that is not a whole number: say so rather than play on
        // quietly from the default.
        logOnce(filePath().string() + ": \"" + std::string(key) + "\" holds " + foundValue(key) +
                ", not a whole number; it reads as " + std::to_string(defaultValue));
    }
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        if (extras_.contains(std::string(key))) keepFileBeforeReplacing(key);
        values_.emplace(std::string(key), value);
        extras_.erase(std::string(key));
    } else {
        it->second = value;
    }
    dirty_ = true;
    if (Trace* t = Trace::active()) t->record("store").str("key", key).integer("value", value).end();
}

void SettingsStore::keepFileBeforeReplacing(std::string_view key) {
    std::error_code ec;
    if (keptCopy_ || folder_.empty() || !fs::exists(filePath(), ec)) return;
    keptCopy_ = true;
    const fs::path aside = asidePath();
    fs::copy_file(filePath(), aside, ec);
    logLine(filePath().string() + ": \"" + std::string(key) + "\" held " + foundValue(key) +
            " and now gets a new value; " +
            (ec ? "the file could not be copied (" + ec.message() + ")"
                : "the file as it was is kept as " + aside.filename().string()));
}

void SettingsStore::save() {
    if (Trace* t = Trace::active()) t->record("save").end();
    if (dirty_) flush();
}

void SettingsStore::flush() {
    if (!dirty_) return;
    if (folder_.empty() || writeFile()) dirty_ = false;
}

std::string SettingsStore::serialize() const {
    nlohmann::json doc = extras_;
    for (const auto& [k, v] : values_) doc[k] = v;
    return doc.dump(1) + "\n";
}

bool SettingsStore::writeFile() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path file = filePath();
    const fs::path tmp = folder_ / (std::string(kFileName) + ".tmp");
    const std::string text = serialize();
    bool ok = false;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ok = done == text.size() && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
    }
    if (ok) ok = ::rename(tmp.c_str(), file.c_str()) == 0;
    if (ok) {
        // Make the rename itself durable.
        int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        writeFailedReported_ = false;
        if (writtenHook_) writtenHook_();
        return true;
    }
    const std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    if (!writeFailedReported_) {
        logLine(file.string() + ": cannot be written (" + why + "); progress is kept in memory and saved "
                                "again at the next change");
        writeFailedReported_ = true;
    }
    return false;
}

} // namespace engine
