// One diagnostic line at a time, to standard error (and a test hook). Faults a player or a scene author
// must hear of go out always; the notes of the game's inner workings only with --verbose.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

void logLine(std::string_view line);
// Logs the line only the first time this exact text is seen in the process.
void logOnce(std::string_view line);
// A note of the game's workings (a fish starts its turn, a routine of a hidden object is not started):
// logged, once per text when `once`, only while verbose logging is on.
void logVerbose(std::string_view line, bool once = false);
void setVerbose(bool on);
bool verbose();
// Tests capture log lines; an empty function restores standard error.
void setLogSink(std::function<void(std::string_view)> sink);

} // namespace engine
