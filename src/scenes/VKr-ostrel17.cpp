// VKr-ostrel17: laptop slide show over "motherboard.jpg", 64000-72000 ms. Two added copies
// cross-fade through sixteen laptop photos; words drop or rise in and pulse; a strip of
// "binary.png" scrolls upward; dark bands close in from the edges; a flash opens each half.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t half_ms = 4000;           // the words and the flash repeat each half
constexpr int32_t fade_window_ms = 500;     // each cross-fade window
constexpr double fades_per_window = 7.0;    // photo steps inside one window
constexpr int32_t scroll_steps = 6;         // steps of the binary scroller
constexpr int32_t scroll_step_rows = 11;    // rows per scroller step
constexpr int32_t scroll_hidden_rows = 11;  // bottom rows of "binary.png" never shown
constexpr int32_t bands_end_ms = 2000;      // the dark bands stop growing
constexpr int32_t band_row_ms = 25;         // ms per row of band growth
constexpr uint8_t band_dim = 127;           // mask byte of the dark bands

// Makes a laptop copy show the n-th photo, n = 1 ... 16, whole: with the photos all of one
// size this changes only the source, and photos of different sizes are never read past their
// edges.
static void show_laptop(copy_data *d, int32_t n)
{
    d->src = pictures[PIC_LAPTOP1_JPG + n - 1];
    d->srcwidth = d->src->width;
    d->srcheight = d->src->height;
}

// Photo steps and fade of a cross-fade window starting at t0: k = 0 ... 6, a = 0 ... 255.
static void crossfade(int32_t t, int32_t t0, int32_t *k, int32_t *a)
{
    double x = (t - t0) * fades_per_window / fade_window_ms;
    *k = static_cast<int32_t>(x);
    *a = static_cast<int32_t>(fmod(x, 1.0) * 256);
}

// Sine pulse over a half scene: the second half passes a negative scale, so in both halves
// the alpha rises from 0 to |scale| and falls back.
static uint8_t pulse(int32_t t, double scale)
{
    return static_cast<uint8_t>(static_cast<int32_t>(sin(t * scene_pi / half_ms) * scale));
}

// Where each cross-fade window starts, and which way the photo number runs inside it.
constexpr int32_t fade_windows = 3;
constexpr int32_t fade_window_start[fade_windows] = {1500, 3500, 5500};
constexpr int32_t fade_window_direction[fade_windows] = {1, 1, -1};

// One laptop copy: photos[w] is held before window w and is where the window starts counting;
// the last entry is held after the last window. The copy fading out is opaque between the
// windows and its alpha falls inside them; the copy fading in is the complement.
static void laptop(copy_data *d, int32_t t, const int32_t (&photos)[fade_windows + 1],
                   bool fading_in)
{
    int32_t w = 0;
    while (w < fade_windows && t >= fade_window_start[w] + fade_window_ms)
        w++;
    if (w < fade_windows && t >= fade_window_start[w]) {
        int32_t k, a;
        crossfade(t, fade_window_start[w], &k, &a);
        show_laptop(d, photos[w] + fade_window_direction[w] * k);
        d->alpha = static_cast<uint8_t>(fading_in ? a : ~a);
        return;
    }
    show_laptop(d, photos[w]);
    d->alpha = fading_in ? 0 : 255;
}

static void params_17_copy_laptop1(void *data, int32_t time)
{
    static const int32_t photos[fade_windows + 1] = {1, 9, 16, 8};
    laptop(static_cast<copy_data *>(data), scene_time(time, part_17_start), photos, false);
}

static void params_17_copy_laptop2(void *data, int32_t time)
{
    static const int32_t photos[fade_windows + 1] = {2, 10, 15, 7};
    laptop(static_cast<copy_data *>(data), scene_time(time, part_17_start), photos, true);
}

static void params_17_copy_text1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t < half_ms) {
        scene_show_picture(d, PIC_MOBILE_PNG);
        d->dstx = 200;
        d->dsty = static_cast<int32_t>(pow((half_ms - t) / 1000.0, 3)) + 167;
        d->alpha = pulse(t, 224);
    } else {
        scene_show_picture(d, PIC_WHENEVER_PNG);
        d->dstx = 30;
        d->dsty = static_cast<int32_t>(pow((2 * half_ms - t) / 1200.0, 3)) + 127;
        d->alpha = pulse(t, -224);
    }
}

static void params_17_copy_text2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t < half_ms) {
        scene_show_picture(d, PIC_COMPUTING_PNG);
        d->dstx = 225;
        d->dsty = 195 - static_cast<int32_t>(pow((half_ms - t) / 800.0, 3));
        d->alpha = pulse(t, 192);
    } else {
        scene_show_picture(d, PIC_WHEREEVER_PNG);
        d->dstx = 5;
        d->dsty = 155 - static_cast<int32_t>(pow((2 * half_ms - t) / 800.0, 3));
        d->alpha = pulse(t, -192);
    }
}

static void params_17_copy_bullshit(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t < half_ms) {
        d->dstx = 25;
        d->dsty = static_cast<int32_t>(pow((half_ms - t) / 1600.0, 4)) + 175;
        d->alpha = pulse(t, 192);
    } else {
        d->dstx = 235;
        d->dsty = 175 - static_cast<int32_t>(pow((2 * half_ms - t) / 1800.0, 4));
        d->alpha = pulse(t, -192);
    }
}

// Upper part of the scroller: rows s ... h - 12 of "binary.png", h its height.
static void params_17_copy_binary1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t < half_ms) {
        d->dstx = 7;
        d->dsty = 228;
        d->alpha = static_cast<uint8_t>((t * 191) / half_ms);
    } else {
        d->dstx = 275;
        d->dsty = 7;
        d->alpha = 191;
    }
    int32_t s = scene_scroll_offset(t, scroll_steps, scroll_step_rows);
    int32_t hb = d->src->height;
    d->srcy = s;
    d->srcheight = hb - s - scroll_hidden_rows;
    d->dstheight = hb - s - scroll_hidden_rows;
}

// Wrapped part: rows 0 ... s - 1, four rows below where the upper part ends.
static void params_17_copy_binary2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t < half_ms) {
        d->dstx = 7;
        d->dsty = 232;
        d->alpha = static_cast<uint8_t>((t * 191) / half_ms);
    } else {
        d->dstx = 275;
        d->dsty = 11;
        d->alpha = 191;
    }
    int32_t s = scene_scroll_offset(t, scroll_steps, scroll_step_rows);
    int32_t hb = d->src->height;
    d->srcheight = s;
    d->dstheight = s;
    d->dsty = d->dsty + hb - s - scroll_hidden_rows;
}

// Dark bands grow one row every 25 ms from the top and bottom edges, then stay.
static void params_17_horizontalstripes(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = scene_time(time, part_17_start);
    if (t >= bands_end_ms)
        return;
    int32_t h = d->height;
    for (int32_t i = 0; i < t / band_row_ms; i++) {
        d->mask[i] = band_dim;
        d->mask[h - 1 - i] = band_dim;
    }
}

static void params_17_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t phase = scene_time(time, part_17_start) % half_ms;
    d->color = phase <= 255 ? static_cast<uint32_t>(255 - phase) << 24 | scene_white_rgb : 0;
}

void part_17()
{
    scene_begin();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();

    scene_add_flash(params_17_add);
    scene_add_stripes(horizontalstripes_new, params_17_horizontalstripes, screen, render->width,
                      render->height);

    scene_add_picture(PIC_BINARY_PNG, params_17_copy_binary2, screen, 7, 217, 127);
    scene_add_picture(PIC_BINARY_PNG, params_17_copy_binary1, screen, 7, 217, 127);
    scene_add_picture(PIC_BULLSHITWHITE_PNG, params_17_copy_bullshit, screen, 225, 195, 192);
    scene_add_picture(PIC_COMPUTING_PNG, params_17_copy_text2, screen, 225, 195, 192);
    scene_add_picture(PIC_MOBILE_PNG, params_17_copy_text1, screen, 200, 170, 224);

    // The laptop copies fill the screen; each frame's photo sets their source size.
    scene_add_scaled(pictures[PIC_LAPTOP1_JPG], params_17_copy_laptop2, screen, 0, copy_mode_add);
    scene_add_scaled(pictures[PIC_LAPTOP1_JPG], params_17_copy_laptop1, screen, 255,
                     copy_mode_add);
    scene_add_scaled(pictures[PIC_MOTHERBOARD_JPG], nullptr, screen, 255, copy_mode_replace);
}
