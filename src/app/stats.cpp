#include "app/stats.h"

#include "engine/event.h"
#include "engine/runtime.h"

#include <cerrno>
#include <malloc.h>

// Defined by the address sanitizer's runtime when it is linked in; glibc's own count does not see its heap.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

std::size_t heapInUse() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    // The browser's allocator keeps the older form, with int fields.
    const struct mallinfo m = mallinfo();
    return static_cast<std::size_t>(m.uordblks) + static_cast<std::size_t>(m.hblkhd);
#endif
}

void StatsWriter::write(const engine::Runtime& runtime, long long frames) {
    std::size_t objects = 0;
    runtime.forEachObject([&](engine::SceneObject&) { ++objects; });
    const int printed = std::fprintf(
        file_, "{\"f\":%lld,\"heap\":%zu,\"handlers\":%zu,\"objects\":%zu,\"routines\":%zu}\n", frames,
        heapInUse(), engine::EventRegistry::largestList(), objects, runtime.routineCount());
    if ((printed < 0 || std::fflush(file_) != 0) && error_ == 0) error_ = errno != 0 ? errno : EIO;
}
