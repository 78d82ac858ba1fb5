// undertow: the game, in a window or headless.
#include "app/command_line.h"
#include "app/session.h"
#include "engine/printable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLineResult parsed = parseCommandLine(args);
    if (!parsed.error.empty()) {
        // The fault quotes the arguments: their control bytes are shown escaped, on one line.
        std::fprintf(stderr, "undertow: %s\n", engine::printable(parsed.error).c_str());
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
