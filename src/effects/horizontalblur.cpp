// horizontalblur: box-filters a buffer along its rows into another (or the same) buffer.
// Owns only its parameter record; working storage lives for one call.

#include "effects/effect.h"

#include <cstdlib>
#include <cstring>

// Largest size that is still a plain copy rather than an average.
constexpr int32_t blur_copy_size = 2;

void horizontalblur_new(effect *e)
{
    e->run = horizontalblur_run;
    e->create = horizontalblur_new;
    e->destroy = horizontalblur_free;
    e->data = calloc(1, sizeof(blur_data));
}

void horizontalblur_run(void *data, int32_t)
{
    const blur_data *d = static_cast<const blur_data *>(data);
    const int32_t w = d->dst->width, h = d->dst->height;
    const int32_t size = d->size;
    if (size <= blur_copy_size) {
        memmove(d->dst->pixels, d->src->pixels, static_cast<size_t>(w) * h * sizeof(uint32_t));
        return;
    }
    const int32_t half = size / 2;
    uint32_t *ring = static_cast<uint32_t *>(calloc(static_cast<size_t>(size), sizeof(uint32_t)));
    for (int32_t y = 0; y < h; y++) {
        const uint32_t *src = d->src->pixels + static_cast<size_t>(y) * w;
        uint32_t *dst = d->dst->pixels + static_cast<size_t>(y) * w;
        int32_t sums[4] = {0, 0, 0, 0};
        int32_t index = 0;
        memset(ring, 0, static_cast<size_t>(size) * sizeof(uint32_t));
        auto store = [&](uint32_t v) {
            for (int c = 0; c < 4; c++)
                sums[c] += static_cast<int32_t>((v >> (8 * c)) & 0xFF) -
                           static_cast<int32_t>((ring[index] >> (8 * c)) & 0xFF);
            ring[index] = v;
            index = index + 1 == size ? 0 : index + 1;
        };
        auto write = [&](int32_t p) {
            uint32_t out = 0;
            for (int c = 0; c < 4; c++)
                out |= static_cast<uint32_t>(sums[c] / size) << (8 * c);
            dst[p] = out;
        };
        for (int32_t k = 0; k < half; k++)
            store(src[0]);
        for (int32_t p = 0; p < half; p++)
            store(src[p]);
        for (int32_t p = 0; p < w - half; p++) {
            store(src[p + half]);
            write(p);
        }
        for (int32_t p = w - half > 0 ? w - half : 0; p < w; p++) {
            store(src[w - 1]);
            write(p);
        }
    }
    free(ring);
}

void horizontalblur_free(effect *e)
{
    free(e->data);
}
