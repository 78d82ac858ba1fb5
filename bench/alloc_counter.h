// Counts the heap allocations of the benchmark program: global operator new is replaced in this executable
// only. Counting is switched on around the code measured, so the harness's own allocations stay out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloc {

struct Counts {
    std::uint64_t allocations = 0;
    std::uint64_t bytes = 0;
};

void start();  // zero the counts and count from now on
Counts stop(); // stop counting; what was counted since start()

// While counting, also remember where the first allocations came from (return addresses), to name them.
void rememberSites(bool on);
// Prints the call sites of remembered allocations, most frequent first.
void printSites(int count);

} // namespace alloc
