// Text from outside (file contents, names, command lines) shown in a message: control bytes are escaped, so
// the message stays on one line, is not cut at a NUL and sends no escape sequence to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "\n", "\t" and "\r" as such; the other control characters (bytes below 0x20, 0x7f, and U+0080 to U+009F,
// whose UTF-8 bytes are shown) and bytes that are not UTF-8 as "\xHH"; all other text as it is.
std::string printable(std::string_view text);

} // namespace engine
