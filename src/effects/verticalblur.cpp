// verticalblur: box-filters a buffer down its columns into another (or the same) buffer.
// Owns only its parameter record; working storage lives for one call.

#include "effects/effect.h"

#include <cstdlib>
#include <cstring>

// Largest size that is still a plain copy rather than an average.
constexpr int32_t blur_copy_size = 2;

void verticalblur_new(effect *e)
{
    e->run = verticalblur_run;
    e->create = verticalblur_new;
    e->destroy = verticalblur_free;
    e->data = calloc(1, sizeof(blur_data));
}

void verticalblur_run(void *data, int32_t)
{
    const blur_data *d = static_cast<const blur_data *>(data);
    const int32_t w = d->dst->width, h = d->dst->height;
    const int32_t size = d->size;
    if (size <= blur_copy_size) {
        memmove(d->dst->pixels, d->src->pixels, static_cast<size_t>(w) * h * sizeof(uint32_t));
        return;
    }
    const int32_t half = size / 2;
    // Per column: four byte sums and a ring of the last size samples.
    int32_t *sums = static_cast<int32_t *>(calloc(static_cast<size_t>(w) * 4, sizeof(int32_t)));
    uint32_t *ring = static_cast<uint32_t *>(calloc(static_cast<size_t>(w) * size, sizeof(uint32_t)));
    int32_t index = 0;
    auto store = [&](const uint32_t *row) {
        for (int32_t x = 0; x < w; x++) {
            uint32_t &slot = ring[static_cast<size_t>(x) * size + index];
            for (int c = 0; c < 4; c++)
                sums[x * 4 + c] += static_cast<int32_t>((row[x] >> (8 * c)) & 0xFF) -
                                   static_cast<int32_t>((slot >> (8 * c)) & 0xFF);
            slot = row[x];
        }
        index = index + 1 == size ? 0 : index + 1;
    };
    auto write = [&](uint32_t *row) {
        for (int32_t x = 0; x < w; x++) {
            uint32_t out = 0;
            for (int c = 0; c < 4; c++)
                out |= static_cast<uint32_t>(sums[x * 4 + c] / size) << (8 * c);
            row[x] = out;
        }
    };
    const uint32_t *src = d->src->pixels;
    uint32_t *dst = d->dst->pixels;
    for (int32_t k = 0; k < half; k++)
        store(src);
    for (int32_t p = 0; p < half; p++)
        store(src + static_cast<size_t>(p) * w);
    for (int32_t p = 0; p < h - half; p++) {
        store(src + static_cast<size_t>(p + half) * w);
        write(dst + static_cast<size_t>(p) * w);
    }
    for (int32_t p = h - half > 0 ? h - half : 0; p < h; p++) {
        store(src + static_cast<size_t>(h - 1) * w);
        write(dst + static_cast<size_t>(p) * w);
    }
    free(ring);
    free(sums);
}

void verticalblur_free(effect *e)
{
    free(e->data);
}
