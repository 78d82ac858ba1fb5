// What every fuzz target asserts of a rejected input: a clear message, on one line, that names the file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// Stops the run (libFuzzer then saves the input) when the message is not "LABEL...: reason" on one line.
inline void expectClearMessage(std::string_view message, std::string_view label) {
    const char* why = nullptr;
    if (message.substr(0, label.size()) != label)
        why = "does not start with the file's name";
    else if (message.find('\n') != std::string_view::npos)
        why = "spans more than one line";
    else if (message.size() < label.size() + 3 || message.ends_with(": "))
        why = "gives no reason";
    if (why == nullptr) return;
    std::fprintf(stderr, "fuzz: the error message %s: \"%.*s\"\n", why, static_cast<int>(message.size()),
                 message.data());
    std::abort();
}

[[noreturn]] inline void fault(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace fuzz
