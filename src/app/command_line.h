// The undertow program's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool dev = false;
    bool verbose = false; // the diagnostic notes too, not only the faults
    bool autoplay = false;
    bool clumsy = false;        // --autoplay=clumsy: the autopilot plays as a clumsy new player
    bool storeReadOnly = false; // read the store, never write it (another copy, e.g. a browser tab, owns it)
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string scene;
    double frameTime = 1.0 / 60.0;
    std::optional<long long> frames;
    std::string script;
    std::string trace;
    std::string screenshotDir;
    int width = 1280;
    int height = 720;
    std::string record;
    std::string replay;
    std::string stats;
    long long statsEvery = 600;
};

struct CommandLineResult {
    CommandLine options;
    std::string error; // empty on success
};

CommandLineResult parseCommandLine(const std::vector<std::string>& args);
const char* usageText();
