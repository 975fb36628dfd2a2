// loader: reads a list of pictures into buffers on several threads at once. Each picture is
// tried at its places in order, the first place that loads wins; the caller reports failures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "buffer/buffer.h"

constexpr size_t loader_path_size = 1024; // a place's path, terminator included
constexpr int32_t loader_max_places = 2;  // places a file is looked for at, at most

// Fills paths with the places a file is looked for, in order; returns how many (at most
// loader_max_places). The platform's platform_data_places is the program's.
typedef int32_t (*loader_places)(const char *name, char (*paths)[loader_path_size]);

// Loads names[0 .. count-1] into out[0 .. count-1] (null where a picture did not load), using
// every core. Returns -1 when all loaded, else the lowest index that failed: every picture
// before it loaded, so it is the failure a loader going through the list in order meets first.
// Pictures past that index may be skipped. The caller owns every buffer in out.
int32_t loader_load(const char *const *names, int32_t count, loader_places places, buffer **out);
