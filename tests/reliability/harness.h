// What the reliability runs share: their command line, starting the program, reading its store file and its
// trace.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <variant>
#include <vector>

namespace harness {

using Values = std::map<std::string, int, std::less<>>;

// The command line of a reliability run: options of the form "--name VALUE", each written into its field.
// An unknown option, a missing value or a value that is not wholly a number prints the usage and exits 2.
class CommandLine {
public:
    using Field = std::variant<std::string*, std::filesystem::path*, int*, std::uint64_t*, double*>;

    // program: the name the usage starts with; usage: its options, as "[--seed N] [--work DIR]".
    CommandLine(std::string program, std::string usage)
        : program_(std::move(program)), usage_(std::move(usage)) {}
    CommandLine& option(std::string name, Field into);
    void parse(int argc, char** argv) const;
    // The usage, after the reason, then exit 2: also for values that parse but are out of range.
    [[noreturn]] void fail(const std::string& why) const;

private:
    std::string program_, usage_;
    std::vector<std::pair<std::string, Field>> options_;
};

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
