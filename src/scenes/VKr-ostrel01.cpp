// VKr-ostrel01: the opening scene. Four title pictures fade in and slide into a colour band
// whose edge lines close in, on a render buffer cleared every frame; from 7376 ms the pictures
// jump to a common random height and a random vertical blur smears the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t jitter_after = 7375;          // ms; pictures jump and the blur grows after this
constexpr int32_t fade_length = 4096;           // ms of the pictures' linear fades
constexpr uint32_t line_color = 0xfffcf8ec;     // the band's two light edge lines
constexpr uint32_t band_color = 0xff494335;     // the band between them
constexpr int32_t band_ease_ms = 3500;          // the lines close in over this time
constexpr int32_t assembly_slide_ms = 3000;     // the pictures' slides end at these times
constexpr int32_t y2k_slide_ms = 4000;
constexpr int32_t helsinki_slide_ms = 6000;
constexpr int32_t y2k_from = 500;               // "2002.png" holds its start until here
constexpr int32_t helsinki_from = 1000;         // "helsinki.png" holds its start until here

// Vertical offset drawn by the "assembly.png" copy this frame; the later copies reuse it. Back
// to 0 whenever the scene is entered.
static int32_t rand_01 = 0;

// Root-sine ease: 0 at t = 0, 1 at t = T.
static double ease_01(int32_t t, int32_t T)
{
    return sqrt(sin(t * scene_pi * 0.5 / T));
}

static void params_01_copy_assembly(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_01_start);
    d->alpha = static_cast<uint8_t>(t < fade_length ? t / 24 : 192);
    if (t > jitter_after) {
        int32_t r = rand() % 100;
        rand_01 = r;
        d->dsty = 130 + r;
    }
    d->dstx = t < assembly_slide_ms
                  ? static_cast<int32_t>(158 - 150 * ease_01(t, assembly_slide_ms))
                  : 8;
}

static void params_01_copy_colon(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_01_start);
    d->alpha = static_cast<uint8_t>(t < fade_length ? t / 48 : 96);
    if (t > jitter_after)
        d->dsty = 130 + rand_01;
}

static void params_01_copy_y2k(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = std::max(time, y2k_from);
    int32_t u = t - y2k_from;
    d->alpha = static_cast<uint8_t>(u < fade_length ? u / 32 : 128);
    if (t > jitter_after)
        d->dsty = 130 + rand_01;
    d->dstx = t < y2k_slide_ms ? static_cast<int32_t>(132 * ease_01(t, y2k_slide_ms) + 8) : 140;
}

static void params_01_copy_helsinki(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = std::max(time, helsinki_from);
    int32_t u = t - helsinki_from;
    d->alpha = static_cast<uint8_t>(u < fade_length ? u / 24 : 170);
    if (t > jitter_after)
        d->dsty = 150 + rand_01;
    d->dstx = t < helsinki_slide_ms
                  ? static_cast<int32_t>(250 * ease_01(t, helsinki_slide_ms) + 92)
                  : 342;
}

static void params_01_add_top(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_01_start);
    d->y = t < band_ease_ms ? static_cast<int32_t>(60 * ease_01(t, band_ease_ms) + 45) : 105;
}

static void params_01_add_bottom(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_01_start);
    d->y = t < band_ease_ms ? static_cast<int32_t>(240 - 60 * ease_01(t, band_ease_ms)) : 180;
}

// The band fills the rows strictly between the two lines; its height uses the stored y.
static void params_01_add_middle(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t t = scene_time(time, part_01_start);
    if (t < band_ease_ms) {
        double e = ease_01(t, band_ease_ms);
        d->y = static_cast<int32_t>(60 * e + 46);
        d->height = static_cast<int32_t>(240 - 60 * e - d->y);
    } else {
        d->y = 106;
        d->height = 74;
    }
}

// Reads the global time itself: the bound of the random size grows by one every 8 ms.
static void params_01_verticalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    d->size = time > jitter_after ? rand() % ((time - jitter_after) / 8 + 1) + 1 : 1;
}

void part_01()
{
    scene_begin();
    rand_01 = 0;
    buffer *render = renderbuffer();

    scene_add_blur(verticalblur_new, params_01_verticalblur, render, &screenbuffer, 1);

    scene_add_rectangle(params_01_add_middle, render, band_color, 0, 101, renderwidth, 84);
    scene_add_rectangle(params_01_add_bottom, render, line_color, 0, 185, renderwidth, 1);
    scene_add_rectangle(params_01_add_top, render, line_color, 0, 100, renderwidth, 1);

    scene_add_picture(PIC_HELSINKI_PNG, params_01_copy_helsinki, render, 320, 188);
    scene_add_picture(PIC_2002_PNG, params_01_copy_y2k, render, 165, 151);
    scene_add_picture(PIC_COLON_PNG, params_01_copy_colon, render, 135, 161);
    scene_add_picture(PIC_ASSEMBLY_PNG, params_01_copy_assembly, render, 10, 150);

    // Replace mode with alpha 0 clears the render buffer to 0 every frame.
    scene_add_scaled(render, nullptr, render, 0, copy_mode_replace);
}
