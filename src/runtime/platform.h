// platform: the free-running millisecond clock the time base is read from.
#pragma once

#include <cstdint>

// A 32-bit millisecond counter that wraps; take differences in 32-bit two's complement.
int32_t platform_ticks();
