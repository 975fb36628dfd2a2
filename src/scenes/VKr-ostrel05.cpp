// VKr-ostrel05: the factory scene. A white flash fades out over a slowly panning photo while
// four pictures slide in from the edges; after 7 s the photo fades toward black, a faint
// added copy of it jumps at random and a random vertical blur smears the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/scene.h"
#include "scenes/scenes.h"

constexpr int32_t scene_start_05 = 16000; // ms, the scene's row in the timeline
constexpr int32_t slide_ms = 4000;        // the pictures arrive after this
constexpr int32_t shake_after = 7000;     // ms of local time; fade, jumps and blur after this
constexpr int32_t pan_step_ms = 90;       // the photo moves one column per this many ms
constexpr int32_t pan_max = 79;           // last column of the photo's window
constexpr uint32_t flash_white = 0x00ffffff;

static int32_t localtime_05(int32_t time)
{
    return std::max(time - scene_start_05, 0);
}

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
    int32_t t = localtime_05(time);
    if (t > shake_after)
        d->alpha = static_cast<uint8_t>(255 - (t - shake_after) / 2);
    d->srcx = pan_05(t);
}

// Rises from the bottom edge of its destination.
static void params_05_copy_design1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = localtime_05(time);
    d->dsty = t < slide_ms ? static_cast<int32_t>(d->dst->height - 125 * ease_05(t)) : 175;
}

static void params_05_copy_design2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = localtime_05(time);
    d->dsty = t < slide_ms ? static_cast<int32_t>(45 * ease_05(t)) : 45;
}

static void params_05_copy_crossplatform(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = localtime_05(time);
    d->dstx = t < slide_ms ? static_cast<int32_t>(400 - 215 * ease_05(t)) : 185;
}

static void params_05_copy_demo(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = localtime_05(time);
    d->dstx = t < slide_ms ? static_cast<int32_t>(400 - 60 * ease_05(t)) : 340;
}

// Draws nothing (alpha 0) until 7 s, then adds faintly at a random height held between draws.
static void params_05_copy_factoryoverlay(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = localtime_05(time);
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
    int32_t t = localtime_05(time);
    d->size = t > shake_after ? rand() % ((t - shake_after) / 4 + 1) + 1 : 1;
}

// White flash whose alpha byte falls by one every 24 ms, then colour 0.
static void params_05_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t q = localtime_05(time) / 24;
    d->color = q <= 255 ? static_cast<uint32_t>(255 - q) << 24 | flash_white : 0;
}

// A render-buffer-sized window of the wider photo at the top left.
static void add_photo_05(effect_func params, uint8_t alpha, uint8_t mode)
{
    buffer *render = renderbuffer();
    copy_data *d = scene_add<copy_data>(copy_new, params);
    d->src = pictures[PIC_FACTORY1_JPG];
    d->dst = render;
    d->srcwidth = d->dstwidth = render->width;
    d->srcheight = d->dstheight = render->height;
    d->alpha = alpha;
    d->mode = mode;
}

void part_05()
{
    scene_begin();

    add_data *flash = scene_add<add_data>(add_new, params_05_add);
    flash->dst = &screenbuffer;
    flash->color = 0xffffffff;
    flash->x = 0;
    flash->y = 0;
    flash->width = screenbuffer.width;
    flash->height = screenbuffer.height;

    blur_data *blur = scene_add<blur_data>(verticalblur_new, params_05_verticalblur);
    blur->src = renderbuffer();
    blur->dst = &screenbuffer;
    blur->size = 1;

    add_photo_05(params_05_copy_factoryoverlay, 0, 1);
    scene_add_picture(PIC_DEMO_PNG, params_05_copy_demo, renderbuffer(), 285, 183)->alpha = 160;
    scene_add_picture(PIC_CROSSPLATFORM_PNG, params_05_copy_crossplatform, renderbuffer(), 205, 145)->alpha = 128;
    scene_add_picture(PIC_DESIGN2_PNG, params_05_copy_design2, renderbuffer(), 0, 78)->alpha = 32;
    scene_add_picture(PIC_DESIGN1_PNG, params_05_copy_design1, renderbuffer(), 0, 28)->alpha = 32;
    add_photo_05(params_05_copy_factory, 255, 2);
}
