// pixelpool: the memory behind buffers' pixel blocks. Blocks are carved in order from large
// regions that the kernel may back with 2 MiB pages, so loading all pictures costs a few
// hundred page faults instead of tens of thousands. buffer_new and buffer_free are its callers.
#pragma once

#include <cstddef>
#include <cstdint>

// A zero-filled block of count words (at least one); null when memory runs out. Thread-safe.
uint32_t *pixelpool_alloc(size_t count);
// Releases a block from pixelpool_alloc; null does nothing. Thread-safe.
void pixelpool_free(uint32_t *block);
