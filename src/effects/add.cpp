// add: brightens a rectangle of a buffer by a constant colour with a saturating per-channel add,
// in place. Owns only its parameter record; no allocation while drawing.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>

void add_new(effect *e)
{
    e->run = add_run;
    e->params = nullptr;
    e->create = add_new;
    e->destroy = add_free;
    e->data = calloc(1, sizeof(add_data));
}

// Adds q to every pixel of a width x height area whose rows are stride words apart, a vector of
// the level's width at a time.
template <int bytes>
struct add_area {
    static inline __attribute__((always_inline)) void run(uint32_t *pixels, int32_t width, int32_t height,
                                                          intptr_t stride, uint32_t q)
    {
        typedef pixel_vector<bytes> V;
        const typename V::words qv = typename V::words{} + q;
        for (int32_t j = 0; j < height; j++) {
            uint32_t *row = pixels + j * stride;
            int64_t i = 0;
            for (const int64_t lead = V::lead(row, width); i < lead; i++)
                row[i] = pixel_add(row[i], q);
            for (; i + V::pixels <= width; i += V::pixels)
                V::store(row + i, V::add(V::load(row + i), qv));
            for (; i < width; i++)
                row[i] = pixel_add(row[i], q);
        }
    }
};

void add_run(void *data, int32_t)
{
    const add_data *d = static_cast<const add_data *>(data);
    if (d->height <= 0 || d->width <= 0)
        return;
    // Premultiply the colour by its alpha byte once, channel by channel.
    const uint32_t q = pixel_scale(d->color, (d->color >> 24) + 1);
    const intptr_t stride = d->dst->width;
    pixel_vector_call<add_area>(d->dst->pixels + d->y * stride + d->x, d->width, d->height, stride, q);
}

void add_free(effect *e)
{
    free(e->data);
}
