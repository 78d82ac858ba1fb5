/*
 * Gives the reliability tests their command line, their control of game processes and their
 * reading of what the game leaves on disk. A test starts a program with its output sent to a log,
 * may signal it through the returned pid, then collects its end as one number. The store and the
 * trace are read back into plain values that a test can compare, and the remaining helpers turn
 * values and logs into text for fault messages. Readers return nothing on success and a message on
 * failure, whereas a bad command line ends the process.
 */
#include "harness.h"

#include "engine/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

namespace harness {
namespace fs = std::filesystem;

// Keeps a pointer to the caller's variable, which must therefore outlive parse(); returning *this
// lets calls be chained.
CommandLine& CommandLine::option(std::string name, Field into) {
    options_.emplace_back(std::move(name), into);
    return *this;
}

namespace {
// Succeeds only if the whole text is one number in range: "12x" stops short of the end, and empty
// text, "+5" or an overflow is refused as well.
template <typename Number>
bool readNumber(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && at == end;
}
} // namespace

// Options come strictly as a name followed by its value, and a repeated one overwrites the
// earlier. In "--kills --pairs" the second word is taken as the value and fails as a number.
void CommandLine::parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const auto it =
            std::find_if(options_.begin(), options_.end(), [&](const auto& o) { return o.first == name; });
        if (it == options_.end()) fail("unknown option " + name);
        // fail() does not return, so the read of the next argument below stays within argv.
        if (i + 1 >= argc) fail(name + " needs a value");
        const std::string value = argv[++i];
        const bool read = std::visit(
            [&](auto* field) {
                using T = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, fs::path>) {
                    *field = value;
                    return true;
                } else {
                    return readNumber(value, *field);
                }
            },
            it->second);
        if (!read) fail(name + " needs a number");
    }
}

void CommandLine::fail(const std::string& why) const {
    std::fprintf(stderr, "%s: %s\nusage: %s %s\n", program_.c_str(), why.c_str(), program_.c_str(),
                 usage_.c_str());
    std::exit(2);
}

// Returns the child's pid, or -1 if the fork fails; the caller collects the child with wait(). The
// argument strings and pointers are all built before the fork, because the crash test calls this
// while another thread runs, and the child may then use only async-signal-safe calls until execv.
pid_t start(const std::string& program, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, so it must not change from here on.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened in the child, so the parent's own output is untouched; a log from an earlier run
        // is emptied. execv returns only on failure, and _exit(127) then leaves without flushing
        // buffers copied from the parent.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Folds both kinds of ending into one number: an exit gives its status, a signal gives 128 plus
// its number, so SIGKILL (9) reads as 137, which the crash test looks for.
int wait(pid_t pid) {
    int status = 0;
    // A signal handled by the test can interrupt the wait; only then is it tried again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int run(const std::string& program, const std::vector<std::string>& args, const fs::path& log) {
    return wait(start(program, args, log));
}

// No file counts as success with `out` left empty, since a game killed before its first save has
// written none.
std::optional<std::string> readStore(const fs::path& folder, Values& out) {
    out.clear();
    const fs::path file = folder / engine::SettingsStore::kFileName;
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return file.string() + ": cannot be opened";
    std::ostringstream text;
    text << in.rdbuf();
    engine::SettingsStore store;
    // Parsed by the game's own store class, so a file that class rejects is reported here as an
    // error.
    if (auto err = store.loadFromText(text.str())) return file.string() + ": " + *err;
    for (const auto& [k, v] : store.values())
        out.emplace(k, v);
    return std::nullopt;
}

// Keeps store changes and saves in trace order, which replaying them relies on. The line
// {"f":12,"t":"store","key":"o3","value":1} becomes frame 12, key o3, value 1.
std::optional<std::string> readStoreEvents(const fs::path& trace, std::vector<StoreEvent>& out) {
    out.clear();
    std::ifstream in(trace, std::ios::binary);
    if (!in) return trace.string() + ": cannot be opened";
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // A cheap text search skips other records unparsed; it matches only when no space follows
        // the colon.
        const bool store = line.find("\"t\":\"store\"") != std::string::npos;
        if (!store && line.find("\"t\":\"save\"") == std::string::npos) continue;
        // With exceptions off, a malformed line yields a discarded value, reported with its line
        // number.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.contains("f") || !j["f"].is_number_unsigned())
            return trace.string() + ":" + std::to_string(n) + ": not a trace record";
        StoreEvent e;
        e.frame = j["f"].get<std::uint64_t>();
        e.save = !store;
        if (store) {
            if (!j.contains("key") || !j["key"].is_string() || !j.contains("value") ||
                !j["value"].is_number_integer())
                return trace.string() + ":" + std::to_string(n) + ": a store record without key and value";
            e.key = j["key"].get<std::string>();
            e.value = j["value"].get<int>();
        }
        out.push_back(std::move(e));
    }
    return std::nullopt;
}

std::string describe(const Values& values) {
    std::string s = "{";
    // Only the opening brace is there before the first entry, so a size above 1 means a comma is
    // due.
    for (const auto& [k, v] : values)
        s += (s.size() > 1 ? ", " : "") + k + ": " + std::to_string(v);
    return s + "}";
}

std::string lastLines(const fs::path& file, int count) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string out;
    // With 7 lines and a count of 5 it starts at index 2; the comparison keeps the unsigned
    // subtraction from wrapping when there are fewer lines.
    for (std::size_t i = lines.size() > static_cast<std::size_t>(count) ? lines.size() - count : 0;
         i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

} // namespace harness
