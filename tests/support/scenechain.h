// scenechain: looks at the current scene's chain the way the frame loop walks it — the
// effects in execution order, their records, their fields as plain lists against expected
// links, and a parameter-only walk. Every scene test reads its chain through these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect.h"
#include "runtime/main.h"

// The current chain in execution order (the head runs first).
inline std::vector<effect *> scene_chain()
{
    std::vector<effect *> out;
    for (effectlistentry *node = effectlist; node; node = node->next)
        out.push_back(node->effect);
    return out;
}

// The parameter record of the effect at position i in execution order (0 runs first).
template <typename T>
T *scene_record(size_t i)
{
    return static_cast<T *>(scene_chain().at(i)->data);
}

// Calls every parameter function of the chain at time t in execution order, without drawing;
// random draws happen in the same order as in a frame.
inline void scene_params(int32_t t)
{
    curtime = t;
    for (effect *e : scene_chain())
        if (e->params)
            e->params(e->data, t);
}

// What a scene stores into one effect: its kind, whether it is animated, its buffers and the
// record's integer fields in record order (copy: srcx, srcy, dstx, dsty, srcwidth, srcheight,
// dstwidth, dstheight, alpha, mode, smooth; add: color, x, y, width, height; blur: size;
// stretch: position, length; stripes: x, y, width, height).
struct scene_link {
    effect_create kind;
    bool animated;
    const buffer *src; // null for kinds without a source
    const buffer *dst;
    std::vector<int64_t> fields;
};

inline scene_link scene_link_of(const effect *e)
{
    scene_link l{e->create, e->params != nullptr, nullptr, nullptr, {}};
    if (e->create == copy_new) {
        const copy_data *d = static_cast<const copy_data *>(e->data);
        l.src = d->src;
        l.dst = d->dst;
        l.fields = {d->srcx, d->srcy, d->dstx, d->dsty, d->srcwidth, d->srcheight,
                    d->dstwidth, d->dstheight, d->alpha, d->mode, d->smooth};
    } else if (e->create == add_new) {
        const add_data *d = static_cast<const add_data *>(e->data);
        l.dst = d->dst;
        l.fields = {d->color, d->x, d->y, d->width, d->height};
    } else if (e->create == verticalblur_new || e->create == horizontalblur_new) {
        const blur_data *d = static_cast<const blur_data *>(e->data);
        l.src = d->src;
        l.dst = d->dst;
        l.fields = {d->size};
    } else if (e->create == verticalstretch_new || e->create == horizontalstretch_new) {
        const stretch_data *d = static_cast<const stretch_data *>(e->data);
        l.dst = d->dst;
        l.fields = {d->position, d->length};
    } else {
        const stripes_data *d = static_cast<const stripes_data *>(e->data);
        l.dst = d->dst;
        l.fields = {d->x, d->y, d->width, d->height};
    }
    return l;
}

// A copy of the whole of src at (dstx, dsty), the sizes its own.
inline scene_link scene_copy_link(bool animated, const buffer *src, const buffer *dst, int32_t dstx,
                                  int32_t dsty, int32_t alpha, int32_t mode)
{
    return {copy_new, animated, src, dst,
            {0, 0, dstx, dsty, src->width, src->height, src->width, src->height, alpha, mode, 0}};
}

// A full-screen white flash as the scenes build it.
inline scene_link scene_flash_link(const buffer *screen)
{
    return {add_new, true, nullptr, screen, {0xffffffffu, 0, 0, screen->width, screen->height}};
}

// Expects one effect to be what the link describes.
inline void scene_expect_link(const effect *e, const scene_link &expected)
{
    scene_link got = scene_link_of(e);
    EXPECT_TRUE(got.kind == expected.kind);
    EXPECT_EQ(got.animated, expected.animated);
    EXPECT_EQ(got.src, expected.src);
    EXPECT_EQ(got.dst, expected.dst);
    EXPECT_EQ(got.fields, expected.fields);
}

// Expects the current chain to be exactly these effects, in execution order.
inline void scene_expect_chain(const std::vector<scene_link> &expected)
{
    std::vector<effect *> chain = scene_chain();
    ASSERT_EQ(chain.size(), expected.size());
    for (size_t i = 0; i < chain.size(); i++) {
        SCOPED_TRACE("effect " + std::to_string(i));
        scene_expect_link(chain[i], expected[i]);
    }
}
