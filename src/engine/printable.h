// Text from outside (file contents, names, command lines) shown in a message: control bytes are escaped, so
// the message stays on one line, is not cut at a NUL and sends no escape sequence to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// "\n", "\t" and "\r" as such, other bytes below 0x20 and 0x7f as "\xHH"; everything else as it is.
std::string printable(std::string_view text);

} // namespace engine
