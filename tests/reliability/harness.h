// What the reliability runs share: starting the program, reading its store file and its trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

using Values = std::map<std::string, int, std::less<>>;

// Starts the program with these arguments, its standard output and error going to the log file.
pid_t start(const std::string& program, const std::vector<std::string>& args,
            const std::filesystem::path& log);
// Waits for it; the exit status, or 128 + the signal that ended it.
int wait(pid_t pid);
// Runs it to its end.
int run(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& log);

// The integers of the store file in the folder (empty when there is none); the error when the file is
// unreadable, torn or not a store.
std::optional<std::string> readStore(const std::filesystem::path& folder, Values& out);

// One change of the store, as the trace shows it: a key set, or an explicit save.
struct StoreEvent {
    std::uint64_t frame = 0;
    bool save = false;
    std::string key;
    int value = 0;
};
// The store records of a trace file in order; the error names the line that is not a trace record.
std::optional<std::string> readStoreEvents(const std::filesystem::path& trace, std::vector<StoreEvent>& out);

std::string describe(const Values& values);
std::string lastLines(const std::filesystem::path& file, int count);

} // namespace harness
