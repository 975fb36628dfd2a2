// VKr-ostrel37: a wide photo pans right and sinks to black under a strobe of water photos and a
// faint beer photo; two words fade in and out as a jittering double print, thumbnails blink near
// one corner per 4 s block, a white flash opens the scene and a growing random vertical blur
// dissolves the end. Drawn into the render buffer, which the blur transfers to the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr double scene_ms = 16000;       // length of the scene, ms
constexpr int32_t pan_width = 760;       // pixels the background window travels
constexpr int32_t strobe_ms = 125;       // one water photo per step
constexpr int32_t water_photos = 4;
constexpr int32_t strobe_scale = 2000000; // divides 255 * step position * t into an alpha
constexpr int32_t beer_alpha_max = 39;   // the beer photo's alpha tends to this at the end
constexpr int32_t word_ms = 8000;        // each word is shown this long
constexpr int32_t word_fade_max = 63;    // the words' alpha at their middle
constexpr int32_t jitter_max = 9;        // the jitter amount j runs 0 ... jitter_max - 1
constexpr int32_t jitter_span = 10;      // random span of the position when j is 0
constexpr int32_t block_ms = 4000;       // thumbnails change picture and corner per block
constexpr int32_t blocks = 4;
constexpr int32_t thumbnails = 3;
constexpr int32_t blink_start = 3250;    // ms into a block the first thumbnail lights up
constexpr int32_t blink_ms = 250;        // each thumbnail is lit this long
constexpr int32_t blur_start = 14000;    // the random blur grows after this, ms
constexpr int32_t blur_growth = 8;       // ms per pixel of the blur's random span
constexpr int32_t flash_rate = 4;        // ms per step of the opening flash's alpha

struct word_place {
    picture_index picture;
    int32_t x, y; // position before the jitter
};

static const word_place words[] = {
    {PIC_PEACEOFMIND_PNG, 240, 30},
    {PIC_ESCAPINGREALITY_PNG, 15, 120},
};

struct thumbnail_place {
    picture_index picture;
    int32_t x, y;
};

// Picture and position of each thumbnail, per 4 s block.
static const thumbnail_place thumbnail_places[blocks][thumbnails] = {
    {{PIC_LAPINKULTASMALL1_PNG, 277, 259}, {PIC_LAPINKULTASMALL2_PNG, 318, 259},
     {PIC_LAPINKULTASMALL3_PNG, 359, 259}},
    {{PIC_LAPINKULTASMALL4_PNG, 87, 259}, {PIC_LAPINKULTASMALL5_PNG, 46, 259},
     {PIC_LAPINKULTASMALL6_PNG, 5, 259}},
    {{PIC_LAPINKULTASMALL7_PNG, 359, 5}, {PIC_LAPINKULTASMALL8_PNG, 318, 5},
     {PIC_LAPINKULTASMALL9_PNG, 277, 5}},
    {{PIC_LAPINKULTASMALL10_PNG, 5, 5}, {PIC_LAPINKULTASMALL11_PNG, 46, 5},
     {PIC_LAPINKULTASMALL12_PNG, 87, 5}},
};

static void params_37_copy_lapinkulta(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    double x = scene_time(time, part_37_start) / scene_ms;
    d->alpha = static_cast<uint8_t>(static_cast<int32_t>(255 - pow(x, 2) * 255));
    d->srcx = static_cast<int32_t>(pow(x, 2) * pan_width);
}

static void params_37_copy_water1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_37_start);
    int32_t q = t / strobe_ms;
    int32_t r = t % strobe_ms;
    d->src = pictures[PIC_WATER1_JPG + q % water_photos];
    d->alpha = static_cast<uint8_t>(255 * r * t / strobe_scale);
}

static void params_37_copy_water2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_37_start);
    int32_t q = t / strobe_ms;
    int32_t r = t % strobe_ms;
    d->src = pictures[PIC_WATER1_JPG + (q + 1) % water_photos];
    d->alpha = static_cast<uint8_t>(255 * (strobe_ms - 1 - r) * t / strobe_scale);
}

static void params_37_copy_beer(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    d->alpha = static_cast<uint8_t>(
        static_cast<int32_t>(pow(scene_time(time, part_37_start) / scene_ms, 2) * beer_alpha_max));
}

// Runs for both word copies; each call draws its own two random numbers.
static void params_37_copy_text(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_37_start);
    const word_place &w = t < word_ms ? words[0] : words[1];
    int32_t a = t < word_ms ? t : t - word_ms;
    double p = a * scene_pi;
    int32_t j = static_cast<int32_t>(sin(p * 0.5 / word_ms) * jitter_max);
    int32_t n = jitter_span - j;
    int32_t h = j / 2;
    scene_show_picture(d, w.picture);
    int32_t r1 = rand();
    d->dstx = r1 % n - h + w.x;
    int32_t r2 = rand();
    d->dsty = r2 % n - h + w.y;
    d->alpha = static_cast<uint8_t>(static_cast<int32_t>(sin(p / word_ms) * word_fade_max));
}

// Places thumbnail slot for the current block and lights it in its quarter second.
static void thumbnail(copy_data *d, int32_t t, int32_t slot)
{
    const thumbnail_place &p = thumbnail_places[std::min(t / block_ms, blocks - 1)][slot];
    d->src = pictures[p.picture];
    d->dstx = p.x;
    d->dsty = p.y;
    int32_t u = t;
    while (u > block_ms - 1)
        u -= block_ms;
    int32_t on = blink_start + slot * blink_ms;
    d->alpha = u >= on && u < on + blink_ms ? 255 : 0;
}

static void params_37_copy_small1(void *data, int32_t time)
{
    thumbnail(static_cast<copy_data *>(data), scene_time(time, part_37_start), 0);
}

static void params_37_copy_small2(void *data, int32_t time)
{
    thumbnail(static_cast<copy_data *>(data), scene_time(time, part_37_start), 1);
}

static void params_37_copy_small3(void *data, int32_t time)
{
    thumbnail(static_cast<copy_data *>(data), scene_time(time, part_37_start), 2);
}

static void params_37_verticalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_37_start);
    if (t <= blur_start) {
        d->size = 1;
    } else {
        int32_t r = rand();
        d->size = r % ((t - blur_start) / blur_growth + 1) + 1;
    }
}

static void params_37_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t step = scene_time(time, part_37_start) / flash_rate;
    d->color = step <= 255 ? static_cast<uint32_t>(255 - step) << 24 | scene_white_rgb : 0;
}

// Adds the copy of a thumbnail slot at its place in the first block.
static void add_thumbnail(effect_func params, int32_t slot)
{
    const thumbnail_place &p = thumbnail_places[0][slot];
    scene_add_picture(p.picture, params, renderbuffer(), p.x, p.y);
}

void part_37()
{
    scene_begin();

    buffer *render = renderbuffer();

    scene_add_flash(params_37_add);
    scene_add_blur(verticalblur_new, params_37_verticalblur, render, &screenbuffer, 1);

    add_thumbnail(params_37_copy_small3, 2);
    add_thumbnail(params_37_copy_small2, 1);
    add_thumbnail(params_37_copy_small1, 0);

    for (int32_t copy = 0; copy < 2; copy++)
        scene_add_picture(PIC_PEACEOFMIND_PNG, params_37_copy_text, render, 230, 15, 31);

    scene_add_picture(PIC_BEER_JPG, params_37_copy_beer, render, 230, 0, 31)->mode = copy_mode_add;

    scene_add_window(pictures[PIC_WATER2_JPG], params_37_copy_water2, render, 255, copy_mode_add);
    scene_add_window(pictures[PIC_WATER1_JPG], params_37_copy_water1, render, 255, copy_mode_add);
    scene_add_window(pictures[PIC_LAPINKULTA_JPG], params_37_copy_lapinkulta, render, 255,
                     copy_mode_replace);
}
