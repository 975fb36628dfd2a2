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

void verticalstripes_new(effect *e)
{
    e->run = verticalstripes_run;
    e->params = nullptr;
    e->create = verticalstripes_new;
    e->destroy = verticalstripes_free;
    e->data = calloc(1, sizeof(stripes_data));
}

// Pixels of a row worked as one step: 64 bytes, one vector at AVX-512 and two or four of the
// narrower levels, so that each row's step pays the loop's own instructions once.
constexpr int32_t stripes_step_pixels = 16;

// Applies one chunk of columns to every row, in vectors of the level's width. A column's factor
// word holds its weight w in both 16-bit halves (the unit weight for a kept column), its force
// word the alpha it sets (0 when kept); each channel c becomes (c * w) >> 8. The rows go in
// bands short enough to stay in the first-level cache, and within a band one step of columns at
// a time, so that its factors are loaded once per band rather than once per row.
template <int bytes>
struct verticalstripes_chunk {
    static inline __attribute__((always_inline)) void run(uint32_t *pixels, int32_t width, int32_t height,
                                                          intptr_t stride, const uint32_t *factor,
                                                          const uint32_t *force)
    {
        typedef pixel_vector<bytes> V;
        constexpr int32_t parts = stripes_step_pixels / V::pixels;
        const int32_t steps = width / stripes_step_pixels;
        for (int32_t j0 = 0; j0 < height; j0 += stripes_band_rows) {
            const int32_t j1 = std::min(height, j0 + stripes_band_rows);
            for (int32_t v = 0; v < steps; v++) {
                const int32_t i = v * stripes_step_pixels;
                typename V::halves w[parts];
                typename V::words f[parts];
                for (int32_t k = 0; k < parts; k++) {
                    w[k] = (typename V::halves)V::load(factor + i + k * V::pixels);
                    f[k] = V::load(force + i + k * V::pixels);
                }
                for (int32_t j = j0; j < j1; j++) {
                    uint32_t *at = pixels + j * stride + i;
                    for (int32_t k = 0; k < parts; k++)
                        V::store(at + k * V::pixels, V::scaled(V::load(at + k * V::pixels), w[k]) | f[k]);
                }
            }
            for (int32_t j = j0; j < j1; j++) {
                uint32_t *row = pixels + j * stride;
                for (int32_t i = steps * stripes_step_pixels; i < width; i++) {
                    const uint32_t p = row[i];
                    const uint32_t w = factor[i] & 0xFFFF;
                    row[i] = pixel_scale(p, w) | (((p >> 24) * w) & 0xFF00) << 16 | force[i];
                }
            }
        }
    }
};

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
        pixel_vector_call<verticalstripes_chunk>(area + x0, n, d->height, stride, factor, force);
    }
}

void verticalstripes_free(effect *e)
{
    stripes_data *d = static_cast<stripes_data *>(e->data);
    free(d->mask);
    free(d);
}
