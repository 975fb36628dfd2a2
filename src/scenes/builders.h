// builders: what every scene file shares — throwing away the previous chain, putting a new
// effect at the head of the list, the chains many scenes build alike and their local time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "effects/effect.h"
#include "pictures/pictures.h"

constexpr double scene_pi = 3.141592653589793;

// Frees the previous scene's chain and empties the list.
inline void scene_begin()
{
    effectlist_clear();
}

// Creates an effect of a kind, puts it at the head of the list and returns its parameter record.
// When memory cannot be had (now or earlier in the scene) it records the failure and returns a
// zeroed scratch record that belongs to no effect, so the rest of the scene runs harmlessly
// before the program ends.
template <typename T>
T *scene_add(effect_create create, effect_func params)
{
    effect *e = effect_allocationfailed ? nullptr : effect_new(create, params);
    effectlistentry *node = e ? effectlistentry_new(e, effectlist) : nullptr;
    if (!node) {
        effect_free(e);
        effect_allocationfailed = true;
        static T scratch;
        scratch = T{};
        return &scratch;
    }
    effectlist = node;
    return static_cast<T *>(e->data);
}

// A zero-filled stripes mask of n bytes, owned by the effect it is stored in; null, with the
// failure recorded, when memory cannot be had (now or earlier in the scene).
inline uint8_t *scene_mask(int32_t n)
{
    uint8_t *mask = effect_allocationfailed ? nullptr : static_cast<uint8_t *>(calloc(static_cast<size_t>(n), 1));
    if (!mask)
        effect_allocationfailed = true;
    return mask;
}

// Makes a copy show a picture whole at its own size: its source and both sizes.
inline void scene_show_picture(copy_data *d, int32_t picture)
{
    d->src = pictures[picture];
    d->srcwidth = d->dstwidth = d->src->width;
    d->srcheight = d->dstheight = d->src->height;
}

// Puts a copy of a picture at its own size at (dstx, dsty) of dst at the head of the list, with
// the given alpha; the other fields start at 0 (blend mode) for the parameter function to animate.
inline copy_data *scene_add_picture(int32_t picture, effect_func params, buffer *dst, int32_t dstx,
                                    int32_t dsty, uint8_t alpha = 0)
{
    copy_data *d = scene_add<copy_data>(copy_new, params);
    scene_show_picture(d, picture);
    d->dst = dst;
    d->dstx = dstx;
    d->dsty = dsty;
    d->alpha = alpha;
    return d;
}

// Puts a copy of the whole of src, scaled to the whole of dst, at the head of the list.
inline copy_data *scene_add_scaled(buffer *src, effect_func params, buffer *dst, uint8_t alpha,
                                   uint8_t mode)
{
    copy_data *d = scene_add<copy_data>(copy_new, params);
    d->src = src;
    d->dst = dst;
    d->srcwidth = src->width;
    d->srcheight = src->height;
    d->dstwidth = dst->width;
    d->dstheight = dst->height;
    d->alpha = alpha;
    d->mode = mode;
    return d;
}

// Puts a copy of a dst-sized window at the top left of src onto the whole of dst at the head
// of the list.
inline copy_data *scene_add_window(buffer *src, effect_func params, buffer *dst, uint8_t alpha,
                                   uint8_t mode)
{
    copy_data *d = scene_add_scaled(src, params, dst, alpha, mode);
    d->srcwidth = dst->width;
    d->srcheight = dst->height;
    return d;
}

// White without its alpha byte, which the flashes' parameter functions put on top, and at
// full strength.
constexpr uint32_t scene_white_rgb = 0x00ffffffu;
constexpr uint32_t scene_white = 0xff000000u | scene_white_rgb;

// Puts an add of color over a width x height rectangle at (x, y) of dst at the head of the list.
inline add_data *scene_add_rectangle(effect_func params, buffer *dst, uint32_t color, int32_t x,
                                     int32_t y, int32_t width, int32_t height)
{
    add_data *d = scene_add<add_data>(add_new, params);
    d->dst = dst;
    d->color = color;
    d->x = x;
    d->y = y;
    d->width = width;
    d->height = height;
    return d;
}

// Puts an add of color over the whole screen at the head of the list: the scenes' flash, which
// its parameter function fades.
inline add_data *scene_add_flash(effect_func params, uint32_t color = scene_white)
{
    return scene_add_rectangle(params, &screenbuffer, color, 0, 0, screenbuffer.width,
                               screenbuffer.height);
}

// Puts a blur of a kind from src onto dst at the head of the list.
inline blur_data *scene_add_blur(effect_create kind, effect_func params, buffer *src, buffer *dst,
                                 int32_t size)
{
    blur_data *d = scene_add<blur_data>(kind, params);
    d->src = src;
    d->dst = dst;
    d->size = size;
    return d;
}

// Puts a stretch of a kind on dst at the head of the list, repeating nothing until its
// parameter function sets a band.
inline stretch_data *scene_add_stretch(effect_create kind, effect_func params, buffer *dst)
{
    stretch_data *d = scene_add<stretch_data>(kind, params);
    d->dst = dst;
    d->position = 0;
    d->length = 0;
    return d;
}

// Puts stripes of a kind over a width x height rectangle at the top left of dst at the head of
// the list, with a mask of 255 (every column or row untouched): one byte per column for
// verticalstripes_new, per row for horizontalstripes_new. The mask is null when it could not be
// allocated; the frame loop then ends the program before the chain runs.
inline stripes_data *scene_add_stripes(effect_create kind, effect_func params, buffer *dst,
                                       int32_t width, int32_t height)
{
    stripes_data *d = scene_add<stripes_data>(kind, params);
    d->dst = dst;
    d->x = 0;
    d->y = 0;
    d->width = width;
    d->height = height;
    int32_t n = kind == verticalstripes_new ? width : height;
    d->mask = scene_mask(n);
    if (d->mask)
        std::fill(d->mask, d->mask + n, uint8_t{255});
    return d;
}

// Milliseconds since a scene's start; 0 before it.
inline int32_t scene_time(int32_t time, int32_t start)
{
    return std::max(time - start, 0);
}

// Row offset of an upward scroller: steps of rows, one every 62.5 ms, repeating after steps.
inline int32_t scene_scroll_offset(int32_t t, int32_t steps, int32_t rows)
{
    return (((2 * t) / 125) % steps) * rows;
}
