#include "alloc_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace alloc {
namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};

// Call sites of remembered allocations: a fixed table, since nothing may allocate while counting.
constexpr int kDepth = 6;
constexpr int kSites = 256;
struct Site {
    void* frames[kDepth];
    int depth;
    std::uint64_t hits;
};
Site g_sites[kSites];
int g_siteCount = 0;
bool g_remember = false;
thread_local bool t_inHook = false;

void remember() {
    if (!g_remember || t_inHook) return;
    t_inHook = true;
    void* frames[kDepth + 2];
    const int n = backtrace(frames, kDepth + 2) - 2;
    if (n > 0) {
        int i = 0;
        for (; i < g_siteCount; ++i) {
            if (g_sites[i].depth == n && std::equal(frames + 2, frames + 2 + n, g_sites[i].frames)) break;
        }
        if (i == g_siteCount && g_siteCount < kSites) {
            std::copy(frames + 2, frames + 2 + n, g_sites[i].frames);
            g_sites[i].depth = n;
            g_sites[i].hits = 0;
            ++g_siteCount;
        }
        if (i < g_siteCount) ++g_sites[i].hits;
    }
    t_inHook = false;
}

void* allocate(std::size_t size, std::size_t align) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        g_bytes.fetch_add(size, std::memory_order_relaxed);
        remember();
    }
    void* p = nullptr;
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0) p = nullptr;
    } else {
        p = std::malloc(size == 0 ? 1 : size);
    }
    return p;
}
} // namespace

void start() {
    g_allocations = 0;
    g_bytes = 0;
    g_counting = true;
}

Counts stop() {
    g_counting = false;
    return {g_allocations.load(), g_bytes.load()};
}

void rememberSites(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder now, not inside a counted allocation
        g_siteCount = 0;
    }
    g_remember = on;
}

void printSites(int count) {
    std::sort(g_sites, g_sites + g_siteCount, [](const Site& a, const Site& b) { return a.hits > b.hits; });
    for (int i = 0; i < std::min(count, g_siteCount); ++i) {
        std::fprintf(stderr, "  %llu allocations from:\n", static_cast<unsigned long long>(g_sites[i].hits));
        backtrace_symbols_fd(g_sites[i].frames, g_sites[i].depth, STDERR_FILENO);
    }
}

} // namespace alloc

// ---- the replaced global allocation functions
// ---------------------------------------------------------------

void* operator new(std::size_t size) {
    if (void* p = alloc::allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = alloc::allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = alloc::allocate(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = alloc::allocate(size, static_cast<std::size_t>(align))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return alloc::allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return alloc::allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return alloc::allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return alloc::allocate(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
