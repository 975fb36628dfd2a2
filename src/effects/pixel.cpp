// pixel: which level of the effects' hot loops runs on this machine, chosen once at start-up
// from the CPU's features and the VKR_PIXEL_LEVEL cap.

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
