// One diagnostic line at a time, to standard error (and a test hook).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

void logLine(std::string_view line);
// Logs the line only the first time this exact text is seen in the process.
void logOnce(std::string_view line);
// Tests capture log lines; an empty function restores standard error.
void setLogSink(std::function<void(std::string_view)> sink);

} // namespace engine
