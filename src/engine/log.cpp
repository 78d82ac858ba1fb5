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
    std::fprintf(stderr, "undertow: %.*s\n", static_cast<int>(line.size()), line.data());
}

void logOnce(std::string_view line) {
    static std::set<std::string, std::less<>> seen;
    if (seen.contains(line)) return;
    seen.emplace(line);
    logLine(line);
}

void setLogSink(std::function<void(std::string_view)> s) { sink() = std::move(s); }

} // namespace engine
