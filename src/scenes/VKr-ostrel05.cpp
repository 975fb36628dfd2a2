// VKr-ostrel05: the factory scene. A white flash fades out over a slowly panning photo while
// four pictures slide in from the edges; after 7 s the photo fades toward black, a faint
// added copy of it jumps at random and a random vertical blur smears the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t slide_ms = 4000;        // the pictures arrive after this
constexpr int32_t shake_after = 7000;     // ms of local time; fade, jumps and blur after this
constexpr int32_t pan_step_ms = 90;       // the photo moves one column per this many ms
constexpr int32_t pan_max = 79;           // last column of the photo's window

// Sine ease over the slide: 0 at t = 0, 1 at t = slide_ms.
static double ease_05(int32_t t)
{
    return sin(t * scene_pi * 0.5 / slide_ms);
}

static int32_t pan_05(int32_t t)
{
    return std::min(t / pan_step_ms, pan_max);
}

// Alpha keeps the value part_05 stored until 7 s.
static void params_05_copy_factory(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    if (t > shake_after)
        d->alpha = static_cast<uint8_t>(255 - (t - shake_after) / 2);
    d->srcx = pan_05(t);
}

// Rises from the bottom edge of its destination.
static void params_05_copy_design1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    d->dsty = t < slide_ms ? static_cast<int32_t>(d->dst->height - 125 * ease_05(t)) : 175;
}

static void params_05_copy_design2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    d->dsty = t < slide_ms ? static_cast<int32_t>(45 * ease_05(t)) : 45;
}

static void params_05_copy_crossplatform(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    d->dstx = t < slide_ms ? static_cast<int32_t>(400 - 215 * ease_05(t)) : 185;
}

static void params_05_copy_demo(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    d->dstx = t < slide_ms ? static_cast<int32_t>(400 - 60 * ease_05(t)) : 340;
}

// Draws nothing (alpha 0) until 7 s, then adds faintly at a random height held between draws.
static void params_05_copy_factoryoverlay(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    if (t > shake_after) {
        d->alpha = 16;
        d->dsty = rand() % 50;
    } else {
        d->alpha = 0;
    }
    d->srcx = pan_05(t);
}

static void params_05_verticalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_05_start);
    d->size = t > shake_after ? rand() % ((t - shake_after) / 4 + 1) + 1 : 1;
}

// White flash whose alpha byte falls by one every 24 ms, then colour 0.
static void params_05_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t q = scene_time(time, part_05_start) / 24;
    d->color = q <= 255 ? static_cast<uint32_t>(255 - q) << 24 | scene_white_rgb : 0;
}

void part_05()
{
    scene_begin();

    buffer *render = renderbuffer();
    buffer *photo = pictures[PIC_FACTORY1_JPG];

    scene_add_flash(params_05_add);
    scene_add_blur(verticalblur_new, params_05_verticalblur, render, &screenbuffer, 1);

    // Windows of the wider photo: a faint added copy over it, and the photo itself.
    scene_add_window(photo, params_05_copy_factoryoverlay, render, 0, copy_mode_add);
    scene_add_picture(PIC_DEMO_PNG, params_05_copy_demo, render, 285, 183, 160);
    scene_add_picture(PIC_CROSSPLATFORM_PNG, params_05_copy_crossplatform, render, 205, 145, 128);
    scene_add_picture(PIC_DESIGN2_PNG, params_05_copy_design2, render, 0, 78, 32);
    scene_add_picture(PIC_DESIGN1_PNG, params_05_copy_design1, render, 0, 28, 32);
    scene_add_window(photo, params_05_copy_factory, render, 255, copy_mode_replace);
}
