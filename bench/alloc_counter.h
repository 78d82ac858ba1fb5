// Counts the heap allocations of the benchmark program: global operator new is replaced in this executable
// only, and so is the C allocator (malloc and its kin), to count what the C libraries allocate (SDL,
// SDL_ttf, Box2D's pools). operator new takes its memory from the C library directly, so nothing is counted
// twice. Counting is switched on around the code measured, so the harness's own allocations stay out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloc {

struct Counts {
    std::uint64_t allocations = 0; // operator new
    std::uint64_t bytes = 0;
    std::uint64_t cAllocations = 0; // malloc, calloc, realloc, memalign
    std::uint64_t cBytes = 0;
};

void start();  // zero the counts and count from now on
Counts stop(); // stop counting; what was counted since start()

// While counting, also remember where the allocations came from (call stacks, in a fixed table).
void rememberSites(bool on);
// Prints the call sites of remembered allocations, most frequent first, as file:line where addr2line
// (binutils) can say it and the build has line tables, else as module and offset.
void printSites(int count);

} // namespace alloc
