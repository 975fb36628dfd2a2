// VKr-ostrel27: the eye, 104000-112000 ms. "eye.jpg" zooms into its centre on the render
// buffer under opening sine bands and is blended over a fading montage of earlier photos;
// words appear and wander at random; black lines close in from the top and bottom at the end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t scene_ms = 8000;         // length of the scene
constexpr int32_t picture_ms = 125;        // montage and design pictures change this often
constexpr int32_t close_start_ms = 6500;   // the black lines start closing in
constexpr int32_t close_ms = 1500;         // and cover the screen after this
constexpr int32_t flash_end_ms = 2048;

// The montage behind the eye, one picture every 125 ms.
static const int32_t montage[] = {
    PIC_FACTORY1_JPG,    PIC_TRAFFIC1_JPG,     PIC_TRAIN_JPG,     PIC_TRAFFIC9_JPG,
    PIC_CRANE2_JPG,      PIC_FACTORY2_JPG,     PIC_FUEL1_JPG,     PIC_PHONE_JPG,
    PIC_CRANE1_JPG,      PIC_FACTORY3_JPG,     PIC_SHIPYARD1_JPG, PIC_LAPTOP9_JPG,
    PIC_MOTHERBOARD_JPG, PIC_POWERSTATION_JPG, PIC_FACTORY4_JPG,  PIC_TRAFFIC10_JPG,
};
constexpr int32_t montage_count = sizeof montage / sizeof montage[0];
constexpr int32_t design_count = 4;        // "design5.jpg" ... "design8.jpg"

// A band mask value: 255 * sin(x)^5, through a 16-bit integer, low 8 bits kept.
static uint8_t band(double x)
{
    return static_cast<uint8_t>(static_cast<int16_t>(pow(sin(x), 5) * 255));
}

// Random walk of a visible word: one step of -2 ... 2 in x, then in y.
static void wander(copy_data *d, int32_t t, int32_t t0, uint8_t alpha)
{
    if (t > t0) {
        d->alpha = alpha;
        d->dstx = d->dstx + rand() % 5 - 2;
        d->dsty = d->dsty + rand() % 5 - 2;
    } else {
        d->alpha = 0;
    }
}

// Centred zoom: the source window shrinks from the whole picture to nothing.
static void params_27_zoom(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    double f = (scene_ms - t) / static_cast<double>(scene_ms);
    int32_t ws = d->src->width;
    int32_t hs = d->src->height;
    d->srcwidth = static_cast<int32_t>(ws * f);
    d->srcheight = static_cast<int32_t>(f * hs);
    d->srcx = (ws - d->srcwidth) / 2;
    d->srcy = (hs - d->srcheight) / 2;
}

// The bands' sine profile is squeezed and shifted towards 255 on every row as t grows.
static void params_27_stripes(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    double q = (scene_ms - t) / static_cast<double>(scene_ms);
    double phi = t * (scene_pi / 2) / scene_ms;
    int32_t h = d->height;
    for (int32_t i = 0; i < h; i++)
        d->mask[i] = band(i * scene_pi / h * q + phi);
}

static void params_27_bg(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    d->src = pictures[montage[(t / picture_ms) % montage_count]];
    d->alpha = static_cast<uint8_t>(~((255 * t) / scene_ms));
}

static void params_27_copy(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    d->alpha = static_cast<uint8_t>(160 + (95 * t) / scene_ms);
}

static void params_27_copy_design(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    d->src = pictures[PIC_DESIGN5_JPG + (t / picture_ms) % design_count];
}

static void params_27_copy_what(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 5249, 255);
}

static void params_27_copy_about(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 5499, 191);
}

static void params_27_copy_the(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 5749, 223);
}

static void params_27_copy_problems2(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 5936, 239);
}

static void params_27_copy_ofthe(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 6499, 191);
}

static void params_27_copy_mind(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), scene_time(time, part_27_start), 6874, 255);
}

// Even rows from the top and odd rows from the bottom turn black; they stay black.
static void params_27_stripes2(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    if (t < close_start_ms)
        return;
    int32_t h = d->height;
    int32_t n = ((t - close_start_ms) * h) / close_ms;
    for (int32_t i = 0; i < n; i += 2) {
        d->mask[i] = 0;
        d->mask[h - 1 - i] = 0;
    }
}

static void params_27_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_27_start);
    d->color = t < flash_end_ms ? static_cast<uint32_t>(255 - t / 8) << 24 | scene_white_rgb : 0;
}

void part_27()
{
    scene_begin();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();

    scene_add_flash(params_27_add);
    scene_add_stripes(horizontalstripes_new, params_27_stripes2, screen, screen->width,
                      screen->height);

    scene_add_picture(PIC_MIND_PNG, params_27_copy_mind, screen, 225, 213, 255);
    scene_add_picture(PIC_OFTHE_PNG, params_27_copy_ofthe, screen, 172, 205, 255);
    scene_add_picture(PIC_PROBLEMS2_PNG, params_27_copy_problems2, screen, 166, 159, 255);
    scene_add_picture(PIC_THE_PNG, params_27_copy_the, screen, 127, 170, 255);
    scene_add_picture(PIC_ABOUT_PNG, params_27_copy_about, screen, 177, 132, 255);
    scene_add_picture(PIC_WHAT_PNG, params_27_copy_what, screen, 109, 131, 255);

    copy_data *design = scene_add_picture(PIC_DESIGN5_JPG, params_27_copy_design, screen, 0, 0, 31);
    design->mode = copy_mode_add;
    scene_add_scaled(render, params_27_copy, screen, 0, copy_mode_blend);
    scene_add_window(pictures[PIC_TRAFFIC1_JPG], params_27_bg, screen, 255, copy_mode_replace);

    stripes_data *bands = scene_add_stripes(horizontalstripes_new, params_27_stripes, render,
                                            render->width, render->height);
    for (int32_t i = 0; bands->mask && i < bands->height; i++)
        bands->mask[i] = band(i * scene_pi / bands->height);

    scene_add_scaled(pictures[PIC_EYE_JPG], params_27_zoom, render, 255, copy_mode_replace);
}
