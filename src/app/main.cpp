// undertow: the game, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/session.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLineResult parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "undertow: %s\n", parsed.error.c_str());
        return 2;
    }
    const CommandLine& options = parsed.options;
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("undertow %s\n", UNDERTOW_VERSION);
        return 0;
    }
    return runSession(options, argv[0]);
}
