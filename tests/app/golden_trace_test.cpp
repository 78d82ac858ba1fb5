// The traces of two fixed sessions, pinned by digest: a refactoring must leave them byte-identical. A change
// that is meant to alter play rewrites the digests with UNDERTOW_UPDATE_GOLDEN=1 and says why in its commit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kGoldenFile = fs::path(UNDERTOW_TEST_FIXTURES) / "app" / "golden-traces.txt";

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// FNV-1a, 64 bits: enough to tell any changed byte from none.
std::string digest(const std::string& text) {
    // The offset basis and, below, the prime are the standard's 64-bit constants; a change to
    // either changes each pinned digest.
    std::uint64_t h = 14695981039346656037ull;
    // Taken as unsigned so a byte of 0x80 or more is not sign-extended, which would flip the upper
    // bits of h as well.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the closing NUL; %016 keeps leading zeros, so a digest has one fixed
    // width.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Maps a session's name to the rest of its line, digest and line count together. A missing file
// reads as empty text and gives an empty map.
std::map<std::string, std::string> readGolden() {
    std::map<std::string, std::string> golden;
    std::istringstream in(readFile(kGoldenFile));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find(' ');
        if (space != std::string::npos) golden[line.substr(0, space)] = line.substr(space + 1);
    }
    return golden;
}

struct Session {
    const char* name;
    std::string args;
};

} // namespace

TEST(GoldenTrace, FixedSessionsWriteTheTracesTheyWroteBefore) {
    const fs::path dir = fs::temp_directory_path() / ("undertow-golden-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fixtures = UNDERTOW_TEST_FIXTURES;
    const Session sessions[] = {
        {"autoplay-seed7-40000", "--autoplay --seed 7 --frames 40000"},
        {"tour-seed1", "--seed 1 --dev --script " + fixtures + "/app/tour.txt"},
    };
    const bool update = std::getenv("UNDERTOW_UPDATE_GOLDEN") != nullptr;
    auto golden = readGolden();
    std::string rewritten = "# name digest lines (see tests/app/golden_trace_test.cpp)\n";
    for (const Session& s : sessions) {
        // Each session gets a data folder of its own, so progress stored by the first cannot
        // change the second.
        const fs::path data = dir / (std::string(s.name) + "-data");
        const fs::path trace = dir / (std::string(s.name) + ".jsonl");
        const std::string cmd = std::string(UNDERTOW_PROGRAM) + " --headless --data-dir " + data.string() +
                                " " + s.args + " --trace " + trace.string() + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string text = readFile(trace);
        std::size_t lines = 0;
        for (char c : text)
            lines += c == '\n';
        // Stands before the digest is taken, so a nearly empty trace is neither compared nor
        // pinned by an update.
        ASSERT_GT(lines, 100u) << s.name << ": the session wrote almost no trace";
        const std::string got = digest(text) + " " + std::to_string(lines);
        rewritten += std::string(s.name) + " " + got + "\n";
        if (!update) {
            // A session with no entry yields an empty string here, so it fails instead of passing
            // unnoticed.
            EXPECT_EQ(golden[s.name], got) << s.name << ": the trace changed (" << cmd << ")";
        }
    }
    // Reached only when both sessions passed their ASSERTs, which return from the test, so a
    // failed update leaves the old digests in place.
    if (update) std::ofstream(kGoldenFile, std::ios::binary) << rewritten;
    fs::remove_all(dir);
}
