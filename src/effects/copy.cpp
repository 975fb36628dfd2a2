// copy: transfers a rectangle of one buffer onto another (or the same) buffer. Same-sized
// rectangles composite in blend, add or replace mode under a global alpha; different sizes
// resample with nearest or bilinear sampling. Owns only its parameter record.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>

enum copy_mode : uint8_t {
    copy_mode_blend = 0,
    copy_mode_add = 1,
    copy_mode_replace = 2,
};

// Source weight k = ((S.a + 1) * (alpha + 1)) >> 8, 0..256.
static inline uint32_t copy_weight(uint32_t s, uint32_t alpha1)
{
    return (((s >> 24) + 1) * alpha1) >> 8;
}

static inline uint32_t copy_blend(uint32_t s, uint32_t d, uint32_t alpha1)
{
    const uint32_t k = copy_weight(s, alpha1);
    // The two terms never sum past 255 per channel, so the words add without carries.
    return pixel_scale(s, k) + pixel_scale(d, 257 - k) + pixel_alpha_opaque;
}

static inline uint32_t copy_add(uint32_t s, uint32_t d, uint32_t alpha1)
{
    return pixel_add(pixel_scale(s, copy_weight(s, alpha1)), d);
}

static inline uint32_t copy_replace(uint32_t s, uint32_t alpha1)
{
    return pixel_scale(s, copy_weight(s, alpha1)) | pixel_alpha_opaque;
}

// Same-sized rectangles, cut to the destination on all four sides. Rows and pixels go in
// order, each destination pixel written before the next source pixel is read, so overlapping
// rectangles in one buffer see what was already written.
static void copy_unscaled(const copy_data *d)
{
    const buffer *src = d->src;
    buffer *dst = d->dst;
    int64_t width = d->srcwidth;
    int64_t height = d->srcheight;
    int64_t srcx = d->srcx, srcy = d->srcy, dstx = d->dstx, dsty = d->dsty;
    if (dstx + width > dst->width)
        width = dst->width - dstx;
    if (dsty + height > dst->height)
        height = dst->height - dsty;
    if (dstx < 0) {
        width += dstx;
        srcx -= dstx;
        dstx = 0;
    }
    if (dsty < 0) {
        height += dsty;
        srcy -= dsty;
        dsty = 0;
    }
    if (width <= 0 || height <= 0)
        return;
    const uint32_t alpha = d->alpha;
    const uint32_t alpha1 = alpha + 1;
    if (d->mode > copy_mode_replace || (alpha == 0 && d->mode != copy_mode_replace))
        return;
    for (int64_t j = 0; j < height; j++) {
        const uint32_t *s = src->pixels + (srcy + j) * src->width + srcx;
        uint32_t *t = dst->pixels + (dsty + j) * dst->width + dstx;
        for (int64_t i = 0; i < width; i++) {
            switch (d->mode) {
            case copy_mode_blend:
                t[i] = copy_blend(s[i], t[i], alpha1);
                break;
            case copy_mode_add:
                t[i] = copy_add(s[i], t[i], alpha1);
                break;
            default:
                if (alpha == 0)
                    t[i] = 0;
                else if (alpha == 255)
                    t[i] = s[i];
                else
                    t[i] = copy_replace(s[i], alpha1);
                break;
            }
        }
    }
}

// One bilinear sample: each byte weighted across, then down, every product truncated.
static inline uint32_t copy_bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11,
                                     uint32_t fxf, uint32_t fyf)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (p00 >> shift) & 0xFF, b = (p01 >> shift) & 0xFF;
        const uint32_t c = (p10 >> shift) & 0xFF, e = (p11 >> shift) & 0xFF;
        const uint32_t top = ((a * (256 - fxf)) >> 8) + ((b * fxf) >> 8);
        const uint32_t bottom = ((c * (256 - fxf)) >> 8) + ((e * fxf) >> 8);
        out |= (((top * (256 - fyf)) >> 8) + ((bottom * fyf) >> 8)) << shift;
    }
    return out;
}

// Resampling copy. Right and bottom overhangs shrink the source size in proportion; a negative
// dstx or dsty skips the hidden columns or rows, advancing the source position over them by
// the same repeated additions, so the visible pixels are those of the unclipped copy.
static void copy_scaled(const copy_data *d)
{
    const buffer *src = d->src;
    buffer *dst = d->dst;
    int32_t w = d->dstwidth, h = d->dstheight;
    int32_t sw = d->srcwidth, sh = d->srcheight;
    if (static_cast<int64_t>(d->dstx) + w > dst->width) {
        const int32_t cut = dst->width - d->dstx;
        sw = static_cast<int32_t>(sw * (static_cast<double>(cut) / w));
        w = cut;
    }
    if (static_cast<int64_t>(d->dsty) + h > dst->height) {
        const int32_t cut = dst->height - d->dsty;
        sh = static_cast<int32_t>(sh * (static_cast<double>(cut) / h));
        h = cut;
    }
    if (w <= 0 || h <= 0 || d->alpha == 0)
        return;
    const double xstep = static_cast<double>(sw) / w;
    const double ystep = static_cast<double>(sh) / h;
    const int32_t lastx = src->width - 1, lasty = src->height - 1;
    double fy = d->srcy;
    for (int32_t j = 0; j < h; j++, fy += ystep) {
        const int32_t ty = d->dsty + j;
        if (ty < 0)
            continue;
        const int32_t y0 = static_cast<int32_t>(fy);
        const int32_t y1 = y0 < lasty ? y0 + 1 : lasty;
        const uint32_t fyf = static_cast<uint32_t>(static_cast<int32_t>(fy * 256)) & 0xFF;
        const uint32_t *row0 = src->pixels + static_cast<intptr_t>(y0) * src->width;
        const uint32_t *row1 = src->pixels + static_cast<intptr_t>(y1) * src->width;
        uint32_t *t = dst->pixels + static_cast<intptr_t>(ty) * dst->width;
        double fx = d->srcx;
        for (int32_t i = 0; i < w; i++, fx += xstep) {
            const int32_t tx = d->dstx + i;
            if (tx < 0)
                continue;
            const int32_t x0 = static_cast<int32_t>(fx);
            if (d->smooth == 0) {
                t[tx] = row0[x0];
            } else {
                const int32_t x1 = x0 < lastx ? x0 + 1 : lastx;
                const uint32_t fxf = static_cast<uint32_t>(static_cast<int32_t>(fx * 256)) & 0xFF;
                t[tx] = copy_bilinear(row0[x0], row0[x1], row1[x0], row1[x1], fxf, fyf);
            }
        }
    }
}

void copy_new(effect *e)
{
    e->run = copy_run;
    e->params = nullptr;
    e->create = copy_new;
    e->destroy = copy_free;
    e->data = calloc(1, sizeof(copy_data));
}

void copy_run(void *data, int32_t)
{
    const copy_data *d = static_cast<const copy_data *>(data);
    if (d->dstx >= d->dst->width || d->dsty >= d->dst->height)
        return;
    if (d->srcwidth == d->dstwidth && d->srcheight == d->dstheight)
        copy_unscaled(d);
    else
        copy_scaled(d);
}

void copy_free(effect *e)
{
    free(e->data);
}
