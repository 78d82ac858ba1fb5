// Reading JSON from outside text (scene files, the settings store, recordings): never throws, and refuses
// nesting deeper than a limit, since the library copies, compares and prints nested values recursively and
// a deep enough file would overflow the stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

struct JsonText {
    nlohmann::json value;
    std::string error;    // empty when the text was read
    std::size_t line = 0; // where the fault is (from 1), 0 when unknown
    bool ok() const { return error.empty(); }
};

inline constexpr int kJsonDepthLimit = 200;

JsonText parseJsonText(std::string_view text, int depthLimit = kJsonDepthLimit);

} // namespace engine
