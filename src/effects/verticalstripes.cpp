// verticalstripes: darkens a rectangle of a buffer in place through a mask with one byte per
// column: 0 blacks the column out, 255 leaves it, others scale its colour by (m + 1) / 256.
// Owns its parameter record and the mask; no allocation while drawing.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Mask byte that leaves a pixel untouched, alpha included.
constexpr uint8_t stripes_keep = 255;
// Weight that leaves a channel as it is: (c * 256) >> 8 = c.
constexpr uint32_t stripes_unit_weight = 256;

// Columns whose factors are prepared at once; the factors live on the stack.
constexpr int32_t stripes_chunk = 512;

// Rows worked through together: 20 rows of 400 pixels are 32 KB.
constexpr int32_t stripes_band_rows = 20;

// Pixels handled as one vector: 32 lanes of 16 bits, two lanes per pixel.
constexpr int32_t stripes_lanes_pixels = 16;
typedef uint16_t stripes_lanes __attribute__((vector_size(stripes_lanes_pixels * 4)));

void verticalstripes_new(effect *e)
{
    e->run = verticalstripes_run;
    e->params = nullptr;
    e->create = verticalstripes_new;
    e->destroy = verticalstripes_free;
    e->data = calloc(1, sizeof(stripes_data));
}

// Applies one chunk of columns to every row. A column's factor word holds its weight w in both
// 16-bit halves (the unit weight for a kept column), its force word the alpha it sets (0 when kept). Each
// channel c becomes (c * w) >> 8, which stays below 2^16 in a 16-bit lane: blue and red are
// scaled in the low bytes of the lanes, green and alpha in the high bytes. The rows go in bands
// short enough to stay in the first-level cache, and within a band one column vector at a time,
// so that its factors are loaded once per band rather than once per row.
PIXEL_BODY void verticalstripes_chunk(uint32_t *pixels, int32_t width, int32_t height,
                                                      intptr_t stride, const uint32_t *factor,
                                                      const uint32_t *force)
{
    const int32_t vectors = width / stripes_lanes_pixels;
    for (int32_t j0 = 0; j0 < height; j0 += stripes_band_rows) {
        const int32_t j1 = std::min(height, j0 + stripes_band_rows);
        for (int32_t v = 0; v < vectors; v++) {
            const int32_t i = v * stripes_lanes_pixels;
            stripes_lanes w, f;
            memcpy(&w, factor + i, sizeof w);
            memcpy(&f, force + i, sizeof f);
            for (int32_t j = j0; j < j1; j++) {
                uint32_t *at = pixels + j * stride + i;
                stripes_lanes p;
                memcpy(&p, at, sizeof p);
                const stripes_lanes low = ((p & 0x00FF) * w) >> 8;
                const stripes_lanes high = ((p >> 8) * w) & 0xFF00;
                const stripes_lanes out = low | high | f;
                memcpy(at, &out, sizeof out);
            }
        }
        for (int32_t j = j0; j < j1; j++) {
            uint32_t *row = pixels + j * stride;
            for (int32_t i = vectors * stripes_lanes_pixels; i < width; i++) {
                const uint32_t p = row[i];
                const uint32_t w = factor[i] & 0xFFFF;
                row[i] = pixel_scale(p, w) | (((p >> 24) * w) & 0xFF00) << 16 | force[i];
            }
        }
    }
}

void verticalstripes_run(void *data, int32_t)
{
    const stripes_data *d = static_cast<const stripes_data *>(data);
    if (d->height <= 0 || d->width <= 0)
        return;
    const intptr_t stride = d->dst->width;
    uint32_t *area = d->dst->pixels + d->y * stride + d->x;
    uint32_t factor[stripes_chunk];
    uint32_t force[stripes_chunk];
    for (int32_t x0 = 0; x0 < d->width; x0 += stripes_chunk) {
        const int32_t n = std::min(stripes_chunk, d->width - x0);
        for (int32_t i = 0; i < n; i++) {
            // Byte 0 needs no case of its own: a weight of 1 scales every channel to 0.
            const uint32_t m = d->mask[x0 + i];
            const uint32_t w = m == stripes_keep ? stripes_unit_weight : m + 1;
            factor[i] = w | w << 16;
            force[i] = m == stripes_keep ? 0 : pixel_alpha_opaque;
        }
        pixel_call<verticalstripes_chunk>(area + x0, n, d->height, stride, factor, force);
    }
}

void verticalstripes_free(effect *e)
{
    stripes_data *d = static_cast<stripes_data *>(e->data);
    free(d->mask);
    free(d);
}
