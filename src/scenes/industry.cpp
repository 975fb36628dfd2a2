// industry: builds and animates the chain shared by the industry photo scenes. A smeared
// photo on the render buffer is blurred to the screen and sharpens over four seconds; words,
// drifting strips, thumbnails, a smeared band and a flash are drawn over it.

#include "scenes/industry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"

constexpr int32_t background_cut_ms = 2000;  // the photo window jumps to its right edge
constexpr int32_t blur_span_ms = 4000;       // the blur shrinks to 1 over this time
constexpr int32_t blur_fixed_ms = 128;       // ms per step of the blur's fixed part
constexpr int32_t blur_random_ms = 64;       // ms per step of the blur's random span
constexpr int32_t narrow_overlay_width = 100; // columns of a narrow overlay
constexpr int32_t overlay_drift_ms = 128;    // ms per row of the overlays' drift
constexpr int32_t overlay2_fade_ms = 32;     // ms per alpha step of overlay 2
constexpr int32_t word_row = 104;            // dsty the words are built with
constexpr int32_t word1_end_ms = 2250;       // word 1 has faded out and stopped
constexpr int32_t word2_start_ms = 500;      // word 2 starts moving and fading in
constexpr int32_t word2_end_ms = 2750;       // word 2 has settled, fully opaque
constexpr int32_t word_fade_ms = 2250;       // length of both words' fades
constexpr int32_t band_start_ms = 1750;      // the smeared band starts to slide out
constexpr int32_t band_end_ms = 2000;        // the band is gone
constexpr double band_slide_ms = 52.0;       // divisor of the band's power arrival
constexpr int32_t band_row_down = 185;       // first row of the band below
constexpr int32_t band_row_up = 115;         // the row repeated above it, in the up form
constexpr int32_t thumbnails = 3;
constexpr int32_t words = 2;
constexpr int32_t overlays = 2;


// m of the words' power arrival: u ms before they settle.
static int32_t word_offset(int32_t u, const industry_scene &scene)
{
    return static_cast<int32_t>(pow(u / scene.word_q, 3));
}

void industry_background(void *data, int32_t time, const industry_scene &scene)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    d->srcx = t < background_cut_ms ? 0 : d->src->width - d->dst->width;
}

void industry_blur(void *data, int32_t time, const industry_scene &scene)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, scene.start);
    if (t >= blur_span_ms) {
        d->size = 1;
        return;
    }
    int32_t r = rand();
    int32_t u = blur_span_ms - t;
    d->size = u / blur_fixed_ms + r % (u / blur_random_ms + 1) + 1;
}

void industry_overlay1(void *data, int32_t time, const industry_scene &scene)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    d->dsty = scene.overlay_base[0] + t / overlay_drift_ms;
    d->alpha = static_cast<uint8_t>(t / scene.overlay1_fade_ms);
}

void industry_overlay2(void *data, int32_t time, const industry_scene &scene)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    d->dsty = scene.overlay_base[1] - t / overlay_drift_ms;
    d->alpha = static_cast<uint8_t>(t / overlay2_fade_ms);
}

void industry_word1(void *data, int32_t time, const industry_scene &scene)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    if (t >= word1_end_ms) {
        d->alpha = 0;
        return;
    }
    int32_t u = word1_end_ms - t;
    d->alpha = static_cast<uint8_t>((255 * u) / word_fade_ms);
    int32_t m = word_offset(u, scene);
    d->dsty = scene.word_rising ? scene.word_settle[0] + m : scene.word_settle[0] - m;
}

void industry_word2(void *data, int32_t time, const industry_scene &scene)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    if (t < word2_start_ms)
        return;
    if (t >= word2_end_ms) {
        d->alpha = 255;
        return;
    }
    d->alpha = static_cast<uint8_t>((255 * t - 255 * word2_start_ms) / word_fade_ms);
    int32_t m = word_offset(word2_end_ms - t, scene);
    d->dsty = scene.word_rising ? scene.word_settle[1] + m : scene.word_settle[1] - m;
}

void industry_thumbnail(void *data, int32_t time, const industry_scene &scene, int32_t index)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, scene.start);
    d->alpha = t >= scene.thumbnail_threshold[index] ? 255 : 0;
}

void industry_stretch(void *data, int32_t time, const industry_scene &scene)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = scene_time(time, scene.start);
    if (t >= band_end_ms) {
        d->position = 0;
        d->length = 0;
        return;
    }
    int32_t v = 0;
    if (t >= band_start_ms)
        v = static_cast<int32_t>(pow((t - band_start_ms) / band_slide_ms, 3));
    if (scene.stretch_down) {
        d->position = band_row_down + v;
        d->length = d->dst->height - d->position;
    } else {
        d->position = band_row_up - v;
        d->length = -d->position;
    }
}

void industry_flash(void *data, int32_t time, const industry_scene &scene)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, scene.start);
    int32_t step = t / scene.flash_step_ms;
    d->color = step <= scene.flash_alpha
                   ? static_cast<uint32_t>(scene.flash_alpha - step) << 24 | scene_white_rgb
                   : 0;
}

void industry_part(const industry_scene &scene, const industry_functions &functions)
{
    scene_begin();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();

    scene_add_flash(functions.flash);
    scene_add_stretch(verticalstretch_new, functions.stretch, screen);

    const effect_func thumbnail_functions[thumbnails] = {functions.thumbnail1,
                                                         functions.thumbnail2,
                                                         functions.thumbnail3};
    for (int32_t i = thumbnails - 1; i >= 0; i--)
        scene_add_picture(scene.thumbnail[i], thumbnail_functions[i], screen,
                          scene.thumbnail_dstx[i], scene.thumbnail_dsty, 255);

    const effect_func word_functions[words] = {functions.word1, functions.word2};
    for (int32_t i = words - 1; i >= 0; i--) {
        int32_t dstx = scene.word_right ? screen->width - pictures[scene.word]->width : 0;
        scene_add_picture(scene.word, word_functions[i], screen, dstx, word_row);
    }

    const effect_func overlay_functions[overlays] = {functions.overlay1, functions.overlay2};
    for (int32_t i = overlays - 1; i >= 0; i--) {
        copy_data *d = scene_add_picture(scene.overlay[i], overlay_functions[i], screen,
                                         scene.overlay_dstx[i], scene.overlay_stored_dsty[i]);
        if (scene.overlay_narrow)
            d->srcwidth = d->dstwidth = narrow_overlay_width;
    }

    scene_add_blur(horizontalblur_new, functions.blur, render, screen, 1);
    scene_add_window(pictures[scene.background], functions.background, render, 255,
                     copy_mode_replace);
}
