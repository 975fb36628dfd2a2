// VKr-ostrel19: "phone.jpg" with flickering grey side bars, 72000-80000 ms. From 1 s a blurred
// "globalcoverage.png" fades in and slides up through the render buffer while the edge
// columns are dimmed; "phonebox.png" flickers from 3 s; the last seconds smear and whiten.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t scene_ms = 8000;         // length of the scene
constexpr int32_t blur_end_ms = 4000;      // the random blur has shrunk to 1
constexpr int32_t blur_step_ms = 16;       // ms per step of the blur's random span
constexpr int32_t smear_start_ms = 6000;   // the render buffer starts smearing upward
constexpr int32_t smear_ms = 2000;         // the smear reaches the bottom row after this
constexpr int32_t rise_start_ms = 1000;    // globalcoverage fades in and slides up
constexpr int32_t rise_ms = 1000;
constexpr int32_t box_start_ms = 3000;     // phonebox starts to flicker
constexpr double box_chirp_ms = 400.0;     // divisor of the flicker's chirp
constexpr uint8_t box_alpha = 128;         // phonebox while flickering on
constexpr uint8_t box_final_alpha = 192;   // phonebox from the scene's end on
constexpr int32_t bars_end_ms = 1000;      // the side bars flicker until here
constexpr int32_t bars_period_ms = 500;    // each bar shows for 400 of every 500 ms
constexpr int32_t bars_on_ms = 399;
constexpr double bar_width = 110.0;        // bar width at sin = 1, pixels
constexpr int32_t bar_swing_ms = 4000;     // the bars and the edge runs follow half a sine over this
constexpr uint8_t edge_dim = 192;          // mask byte of the dimmed edge columns
constexpr uint32_t bar_grey = 0xffcccccc;  // the side bars' colour
constexpr int32_t whiten_start_ms = 7000;  // the screen fades to white from here

// Width of the side bars at t: at most 71 in the frames that show them.
static int32_t bar(int32_t t)
{
    return static_cast<int32_t>(sin(t * scene_pi / bar_swing_ms) * bar_width);
}

// Random blur of globalcoverage, shrinking until 4 s.
static void params_19_verticalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t <= blur_end_ms)
        d->size = rand() % ((blur_end_ms - t) / blur_step_ms + 1) + 1;
    else
        d->size = 1;
}

// From 6 s rows 0 ... p - 1 repeat row p, p sliding from the top to the bottom.
static void params_19_verticalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < smear_start_ms) {
        d->position = 0;
        d->length = 0;
    } else if (t < smear_start_ms + smear_ms) {
        int32_t p = ((t - smear_start_ms) * d->dst->height) / smear_ms;
        d->position = p;
        d->length = -p;
    }
}

static void params_19_copy(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < rise_start_ms) {
        d->alpha = 0;
    } else if (t < rise_start_ms + rise_ms) {
        d->alpha = static_cast<uint8_t>((255 * t - 255 * rise_start_ms) / rise_ms);
        double s = sin((t - rise_start_ms) * scene_pi * 0.5 / rise_ms);
        d->dsty = static_cast<int32_t>((1 - s) * d->dst->height);
    } else {
        d->alpha = 255;
        d->dsty = 0;
    }
}

// Chirp flicker: visible at half strength while sin(((t - 3000) / 400)^2) >= 0.
static void params_19_copy_box(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < box_start_ms) {
        d->alpha = 0;
    } else if (t < scene_ms) {
        double w = sin(pow((t - box_start_ms) / box_chirp_ms, 2));
        d->alpha = w < 0 ? 0 : box_alpha;
    } else {
        d->alpha = box_final_alpha;
    }
}

// Dims columns near both edges while globalcoverage rises. The byte just past each run is
// left alone, the next set to 255 and the two after it dimmed.
static void params_19_stripes(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < rise_start_ms || t >= rise_start_ms + rise_ms)
        return;
    double a = t * scene_pi / bar_swing_ms;
    int32_t w = d->width;
    int32_t n = 0;
    while (sin(a) * bar_width > n) {
        d->mask[n] = edge_dim;
        d->mask[w - 1 - n] = edge_dim;
        n++;
    }
    d->mask[n + 1] = 255;
    d->mask[n + 2] = edge_dim;
    d->mask[n + 3] = edge_dim;
    d->mask[w - n - 2] = 255;
    d->mask[w - n - 3] = edge_dim;
    d->mask[w - n - 4] = edge_dim;
}

// Left bar while flickering; hidden after; in the last second a white add over the screen.
static void params_19_add_left(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < bars_end_ms && t % bars_period_ms <= bars_on_ms) {
        d->width = bar(t);
        d->height = d->dst->height;
    } else if (t < whiten_start_ms) {
        d->height = 0;
    } else if (t < scene_ms) {
        d->width = d->dst->width;
        d->height = d->dst->height;
        int32_t alpha = (255 * t - 255 * whiten_start_ms) / (scene_ms - whiten_start_ms);
        d->color = static_cast<uint32_t>(alpha) << 24 | scene_white_rgb;
    }
}

static void params_19_add_right(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_19_start);
    if (t < bars_end_ms && t % bars_period_ms <= bars_on_ms) {
        int32_t w = bar(t);
        d->width = w;
        d->x = d->dst->width - w;
        d->height = d->dst->height;
    } else {
        d->height = 0;
    }
}

void part_19()
{
    scene_begin();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();

    // Grey bars at the left edge until their parameter functions place them.
    scene_add_rectangle(params_19_add_right, screen, bar_grey, 0, 0, 100, screen->height);
    scene_add_rectangle(params_19_add_left, screen, bar_grey, 0, 0, 100, screen->height);

    scene_add_stripes(verticalstripes_new, params_19_stripes, screen, render->width,
                      render->height);
    scene_add_picture(PIC_PHONEBOX_PNG, params_19_copy_box, screen, 133, 5, 255);
    scene_add_scaled(render, params_19_copy, screen, 0, copy_mode_blend);
    scene_add_stretch(verticalstretch_new, params_19_verticalstretch, render);
    scene_add_blur(verticalblur_new, params_19_verticalblur, pictures[PIC_GLOBALCOVERAGE_PNG],
                   render, 1);
    scene_add_scaled(pictures[PIC_PHONE_JPG], nullptr, screen, 255, copy_mode_replace);
}
