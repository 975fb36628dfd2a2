// pixelpool: regions of 32 MiB, aligned to and advised for 2 MiB pages, hand out blocks from
// their start onwards and are never written to by the pool itself, so every block is still the
// kernel's zero page memory. A region is unmapped when its last block is freed; blocks are not
// reused, which suits pictures that live from start-up to shutdown. Blocks too large for a
// region come from calloc. Under AddressSanitizer everything comes from calloc, so that overruns
// of a pixel block are still caught.

#include "buffer/pixelpool.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr size_t huge_page_size = size_t{2} << 20;       // bytes, x86-64's large page
constexpr size_t region_size = 16 * huge_page_size;      // bytes per region
constexpr size_t largest_pooled = region_size / 2;       // larger blocks go to calloc, bytes
constexpr size_t block_alignment = 64;                   // bytes, one cache line

// GCC says AddressSanitizer is on with __SANITIZE_ADDRESS__, clang (the fuzz targets) with
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pool_enabled = false;
#elif defined(__has_feature)
constexpr bool pool_enabled = !__has_feature(address_sanitizer);
#else
constexpr bool pool_enabled = true;
#endif

struct region {
    char *base;
    size_t used; // bytes handed out from base on
    size_t live; // blocks not yet freed
};

std::mutex pool_lock;
std::vector<region> regions; // the last one is the one being filled

#ifdef _WIN32
// A fresh region of zeroed pages; null when the address space is exhausted. Windows has no
// advice for large pages, so the region is only aligned to its allocation granularity.
char *map_region()
{
    return static_cast<char *>(VirtualAlloc(nullptr, region_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void unmap_region(char *base)
{
    VirtualFree(base, 0, MEM_RELEASE);
}
#else
// A fresh region aligned to a large page; null when the address space is exhausted.
char *map_region()
{
    size_t span = region_size + huge_page_size;
    void *raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char *start = static_cast<char *>(raw);
    char *base = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + huge_page_size - 1) &
                                          ~(huge_page_size - 1));
    if (base > start)
        munmap(start, static_cast<size_t>(base - start));
    char *end = base + region_size;
    if (end < start + span)
        munmap(end, static_cast<size_t>(start + span - end));
    // Only advice: without large pages the region works the same, just with more faults.
    madvise(base, region_size, MADV_HUGEPAGE);
    return base;
}

void unmap_region(char *base)
{
    munmap(base, region_size);
}
#endif

} // namespace

uint32_t *pixelpool_alloc(size_t count)
{
    if (count == 0)
        count = 1;
    if (!pool_enabled || count > largest_pooled / sizeof(uint32_t))
        return static_cast<uint32_t *>(calloc(count, sizeof(uint32_t)));
    size_t bytes = (count * sizeof(uint32_t) + block_alignment - 1) & ~(block_alignment - 1);

    std::lock_guard<std::mutex> hold(pool_lock);
    if (regions.empty() || regions.back().used + bytes > region_size) {
        char *base = map_region();
        if (!base)
            return nullptr;
        try {
            regions.push_back({base, 0, 0});
        } catch (const std::bad_alloc &) {
            unmap_region(base);
            return nullptr;
        }
    }
    region &r = regions.back();
    char *block = r.base + r.used;
    r.used += bytes;
    r.live++;
    return reinterpret_cast<uint32_t *>(block);
}

void pixelpool_free(uint32_t *block)
{
    if (!block)
        return;
    char *p = reinterpret_cast<char *>(block);
    {
        std::lock_guard<std::mutex> hold(pool_lock);
        for (size_t i = 0; i < regions.size(); i++) {
            if (p < regions[i].base || p >= regions[i].base + region_size)
                continue;
            if (--regions[i].live == 0) {
                unmap_region(regions[i].base);
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }
    free(block);
}
