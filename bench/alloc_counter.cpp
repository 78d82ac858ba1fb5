/*
 * Puts counting wrappers in front of glibc's heap functions and operator new, which hand each
 * request on to the __libc_ functions. Each request first passes through note(), which adds to the
 * shared atomic counters while start() has switched counting on; stop() switches it off and
 * returns the totals. With rememberSites(true), note() also files the caller's stack in a fixed
 * table that lasts over many start/stop pairs. printSites() turns that table into text, and
 * belongs after stop() because it allocates strings and runs a child process per frame looked up.
 */
#include "alloc_counter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <string>
#include <unistd.h>

// glibc's own allocator, under the names it keeps for programs that replace malloc.
extern "C" {
// The replaced functions below must call these names: calling malloc from the replaced malloc
// would recurse without end.
void* __libc_malloc(std::size_t);
void __libc_free(void*);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace alloc {
namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_bytes{0};
std::atomic<std::uint64_t> g_cAllocations{0};
std::atomic<std::uint64_t> g_cBytes{0};

// Call sites of remembered allocations: a fixed table, since nothing may allocate while counting.
constexpr int kSkip = 1; // remember() itself; the allocation functions are left out when printed
// Callers further out than this are cut off, so two stacks that differ only beyond the 14th frame
// count as one site.
constexpr int kDepth = 14;
constexpr int kSites = 512;
struct Site {
    void* frames[kDepth];
    int depth;
    bool c; // through the C allocator
    std::uint64_t hits;
};
Site g_sites[kSites];
int g_siteCount = 0;
std::uint64_t g_unremembered = 0; // allocations from sites past the table's end
bool g_remember = false;
// Set while this thread is inside note(). One flag per thread, so that one thread's bookkeeping
// does not hide another's allocations.
thread_local bool t_inHook = false;

// Finds the current stack in the table by linear search and adds a hit, or appends a new entry.
void remember(bool c) {
    void* frames[kDepth + kSkip];
    // n leaves out remember()'s own frame: a full capture of 15 gives 14, and a capture of 1 gives
    // 0, which is dropped.
    const int n = backtrace(frames, kDepth + kSkip) - kSkip;
    if (n <= 0) return;
    int i = 0;
    for (; i < g_siteCount; ++i) {
        const Site& s = g_sites[i];
        // Frames are compared as return addresses, so two calls from different places in one
        // function are two sites.
        if (s.c == c && s.depth == n && std::equal(frames + kSkip, frames + kSkip + n, s.frames)) break;
    }
    if (i == g_siteCount) {
        // With the table full, only new sites are lost to the shared count; those already in it go
        // on gathering hits.
        if (g_siteCount == kSites) {
            ++g_unremembered;
            return;
        }
        std::copy(frames + kSkip, frames + kSkip + n, g_sites[i].frames);
        g_sites[i].depth = n;
        g_sites[i].c = c;
        g_sites[i].hits = 0;
        ++g_siteCount;
    }
    ++g_sites[i].hits;
}

// Counts one allocation when counting (and not from the counter's own work).
inline void note(bool c, std::size_t size) {
    // The t_inHook test stops recursion: if taking the backtrace allocates, that call comes back
    // here through the replaced malloc and must neither be counted nor remembered.
    if (!g_counting.load(std::memory_order_relaxed) || t_inHook) return;
    t_inHook = true;
    (c ? g_cAllocations : g_allocations).fetch_add(1, std::memory_order_relaxed);
    (c ? g_cBytes : g_bytes).fetch_add(size, std::memory_order_relaxed);
    if (g_remember) remember(c);
    t_inHook = false;
}

// Shared by the operator new forms; returns null on failure and leaves throwing to them. An align
// of 0 means the default. A size of 0 is counted as 0 bytes but requested as 1, since operator new
// must give a distinct non-null pointer even then.
void* allocate(std::size_t size, std::size_t align) {
    note(false, size);
    // malloc already aligns to max_align_t, so only stricter requests need memalign: an alignment
    // of 8 goes to malloc, one of 64 to memalign.
    if (align > alignof(std::max_align_t)) return __libc_memalign(align, size == 0 ? 1 : size);
    return __libc_malloc(size == 0 ? 1 : size);
}

// One return address as file:line (with the functions inlined there), or as module and offset.
std::string describe(void* address) {
    Dl_info info{};
    // An address in no loaded module has no file to look up, so the bare pointer is printed.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        char raw[32];
        std::snprintf(raw, sizeof raw, "%p", address);
        return raw;
    }
    // A return address points after the call: one byte back is inside it.
    const auto offset = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(address) - 1 -
                                                 reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    char command[1024];
    // The offset is taken from the module's load base, because addr2line knows nothing of where
    // the module was loaded in this process. If the tool is not installed, the output is empty and
    // the fallback below applies.
    std::snprintf(command, sizeof command, "addr2line -Cfip -e '%s' 0x%zx 2>/dev/null", info.dli_fname,
                  offset);
    std::string text;
    if (std::FILE* p = popen(command, "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p) != nullptr)
            text += buf;
        pclose(p);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.empty() || text.rfind("??", 0) == 0) {
        char where[64];
        std::snprintf(where, sizeof where, " +0x%zx", offset);
        return info.dli_fname + std::string(where);
    }
    return text;
}

// A frame of the counting itself: this file, or the replaced functions when there are no line tables.
bool counterFrame(const std::string& text) {
    if (text.find("alloc_counter.cpp") != std::string::npos) return true;
    // Only the start of the text is compared, so a caller such as load_malloc_stats is not
    // mistaken for the allocator.
    for (const char* name :
         {"alloc::", "operator new", "malloc", "calloc", "realloc", "memalign", "posix_memalign"}) {
        if (text.rfind(name, 0) == 0) return true;
    }
    return false;
}

// Indents each line of a description, which has several when calls were inlined. For "a\nb", from
// goes 0, 2, 4 and stops past the size of 3; the last line has no newline, so its end is clamped
// to the size.
void printLines(const std::string& text) {
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::fprintf(stderr, "      %s\n", text.substr(from, end - from).c_str());
        from = end + 1;
    }
}
} // namespace

// Clears the counters before switching on, so nothing counted is wiped. The site table is left as
// it is.
void start() {
    g_allocations = 0;
    g_bytes = 0;
    g_cAllocations = 0;
    g_cBytes = 0;
    g_counting = true;
}

// Switches off first, then reads, so the totals no longer move on this thread.
Counts stop() {
    g_counting = false;
    return {g_allocations.load(), g_bytes.load(), g_cAllocations.load(), g_cBytes.load()};
}

// Switching on empties the table; switching off keeps it for printSites(). Stacks are recorded
// only between start() and stop().
void rememberSites(bool on) {
    if (on) {
        void* warm[2];
        backtrace(warm, 2); // loads the unwinder now, not inside a counted allocation
        g_siteCount = 0;
        g_unremembered = 0;
    }
    g_remember = on;
}

// Sorts the table in place, which remember() tolerates since it searches every entry. A count
// above the number of sites prints them all.
void printSites(int count) {
    std::sort(g_sites, g_sites + g_siteCount, [](const Site& a, const Site& b) { return a.hits > b.hits; });
    for (int i = 0; i < std::min(count, g_siteCount); ++i) {
        std::fprintf(stderr, "  %llu allocations (%s) from:\n",
                     static_cast<unsigned long long>(g_sites[i].hits),
                     g_sites[i].c ? "C allocator" : "operator new");
        bool inCounter = true; // the frames of this file and of the replaced functions come first
        for (int f = 0; f < g_sites[i].depth; ++f) {
            const std::string text = describe(g_sites[i].frames[f]);
            // Once one frame lies outside the counter this stays false, so a later frame with an
            // allocator-like name is still printed.
            inCounter = inCounter && counterFrame(text);
            if (inCounter) continue;
            // The benchmark's own frames below say nothing more.
            if (text.find("BM_") != std::string::npos) break;
            printLines(text);
        }
    }
    if (g_siteCount > count) std::fprintf(stderr, "  (%d more places)\n", g_siteCount - count);
    if (g_unremembered > 0)
        std::fprintf(stderr, "  (%llu allocations from places past the table's end)\n",
                     static_cast<unsigned long long>(g_unremembered));
}

} // namespace alloc

// ---- the replaced C allocator
// ---------------------------------------------------------------------------------

extern "C" {
void* malloc(std::size_t size) noexcept {
    alloc::note(true, size);
    return __libc_malloc(size);
}
// Frees are not counted. Blocks from malloc, memalign and operator new all come from glibc, so one
// free serves them all.
void free(void* p) noexcept {
    __libc_free(p);
}
// Counted as one allocation of the product: 10 items of 8 bytes add 80.
void* calloc(std::size_t count, std::size_t size) noexcept {
    alloc::note(true, count * size);
    return __libc_calloc(count, size);
}
// Counts as one allocation of the whole new size, even if the block grows in place: going from 64
// to 96 bytes adds 96.
void* realloc(void* p, std::size_t size) noexcept {
    alloc::note(true, size);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t align, std::size_t size) noexcept {
    alloc::note(true, size);
    return __libc_memalign(align, size);
}
// Goes through the replaced memalign, which does the counting; a note() here would count it twice.
// The same holds for posix_memalign and valloc.
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
    return memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
    void* p = memalign(align, size);
    // On failure the caller's pointer is left untouched.
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
}

// ---- the replaced global allocation functions
// ---------------------------------------------------------------

void* operator new(std::size_t size) {
    // Alignment 0 selects the plain malloc path in allocate(). The throwing forms must turn null
    // into bad_alloc, as callers do not test the result.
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
// The nothrow forms pass null straight to the caller.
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
// Every delete form ends in __libc_free, which takes memalign blocks too, so size and alignment
// can be ignored.
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    __libc_free(p);
}
