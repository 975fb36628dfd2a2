// VKr-ostrel07: the title scene. "factory1.png" blinks, then the view zooms into its centre
// while a black rectangle grows from the middle of the screen; inside it the title grows from
// a point, fades out and in, holds, blinks and slowly fades down.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t intro_ms = 500;         // blink of the photo; nothing moves until after it
constexpr int32_t zoom_end = 950;         // ms; the zoom copy stops drawing from here
constexpr int32_t grow_end = 1000;        // ms; the rectangle and the title reach full size
constexpr double grow_ms = grow_end - intro_ms; // they grow from nothing over this time
constexpr int32_t blink_period = 100;     // ms; visible in the first half
constexpr int32_t clear_width = 400;      // full size of the black rectangle, pixels
constexpr int32_t clear_height = 300;

static uint8_t blink_07(int32_t t)
{
    return t % blink_period <= 49 ? 255 : 0;
}

// With alpha 0 the replace-mode copy clears the render buffer to black.
static void params_07_copy_factory(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_07_start);
    d->alpha = t >= intro_ms ? 255 : blink_07(t);
}

// Centred zoom: a shrinking window of the render buffer scaled up to the screen, smoothed.
static void params_07_scale_factory(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_07_start);
    if (t <= intro_ms)
        return;
    if (t >= zoom_end) {
        d->alpha = 0;
        return;
    }
    int32_t ws = d->src->width, hs = d->src->height;
    double f = (grow_end - t) / grow_ms;
    d->srcwidth = static_cast<int32_t>(ws * f);
    d->srcheight = static_cast<int32_t>(f * hs);
    d->srcx = (ws - d->srcwidth) / 2;
    d->srcy = (hs - d->srcheight) / 2;
}

// A clearing rectangle (replace mode, alpha 0) growing from the screen's centre.
static void params_07_clear(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_07_start);
    if (t <= intro_ms)
        return;
    int32_t m = std::min(t, grow_end);
    double x = (m - intro_ms) / grow_ms;
    d->mode = copy_mode_replace;
    d->srcwidth = static_cast<int32_t>(x * clear_width);
    d->srcheight = static_cast<int32_t>(x * clear_height);
    d->dstwidth = d->srcwidth;
    d->dstheight = d->srcheight;
    d->dstx = (d->dst->width - d->srcwidth) / 2;
    d->dsty = (d->dst->height - d->srcheight) / 2;
}

// The title at full size, centred; alpha by time.
static uint8_t ostrel_alpha_07(int32_t t)
{
    if (t <= 1249)
        return static_cast<uint8_t>(1250 - t);
    if (t <= 1499)
        return static_cast<uint8_t>(t - 1250);
    if (t <= 2686)
        return 255;
    if (t <= 4749)
        return blink_07(t);
    if (t <= 6999)
        return 255;
    return static_cast<uint8_t>((9000 - t) / 8);
}

static void params_07_copy_ostrel(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_07_start);
    if (t <= intro_ms)
        return;
    int32_t wp = d->src->width, hp = d->src->height;
    int32_t wd = d->dst->width, hd = d->dst->height;
    if (t < grow_end) {
        double s = (t - intro_ms) / grow_ms;
        d->dstwidth = static_cast<int32_t>(wp * s);
        d->dstheight = static_cast<int32_t>(hp * s);
        d->dstx = static_cast<int32_t>(wd / 2 - 0.5 * wp * s);
        d->dsty = (hd - d->dstheight) / 2;
        return;
    }
    d->dstwidth = d->srcwidth;
    d->dstheight = d->srcheight;
    d->dstx = wd / 2 - wp / 2;
    d->dsty = (hd - d->srcheight) / 2;
    d->alpha = ostrel_alpha_07(t);
}

void part_07()
{
    scene_begin();
    buffer *render = renderbuffer();

    // The title, scaled down to one pixel until it starts to grow.
    copy_data *ostrel = scene_add<copy_data>(copy_new, params_07_copy_ostrel);
    ostrel->src = pictures[PIC_OSTREL_PNG];
    ostrel->dst = &screenbuffer;
    ostrel->dstx = 189;
    ostrel->dsty = 144;
    ostrel->srcwidth = ostrel->src->width;
    ostrel->srcheight = ostrel->src->height;
    ostrel->dstwidth = 1;
    ostrel->dstheight = 1;
    ostrel->alpha = 255;
    ostrel->mode = copy_mode_replace;
    ostrel->smooth = 1;

    // Clears the single centre pixel until the rectangle starts to grow.
    copy_data *clear = scene_add<copy_data>(copy_new, params_07_clear);
    clear->src = &screenbuffer;
    clear->dst = &screenbuffer;
    clear->dstx = 200;
    clear->dsty = 150;
    clear->srcwidth = clear->srcheight = 1;
    clear->dstwidth = clear->dstheight = 1;
    clear->alpha = 0;
    clear->mode = copy_mode_replace;

    scene_add_scaled(render, params_07_scale_factory, &screenbuffer, 255, copy_mode_replace)
        ->smooth = 1;
    scene_add_window(pictures[PIC_FACTORY1_PNG], params_07_copy_factory, render, 0,
                     copy_mode_replace);
}
