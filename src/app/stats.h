// Resource figures of a running session, for soak runs: heap in use, the longest event handler list, the
// scene's objects and running routines. One JSON line each time they are written.
#pragma once

#include <cstddef>
#include <cstdio>

namespace engine {
class Runtime;
}

// Bytes the program has allocated and not yet freed (the sanitizer's count in sanitizer builds).
std::size_t heapInUse();

class StatsWriter {
public:
    static constexpr long long kEveryFrames = 600;

    explicit StatsWriter(std::FILE* file) : file_(file) {}
    // {"f":FRAMES,"heap":BYTES,"handlers":N,"objects":N,"routines":N}
    void write(const engine::Runtime& runtime, long long frames);

private:
    std::FILE* file_;
};
