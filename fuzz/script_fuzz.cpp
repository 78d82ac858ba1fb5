// Headless scripts: any text parses or is refused with "FILE:LINE: reason", naming a line the text has.
#include "app/script.h"
#include "fuzz_check.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Parses the bytes as a script and holds the line numbers that come back, in an error or in the
// commands, against the text's own line count; a mismatch aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseScript(text, "fuzz.txt");
    // What follows the last newline counts as a line even when empty: "a\n" has 2, empty text 1.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (const auto* err = std::get_if<std::string>(&parsed)) {
        fuzz::expectClearMessage(*err, "fuzz.txt:");
        std::size_t line = 0;
        // Skips the 9 characters of "fuzz.txt:", which the check above has shown to be there; in
        // "fuzz.txt:12: reason" the number read is 12.
        const char* from = err->data() + 9;
        if (std::from_chars(from, err->data() + err->size(), line).ec != std::errc())
            fuzz::fault("the error names no line");
        if (line < 1 || line > lines) fuzz::fault("the error names a line the script does not have");
        return 0;
    }
    for (const ScriptCommand& c : std::get<Script>(parsed).commands) {
        if (c.line < 1 || static_cast<std::size_t>(c.line) > lines)
            fuzz::fault("a command on a line the script does not have");
        if (c.number < 0) fuzz::fault("a negative count");
    }
    return 0;
}
