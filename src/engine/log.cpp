/*
 * Sends each line to the sink if one is set, otherwise to standard error; the once and verbose
 * variants filter first, then end in logLine().
 */
#include "engine/log.h"

#include <cstdio>
#include <set>

namespace engine {
namespace {
std::function<void(std::string_view)>& sink() {
    static std::function<void(std::string_view)> s;
    return s;
}
} // namespace

void logLine(std::string_view line) {
    if (sink()) {
        sink()(line);
        return;
    }
    // A string_view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "undertow: %.*s\n", static_cast<int>(line.size()), line.data());
}

void logOnce(std::string_view line) {
    static std::set<std::string, std::less<>> seen;
    if (seen.contains(line)) return;
    seen.emplace(line);
    logLine(line);
}

namespace {
bool& verboseFlag() {
    static bool on = false;
    return on;
}
} // namespace

void setVerbose(bool on) {
    verboseFlag() = on;
}
bool verbose() {
    return verboseFlag();
}

void logVerbose(std::string_view line, bool once) {
    // Tested before logOnce(), so a note dropped here is not marked as seen.
    if (!verboseFlag()) return;
    if (once)
        logOnce(line);
    else
        logLine(line);
}

void setLogSink(std::function<void(std::string_view)> s) {
    sink() = std::move(s);
}

} // namespace engine
