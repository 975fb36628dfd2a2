// fuzz_buffer_load: feeds any bytes to the picture loader as a file. A picture that loads must
// have a sane size and every pixel readable; the loader must fail cleanly on everything else.

#include <cstdint>
#include <cstdlib>

#include "buffer/buffer.h"
#include "fuzzfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzzfile_write(data, size);
    if (!path)
        return 0;
    buffer *buf = buffer_load(path);
    if (buf) {
        if (buf->width <= 0 || buf->height <= 0 || buf->width > buffer_max_side || buf->height > buffer_max_side)
            abort();
        // Touch every word so that a short pixel block shows up as an overflow.
        uint32_t sum = 0;
        size_t words = static_cast<size_t>(buf->width) * static_cast<size_t>(buf->height);
        for (size_t i = 0; i < words; i++)
            sum += buf->pixels[i];
        asm volatile("" : : "r"(sum));
        buffer_free(buf);
    }
    return 0;
}
