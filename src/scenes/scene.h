// scene: what every scene file shares — throwing away the previous chain and putting a new
// effect at the head of the list.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "effects/effect.h"
#include "production/production.h"

constexpr double scene_pi = 3.141592653589793;

// Frees the previous scene's chain and empties the list.
inline void scene_begin()
{
    if (effectlist) {
        effectlist_free(effectlist);
        effectlist = nullptr;
    }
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

// Puts a copy of a picture at its own size at (dstx, dsty) of dst at the head of the list; the
// other fields start at 0 (blend mode, alpha 0) for the parameter function to animate.
inline copy_data *scene_add_picture(int32_t picture, effect_func params, buffer *dst, int32_t dstx,
                                    int32_t dsty)
{
    copy_data *d = scene_add<copy_data>(copy_new, params);
    scene_show_picture(d, picture);
    d->dst = dst;
    d->dstx = dstx;
    d->dsty = dsty;
    return d;
}
