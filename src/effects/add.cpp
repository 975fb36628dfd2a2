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

void add_run(void *data, int32_t)
{
    const add_data *d = static_cast<const add_data *>(data);
    if (d->height <= 0 || d->width <= 0)
        return;
    // Premultiply the colour by its alpha byte once, channel by channel.
    const uint32_t q = pixel_scale(d->color, (d->color >> 24) + 1);
    const int32_t stride = d->dst->width;
    const int32_t width = d->width;
    for (int32_t j = 0; j < d->height; j++) {
        uint32_t *row = d->dst->pixels + static_cast<intptr_t>(d->y + j) * stride + d->x;
        for (int32_t i = 0; i < width; i++) {
            row[i] = pixel_add(row[i], q);
        }
    }
}

void add_free(effect *e)
{
    free(e->data);
}
