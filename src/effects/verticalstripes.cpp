// verticalstripes: darkens a rectangle of a buffer in place through a mask with one byte per
// column: 0 blacks the column out, 255 leaves it, others scale its colour by (m + 1) / 256.
// Owns its parameter record and the mask; no allocation while drawing.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>

// Mask byte that leaves a pixel untouched, alpha included.
constexpr uint8_t stripes_keep = 255;

void verticalstripes_new(effect *e)
{
    e->run = verticalstripes_run;
    e->params = nullptr;
    e->create = verticalstripes_new;
    e->destroy = verticalstripes_free;
    e->data = calloc(1, sizeof(stripes_data));
}

// Applies the mask to every row of a width x height area whose rows are stride words apart.
static PIXEL_VECTOR_CLONES void verticalstripes_area(uint32_t *pixels, int32_t width, int32_t height,
                                                     intptr_t stride, const uint8_t *mask)
{
    for (int32_t j = 0; j < height; j++) {
        uint32_t *row = pixels + j * stride;
        for (int32_t i = 0; i < width; i++) {
            // Byte 0 needs no case of its own: a weight of 1 scales every channel to 0.
            const uint32_t m = mask[i];
            const uint32_t p = row[i];
            row[i] = m == stripes_keep ? p : pixel_scale(p, m + 1) | pixel_alpha_opaque;
        }
    }
}

void verticalstripes_run(void *data, int32_t)
{
    const stripes_data *d = static_cast<const stripes_data *>(data);
    if (d->height <= 0 || d->width <= 0)
        return;
    const intptr_t stride = d->dst->width;
    verticalstripes_area(d->dst->pixels + d->y * stride + d->x, d->width, d->height, stride, d->mask);
}

void verticalstripes_free(effect *e)
{
    stripes_data *d = static_cast<stripes_data *>(e->data);
    free(d->mask);
    free(d);
}
