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
    StatsWriter(std::FILE* file, long long everyFrames) : file_(file), every_(everyFrames) {}
    bool due(long long frames) const { return frames % every_ == 0; }
    // {"f":FRAMES,"heap":BYTES,"handlers":N,"objects":N,"routines":N}, flushed: after a crash the last
    // line names the last frame that ended.
    void write(const engine::Runtime& runtime, long long frames);
    // The error number of the first line that could not be written (a full disk), or 0.
    int writeError() const { return error_; }

private:
    std::FILE* file_;
    long long every_;
    int error_ = 0;
};
