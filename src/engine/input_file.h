// Reading a file the game is given (a scene, the picture catalogue, a script, a recording): only a regular
// file (a link to one is fine) and only up to a size, so a device is never read until memory runs out, a
// named pipe never waited on, and a folder or a failed read never taken for an empty file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct InputFileFault {
    std::string reason;   // "a folder, not a file", "cannot be opened (Permission denied)", ...
    bool missing = false; // there is nothing at the path (a dangling link counts as nothing)
};

// Reads the whole file into `text`. `what` names what the file should be, for the fault of one too large
// ("larger than 64 MB, so not a scene"). On a fault `text` is empty.
std::optional<InputFileFault> readInputFile(const std::filesystem::path& file, std::size_t limit,
                                            std::string_view what, std::string& text);

} // namespace engine
