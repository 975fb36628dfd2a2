// pixel: which level of the effects' hot loops runs on this machine, chosen once at start-up
// from the CPU's features and the VKR_PIXEL_LEVEL cap; their working memory on cache lines.

#include "effects/pixel.h"

#include <cstdlib>
#include <cstring>

namespace {

const char *const level_names[pixel_levels] = {"plain", "sse4", "avx2", "avx512"};

pixel_level machine_level()
{
#if PIXEL_WIDE_LEVELS
    // The features also tell whether the system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("x86-64-v4"))
        return pixel_level_avx512;
    if (__builtin_cpu_supports("avx2"))
        return pixel_level_avx2;
    if (__builtin_cpu_supports("x86-64-v2"))
        return pixel_level_sse4;
#endif
    return pixel_level_plain;
}

pixel_level start_level()
{
    const pixel_level best = machine_level();
    const char *cap = getenv("VKR_PIXEL_LEVEL");
    if (cap)
        for (int level = pixel_level_plain; level < best; level++)
            if (strcmp(cap, level_names[level]) == 0)
                return static_cast<pixel_level>(level);
    return best;
}

} // namespace

// Until start-up sets it, the plain versions, which every machine runs.
pixel_level pixel_level_current = start_level();

pixel_level pixel_machine_level()
{
    return machine_level();
}

const char *pixel_level_name(pixel_level level)
{
    return level >= pixel_level_plain && level < pixel_levels ? level_names[level] : "unknown";
}

bool pixel_use_level(pixel_level level)
{
    if (level < pixel_level_plain || level > machine_level())
        return false;
    pixel_level_current = level;
    return true;
}

void *pixel_line_start(void *p)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(p) + pixel_cache_line - 1;
    return reinterpret_cast<void *>(at - at % pixel_cache_line);
}

// The C library's block holds the lines and, just in front of them, where the block starts.
void *pixel_lines_alloc(size_t bytes)
{
    constexpr size_t room = pixel_cache_line + sizeof(void *);
    if (bytes > SIZE_MAX - room)
        return nullptr;
    char *block = static_cast<char *>(malloc(bytes + room));
    if (!block)
        return nullptr;
    char *lines = static_cast<char *>(pixel_line_start(block + sizeof(void *)));
    memcpy(lines - sizeof(void *), &block, sizeof block);
    return lines;
}

void pixel_lines_free(void *lines)
{
    if (!lines)
        return;
    void *block;
    memcpy(&block, static_cast<char *>(lines) - sizeof block, sizeof block);
    free(block);
}
