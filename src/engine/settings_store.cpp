#include "engine/settings_store.h"

#include "engine/input_file.h"
#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/printable.h"
#include "engine/trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryPrefix = "settings.json.tmp";

std::size_t lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// ---- reading the file's text ------------------------------------------------------------------------
// The store keeps each value's text as found, so it reads the top-level object itself: the members' extents
// come from their quotes and brackets, and each value is then checked on its own (numbers here, the rest by
// the JSON reader). A number beyond any range is a value like another, not a fault of the whole file.

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One past the closing quote of the string opening at `at`, or npos.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '"') return i + 1;
        if (text[i] == '\\') ++i;
    }
    return std::string_view::npos;
}

// One past the value that starts at `at`, found by its quotes and brackets only; npos when it does not
// end. Nesting at `depthLimit` or deeper sets tooDeep.
std::size_t valueEnd(std::string_view text, std::size_t at, int depthLimit, bool& tooDeep) {
    const char first = text[at];
    if (first == '"') return stringEnd(text, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        for (std::size_t i = at; i < text.size();) {
            const char c = text[i];
            if (c == '"') {
                i = stringEnd(text, i);
                if (i == std::string_view::npos) return i;
                continue;
            }
            if (c == '{' || c == '[') {
                if (++depth >= depthLimit) {
                    tooDeep = true;
                    return std::string_view::npos;
                }
            } else if (c == '}' || c == ']') {
                if (--depth == 0) return i + 1;
            }
            ++i;
        }
        return std::string_view::npos;
    }
    std::size_t i = at;
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',' && text[i] != '}' && text[i] != ']')
        ++i;
    return i;
}

// JSON's number grammar; `integer` tells whether it has neither fraction nor exponent.
bool numberText(std::string_view s, bool& integer) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0')
        ++i;
    else if (!digits())
        return false;
    integer = true;
    if (i < s.size() && s[i] == '.') {
        ++i;
        integer = false;
        if (!digits()) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        integer = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == s.size();
}

// The whole number a number's text holds, if it holds one within int's range; `outOfRange` for a whole
// number (or one too large to tell) beyond it.
std::optional<int> wholeNumber(std::string_view s, bool integer, bool& outOfRange) {
    outOfRange = false;
    if (integer) {
        long long wide = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), wide);
        if (ec == std::errc() && end == s.data() + s.size() && wide >= std::numeric_limits<int>::min() &&
            wide <= std::numeric_limits<int>::max())
            return static_cast<int>(wide);
        outOfRange = true;
        return std::nullopt;
    }
    // A whole number written as 120.0 or 1.2E2 (by a tool or by hand) is still that number.
    const std::string copy(s);
    errno = 0;
    const double d = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && std::fabs(d) < 1.0) return std::nullopt; // 1e-400: below any whole number
    if (!std::isfinite(d)) {
        outOfRange = true;
        return std::nullopt;
    }
    if (d != std::trunc(d)) return std::nullopt;
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) {
        outOfRange = true;
        return std::nullopt;
    }
    return static_cast<int>(d);
}

// The text with every byte that is not part of a well-formed UTF-8 sequence replaced by '?': what the JSON
// reader would accept if the file's other bytes were meant as they stand.
std::string withValidUtf8(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const auto c = static_cast<unsigned char>(out[i]);
        std::size_t length = c < 0x80                 ? 1
                             : c >= 0xC2 && c <= 0xDF ? 2
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xF0 && c <= 0xF4 ? 4
                                                      : 0;
        bool ok = length != 0 && i + length <= out.size();
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(out[i + k]) & 0xC0) == 0x80;
        if (ok && length >= 3) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            const auto d = static_cast<unsigned char>(out[i + 1]);
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d > 0x9F) && !(c == 0xF0 && d < 0x90) &&
                 !(c == 0xF4 && d > 0x8F);
        }
        if (!ok) {
            out[i] = '?';
            length = 1;
        }
        i += length;
    }
    return out;
}

// Reads a key's or a value's text; one that is valid JSON but for bytes that are not UTF-8 is read with
// those bytes in question marks and `mangled` set: such an entry is not the game's and is kept as found.
JsonText parseEntryText(std::string_view text, bool& mangled) {
    mangled = false;
    JsonText parsed = parseJsonText(text);
    if (parsed.ok()) return parsed;
    const std::string repaired = withValidUtf8(text);
    if (repaired == text) return parsed;
    JsonText again = parseJsonText(repaired);
    if (!again.ok()) return parsed;
    mangled = true;
    return again;
}

} // namespace

SettingsStore::SettingsStore(fs::path folder) : folder_(std::move(folder)) {
    // Under a file-size limit (ulimit -f) a write past it would kill the process; ignored, the write fails
    // and is a failed save like a full disk.
    if (!folder_.empty()) std::signal(SIGXFSZ, SIG_IGN);
}

SettingsStore::~SettingsStore() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

fs::path SettingsStore::filePath() const {
    return folder_.empty() ? fs::path{} : folder_ / kFileName;
}

std::optional<std::string> SettingsStore::loadFromText(std::string_view text) {
    auto invalid = [&](std::size_t at) {
        return "not valid JSON (line " + std::to_string(lineAt(text, at)) + ")";
    };
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    };
    if (text.starts_with("\xEF\xBB\xBF")) at = 3; // a byte-order mark from an editor
    skipSpace();
    if (at >= text.size() || text[at] != '{') {
        const JsonText whole = parseJsonText(text);
        if (whole.ok()) return std::string("the top level is not an object");
        return whole.line > 0 ? whole.error + " (line " + std::to_string(whole.line) + ")" : whole.error;
    }
    ++at;
    skipSpace();
    std::map<std::string, Entry, std::less<>> entries;
    if (at < text.size() && text[at] == '}') {
        ++at;
    } else {
        for (;;) {
            if (at >= text.size() || text[at] != '"') return invalid(at);
            const std::size_t keyEnd = stringEnd(text, at);
            if (keyEnd == std::string_view::npos) return invalid(at);
            const std::string_view keyText = text.substr(at, keyEnd - at);
            bool keyMangled = false;
            const JsonText key = parseEntryText(keyText, keyMangled);
            if (!key.ok() || !key.value.is_string()) return invalid(at);
            at = keyEnd;
            skipSpace();
            if (at >= text.size() || text[at] != ':') return invalid(at);
            ++at;
            skipSpace();
            if (at >= text.size()) return invalid(at);
            bool tooDeep = false;
            const std::size_t end = valueEnd(text, at, kJsonDepthLimit, tooDeep);
            if (tooDeep) return "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels";
            if (end == std::string_view::npos || end == at) return invalid(at);
            const std::string_view valueText = text.substr(at, end - at);
            Entry entry;
            entry.text.assign(valueText);
            entry.keyText.assign(keyText);
            if (keyMangled) {
                // Not a key the game has (those are ASCII): kept under its text as found, value and all.
                bool valueMangled = false;
                if (!parseEntryText(valueText, valueMangled).ok()) return invalid(at);
            } else if (valueText[0] == '-' || (valueText[0] >= '0' && valueText[0] <= '9')) {
                bool integer = false;
                if (!numberText(valueText, integer)) return invalid(at);
                entry.value = wholeNumber(valueText, integer, entry.outOfRange);
            } else {
                bool valueMangled = false;
                const JsonText value = parseEntryText(valueText, valueMangled);
                if (!value.ok()) {
                    if (value.line == 0) return value.error;
                    return value.error + " (line " + std::to_string(lineAt(text, at) + value.line - 1) + ")";
                }
            }
            // A key given twice: the last one counts, as every JSON reader takes it.
            entries.insert_or_assign(keyMangled ? std::string(keyText) : key.value.get<std::string>(),
                                     std::move(entry));
            at = end;
            skipSpace();
            if (at < text.size() && text[at] == ',') {
                ++at;
                skipSpace();
                continue;
            }
            if (at < text.size() && text[at] == '}') {
                ++at;
                break;
            }
            return invalid(at);
        }
    }
    skipSpace();
    if (at != text.size()) return invalid(at);
    entries_ = std::move(entries);
    dirty_ = false;
    return std::nullopt;
}

std::optional<std::string> SettingsStore::load() {
    if (folder_.empty()) return std::nullopt;
    if (!readOnly_) takeLock();
    if (!readOnly_) removeStaleTemporaries();
    const fs::path file = filePath();
    std::string text;
    bool found = false;
    std::optional<std::string> reason = readFile(text, found);
    if (!reason) {
        if (!found) return std::nullopt; // no file yet: defaults, no complaint
        reason = loadFromText(text);
        if (!reason) return std::nullopt;
    }
    std::string line = printable(file.string()) + ": " + *reason + "; ";
    if (readOnly_) {
        line += "left as it is, since this copy of the game does not save";
    } else {
        // Keep the unreadable file for the player or a bug report; never write over it.
        std::error_code ec;
        const fs::path aside = asidePath();
        fs::rename(file, aside, ec);
        if (!ec) {
            changed(file, false);
            changed(aside, true);
        }
        line += ec ? "could not move it aside (" + ec.message() + "), it is left as it is"
                   : "moved aside to " + printable(aside.filename().string());
    }
    line += "; starting from defaults";
    entries_.clear();
    dirty_ = false;
    say(line);
    return line;
}

// `found` is false when there is no file (a dangling link counts as none: the first save puts a file in
// its place). Only a regular file is read (a link to one is fine): a device never, a named pipe never waited
// on.
std::optional<std::string> SettingsStore::readFile(std::string& text, bool& found) const {
    const std::optional<InputFileFault> fault = readInputFile(filePath(), kLargestFile, "store", text);
    found = !fault || !fault->missing;
    if (!fault || fault->missing) return std::nullopt;
    return fault->reason;
}

void SettingsStore::takeLock() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path lock = folder_ / kLockName;
    const std::string shown = printable(lock.string());
    // Never through a link: the lock file is created here, and a link could point anywhere.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(lock.c_str(), O_RDONLY | kFlags);
    if (fd < 0) {
        const int e = errno;
        // A folder nothing can be written to cannot be written by another copy either: play on, and the
        // first save says what the matter is.
        if (e == ENOENT || e == ENOTDIR || e == EROFS || e == EACCES || e == EPERM) return;
        readOnly_ = true;
        logLine(shown + ": cannot be opened (" + std::strerror(e) +
                "); so that it cannot overwrite another copy's progress, this copy of the game plays on "
                "without saving");
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        readOnly_ = true;
        logLine(shown + ": not a file; so that it cannot overwrite another copy's progress, this copy of the "
                        "game plays on without saving");
        return;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            readOnly_ = true;
            logLine(printable(folder_.string()) +
                    ": another copy of the game is using this data folder; this one plays on without saving");
        } else {
            // A file system without locks (some network mounts): saving still works, one copy at a time.
            logLine(
                shown + ": cannot be locked (" + std::strerror(e) +
                "); progress is saved, but a second copy of the game on this folder would not be noticed");
        }
        return;
    }
    lockFd_ = fd;
}

bool SettingsStore::lockStillHeld() {
    // The lock is on the file this copy opened. Once the name is removed or replaced (by hand, by a cleaner),
    // a copy started now locks a new file and saves too, and whichever writes last wins: so this one stops.
    struct stat held {};
    struct stat atPath {};
    const fs::path lock = folder_ / kLockName;
    if (::fstat(lockFd_, &held) == 0 && ::lstat(lock.c_str(), &atPath) == 0 && held.st_dev == atPath.st_dev &&
        held.st_ino == atPath.st_ino)
        return true;
    ::close(lockFd_);
    lockFd_ = -1;
    readOnly_ = true;
    logLine(
        printable(lock.string()) +
        ": removed or replaced while this copy of the game ran, so another copy may be saving here now; so "
        "that it cannot overwrite that copy's progress, this one saves no more");
    return false;
}

void SettingsStore::removeStaleTemporaries() {
    // Left by a copy killed while it saved. Only the lock's holder writes here, so none is in use.
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(kTemporaryPrefix) && it->symlink_status(ec).type() != fs::file_type::directory) {
            std::error_code removeEc;
            fs::remove(it->path(), removeEc); // a link itself, never what it points to
        }
    }
}

fs::path SettingsStore::asidePath() const {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    fs::path aside = folder_ / (std::string(kFileName) + ".bad-" + stamp);
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = folder_ / (std::string(kFileName) + ".bad-" + stamp + "-" + std::to_string(n));
    }
    return aside;
}

std::string SettingsStore::foundValue(const Entry& entry) const {
    return entry.text.size() > 40 ? printable(entry.text.substr(0, 37)) + "..." : printable(entry.text);
}

std::map<std::string, int, std::less<>> SettingsStore::values() const {
    std::map<std::string, int, std::less<>> out;
    for (const auto& [key, entry] : entries_) {
        if (entry.value) out.emplace(key, *entry.value);
    }
    return out;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    if (it->second.value) return *it->second.value;
    // A key the game reads holds something that is not a whole number it can use: say so rather than
    // play on quietly from the default.
    const std::string line = printable(filePath().string()) + ": \"" + printable(key) + "\" holds " +
                             foundValue(it->second) +
                             (it->second.outOfRange ? ", out of range" : ", not a whole number") +
                             "; it reads as " + std::to_string(defaultValue);
    if (saidOnce_.insert(line).second) say(line);
    return defaultValue;
}

bool SettingsStore::hasKey(std::string_view key) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.value;
}

void SettingsStore::setInt(std::string_view key, int value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = entries_.emplace(std::string(key), Entry{}).first;
    } else if (!it->second.value) {
        keepFileBeforeReplacing(key, it->second);
    }
    // From now on the game's number is written, not the text that was found.
    it->second = Entry{};
    it->second.value = value;
    dirty_ = true;
    if (Trace* t = Trace::active()) t->record("store").str("key", key).integer("value", value).end();
}

void SettingsStore::keepFileBeforeReplacing(std::string_view key, const Entry& entry) {
    // A read-only copy never replaces the file, so the file keeps what it held.
    std::error_code ec;
    if (keptCopy_ || readOnly_ || folder_.empty() || !fs::exists(filePath(), ec)) return;
    keptCopy_ = true;
    const fs::path aside = asidePath();
    fs::copy_file(filePath(), aside, ec);
    if (!ec) changed(aside, true);
    say(printable(filePath().string()) + ": \"" + printable(key) + "\" held " + foundValue(entry) +
        " and now gets a new value; " +
        (ec ? "the file could not be copied (" + ec.message() + ")"
            : "the file as it was is kept as " + printable(aside.filename().string())));
}

void SettingsStore::save() {
    if (Trace* t = Trace::active()) t->record("save").end();
    if (dirty_) flush();
}

void SettingsStore::flush() {
    if (!dirty_ || readOnly_) return;
    if (lockFd_ >= 0 && !lockStillHeld()) return;
    if (folder_.empty() || writeFile()) dirty_ = false;
}

std::string SettingsStore::serialize() const {
    if (entries_.empty()) return "{}\n";
    std::string out = "{\n";
    bool first = true;
    for (const auto& [key, entry] : entries_) {
        out += first ? " " : ",\n ";
        first = false;
        if (entry.text.empty()) {
            out += nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            out += ": ";
            out += std::to_string(*entry.value);
        } else {
            out += entry.keyText;
            out += ": ";
            out += entry.text;
        }
    }
    out += "\n}\n";
    return out;
}

bool SettingsStore::writeFile() {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path file = filePath();
    const std::string text = serialize();
    // A name of this process's own, made afresh (never through a link, never one another process writes).
    std::string tmp = (folder_ / (std::string(kTemporaryPrefix) + "-XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        reportWriteFault(std::strerror(errno));
        return false;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    int error = 0;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(tmp.c_str());
        reportWriteFault(std::strerror(error));
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    changed(file, true);
    return true;
}

void SettingsStore::setListener(std::function<void(const Event&)> listener) {
    listener_ = std::move(listener);
    if (!listener_) return;
    for (const Event& event : std::exchange(untold_, {}))
        listener_(event);
}

void SettingsStore::tell(Event event) const {
    if (listener_) {
        listener_(event);
        return;
    }
    // Kept until a listener comes, files by their latest state: a handful at most (the file, the copies
    // kept aside, a line for each thing said once).
    if (event.kind != Event::Kind::Said) {
        for (Event& seen : untold_) {
            if (seen.kind != Event::Kind::Said && seen.file == event.file) {
                seen.kind = event.kind;
                return;
            }
        }
    }
    untold_.push_back(std::move(event));
}

void SettingsStore::changed(const fs::path& file, bool present) const {
    tell({.kind = present ? Event::Kind::Written : Event::Kind::Removed, .file = file, .line = {}});
}

void SettingsStore::say(const std::string& line) const {
    logLine(line);
    tell({.kind = Event::Kind::Said, .file = {}, .line = line});
}

void SettingsStore::reportWriteFault(const std::string& why) {
    // Once for each reason: a save is tried at every change, and the player needs to hear it once.
    if (!writeFaultsReported_.insert(why).second) return;
    say(printable(filePath().string()) + ": cannot be written (" + why +
        "); progress is kept in memory and saved again at the next change");
}

} // namespace engine
