// VKr-ostrel27: the eye, 104000-112000 ms. "eye.jpg" zooms into its centre on the render
// buffer under opening sine bands and is blended over a fading montage of earlier photos;
// words appear and wander at random; black lines close in from the top and bottom at the end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/scene.h"
#include "scenes/scenes.h"

constexpr int32_t scene_start = 104000;    // ms
constexpr int32_t scene_ms = 8000;         // length of the scene
constexpr double half_pi = 1.5707963267948966;
constexpr int32_t picture_ms = 125;        // montage and design pictures change this often
constexpr int32_t close_start_ms = 6500;   // the black lines start closing in
constexpr int32_t close_ms = 1500;         // and cover the screen after this
constexpr int32_t flash_end_ms = 2048;
constexpr uint32_t flash_white = 0x00ffffff;

// The montage behind the eye, one picture every 125 ms.
static const int32_t montage[] = {
    PIC_FACTORY1_JPG,    PIC_TRAFFIC1_JPG,     PIC_TRAIN_JPG,     PIC_TRAFFIC9_JPG,
    PIC_CRANE2_JPG,      PIC_FACTORY2_JPG,     PIC_FUEL1_JPG,     PIC_PHONE_JPG,
    PIC_CRANE1_JPG,      PIC_FACTORY3_JPG,     PIC_SHIPYARD1_JPG, PIC_LAPTOP9_JPG,
    PIC_MOTHERBOARD_JPG, PIC_POWERSTATION_JPG, PIC_FACTORY4_JPG,  PIC_TRAFFIC10_JPG,
};
constexpr int32_t montage_count = sizeof montage / sizeof montage[0];
constexpr int32_t design_count = 4;        // "design5.jpg" ... "design8.jpg"

static int32_t local_time(int32_t time)
{
    return std::max(time - scene_start, 0);
}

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
    int32_t t = local_time(time);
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
    int32_t t = local_time(time);
    double q = (scene_ms - t) / static_cast<double>(scene_ms);
    double phi = t * half_pi / scene_ms;
    int32_t h = d->height;
    for (int32_t i = 0; i < h; i++)
        d->mask[i] = band(i * scene_pi / h * q + phi);
}

static void params_27_bg(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = local_time(time);
    d->src = pictures[montage[(t / picture_ms) % montage_count]];
    d->alpha = static_cast<uint8_t>(~((255 * t) / scene_ms));
}

static void params_27_copy(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = local_time(time);
    d->alpha = static_cast<uint8_t>(160 + (95 * t) / scene_ms);
}

static void params_27_copy_design(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = local_time(time);
    d->src = pictures[PIC_DESIGN5_JPG + (t / picture_ms) % design_count];
}

static void params_27_copy_what(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 5249, 255);
}

static void params_27_copy_about(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 5499, 191);
}

static void params_27_copy_the(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 5749, 223);
}

static void params_27_copy_problems2(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 5936, 239);
}

static void params_27_copy_ofthe(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 6499, 191);
}

static void params_27_copy_mind(void *data, int32_t time)
{
    wander(static_cast<copy_data *>(data), local_time(time), 6874, 255);
}

// Even rows from the top and odd rows from the bottom turn black; they stay black.
static void params_27_stripes2(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = local_time(time);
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
    int32_t t = local_time(time);
    d->color = t < flash_end_ms ? static_cast<uint32_t>(255 - t / 8) << 24 | flash_white : 0;
}

// A word copied whole onto the screen, at the head of the list.
static void add_word(effect_func params, int32_t picture, int32_t dstx, int32_t dsty)
{
    scene_add_picture(picture, params, &screenbuffer, dstx, dsty)->alpha = 255;
}

void part_27()
{
    scene_begin();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();

    add_data *flash = scene_add<add_data>(add_new, params_27_add);
    flash->dst = screen;
    flash->color = 0xffffffff;
    flash->x = 0;
    flash->y = 0;
    flash->width = screen->width;
    flash->height = screen->height;

    stripes_data *lines = scene_add<stripes_data>(horizontalstripes_new, params_27_stripes2);
    lines->dst = screen;
    lines->x = 0;
    lines->y = 0;
    lines->width = screen->width;
    lines->height = screen->height;
    lines->mask = scene_mask(lines->height);
    if (lines->mask)
        std::fill(lines->mask, lines->mask + lines->height, 255);

    add_word(params_27_copy_mind, PIC_MIND_PNG, 225, 213);
    add_word(params_27_copy_ofthe, PIC_OFTHE_PNG, 172, 205);
    add_word(params_27_copy_problems2, PIC_PROBLEMS2_PNG, 166, 159);
    add_word(params_27_copy_the, PIC_THE_PNG, 127, 170);
    add_word(params_27_copy_about, PIC_ABOUT_PNG, 177, 132);
    add_word(params_27_copy_what, PIC_WHAT_PNG, 109, 131);

    copy_data *design = scene_add_picture(PIC_DESIGN5_JPG, params_27_copy_design, screen, 0, 0);
    design->alpha = 31;
    design->mode = 1;

    copy_data *eye = scene_add<copy_data>(copy_new, params_27_copy);
    eye->src = render;
    eye->dst = screen;
    eye->dstx = 0;
    eye->dsty = 0;
    eye->srcwidth = render->width;
    eye->srcheight = render->height;
    eye->dstwidth = screen->width;
    eye->dstheight = screen->height;
    eye->alpha = 0;
    eye->mode = 0;

    copy_data *montage_copy = scene_add<copy_data>(copy_new, params_27_bg);
    montage_copy->src = pictures[PIC_TRAFFIC1_JPG];
    montage_copy->dst = screen;
    montage_copy->dstx = 0;
    montage_copy->dsty = 0;
    montage_copy->srcwidth = montage_copy->dstwidth = screen->width;
    montage_copy->srcheight = montage_copy->dstheight = screen->height;
    montage_copy->alpha = 255;
    montage_copy->mode = 2;

    stripes_data *bands = scene_add<stripes_data>(horizontalstripes_new, params_27_stripes);
    bands->dst = render;
    bands->x = 0;
    bands->y = 0;
    bands->width = render->width;
    bands->height = render->height;
    bands->mask = scene_mask(bands->height);
    for (int32_t i = 0; bands->mask && i < bands->height; i++)
        bands->mask[i] = band(i * scene_pi / bands->height);

    copy_data *zoom = scene_add<copy_data>(copy_new, params_27_zoom);
    zoom->src = pictures[PIC_EYE_JPG];
    zoom->dst = render;
    zoom->dstx = 0;
    zoom->dsty = 0;
    zoom->srcwidth = zoom->src->width;
    zoom->srcheight = zoom->src->height;
    zoom->dstwidth = render->width;
    zoom->dstheight = render->height;
    zoom->alpha = 255;
    zoom->mode = 2;
}
