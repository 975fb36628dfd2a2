// node_ticks: the reference clock for the benchmarks built with Emscripten and run under
// Node.js. The browser's program takes it from the page (entry_web.cpp), which has no Node.js
// counterpart; the benchmarks time themselves and only link against it.

#include <emscripten.h>

#include "runtime/platform.h"

int32_t platform_ticks()
{
    // Wraps like the 32-bit tick counter of the other builds.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(emscripten_get_now())));
}
