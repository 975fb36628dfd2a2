// platform: the millisecond clock on POSIX systems, from the monotonic clock.

#include "runtime/platform.h"

#include <ctime>

int32_t platform_ticks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Unsigned arithmetic wraps like a 32-bit tick counter instead of overflowing.
    uint32_t ms = static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
    return static_cast<int32_t>(ms);
}
