// horizontalstripes: darkens a rectangle of a buffer in place through a mask with one byte per
// row: 0 blacks the row out, 255 leaves it, others scale its colour by (m + 1) / 256.
// Owns its parameter record and the mask; no allocation while drawing.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>

// Mask bytes that leave a row untouched and that black it out.
constexpr uint8_t stripes_keep = 255;
constexpr uint8_t stripes_black = 0;

void horizontalstripes_new(effect *e)
{
    e->run = horizontalstripes_run;
    e->params = nullptr;
    e->create = horizontalstripes_new;
    e->destroy = horizontalstripes_free;
    e->data = calloc(1, sizeof(stripes_data));
}

// Scales a row of n pixels by weight (m + 1) and makes it opaque, in vectors of the level's
// width with the weight in every 16-bit lane, from the row's first vector boundary on.
template <int bytes>
struct horizontalstripes_scale {
    static inline __attribute__((always_inline)) void run(uint32_t *row, int32_t n, uint32_t weight)
    {
        typedef pixel_vector<bytes> V;
        const typename V::halves w = (typename V::halves)(typename V::words{} + (weight | weight << 16));
        int32_t i = 0;
        for (const int64_t lead = V::lead(row, n); i < lead; i++)
            row[i] = pixel_scale(row[i], weight) | pixel_alpha_opaque;
        for (; i + V::pixels <= n; i += V::pixels)
            V::store(row + i, V::scaled(V::load(row + i), w) | pixel_alpha_opaque);
        for (; i < n; i++)
            row[i] = pixel_scale(row[i], weight) | pixel_alpha_opaque;
    }
};

void horizontalstripes_run(void *data, int32_t)
{
    const stripes_data *d = static_cast<const stripes_data *>(data);
    if (d->height <= 0 || d->width <= 0)
        return;
    const int32_t width = d->width;
    for (int32_t j = 0; j < d->height; j++) {
        const uint32_t m = d->mask[j];
        if (m == stripes_keep)
            continue;
        uint32_t *row = d->dst->pixels + static_cast<intptr_t>(d->y + j) * d->dst->width + d->x;
        if (m == stripes_black) {
            for (int32_t i = 0; i < width; i++)
                row[i] = pixel_alpha_opaque;
        } else {
            pixel_vector_call<horizontalstripes_scale>(row, width, m + 1);
        }
    }
}

void horizontalstripes_free(effect *e)
{
    stripes_data *d = static_cast<stripes_data *>(e->data);
    free(d->mask);
    free(d);
}
