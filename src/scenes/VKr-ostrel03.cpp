// VKr-ostrel03: the shipyard scene. A panning photo fades in under vertical stripes whose two
// light lines move in from the edges; three title pictures flicker ever faster, then stay;
// after 6 s everything fades down and a random horizontal blur smears the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t fade_down_after = 6000; // ms of local time; the fade falls and the blur grows
constexpr int32_t flicker_until = 4000;   // ms; the title pictures stay on after this
constexpr uint8_t mask_dim = 192;         // stripes mask byte that dims a column to 193/256
constexpr uint8_t mask_full = 255;        // stripes mask byte that leaves a column untouched
constexpr int32_t lines_from = 1000;      // the light lines move in from here
constexpr int32_t lines_ms = 3000;        // for this long

// The fade shared by the photo and the pictures: up to 187 at 6 s, then down to 63 at 8 s.
static int32_t fade_03(int32_t t)
{
    return t <= fade_down_after ? t / 32 : 187 - (t - fade_down_after) / 16;
}

// The photo pans by a cosine of time in radians and holds its right end after half a turn.
static void params_03_copy_shipyard(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_03_start);
    d->alpha = static_cast<uint8_t>(fade_03(t));
    double a = t / 2816.0;
    d->srcx = a <= scene_pi ? static_cast<int32_t>(cos(a) * 69 + 70) : 139;
}

// Between 1 s and 4 s: a full-brightness line flanked by dimmed columns moves in from each edge,
// everything outside the lines dimmed. Byte i0 + 3 is not rewritten: the edges only move
// inward, so it still holds 255 from the middle run of an earlier frame or from the start.
static void params_03_stripes(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t t = scene_time(time, part_03_start);
    if (t < lines_from || t >= lines_from + lines_ms)
        return;
    double a = (t - lines_from) * scene_pi * 0.5 / lines_ms;
    int32_t i0 = static_cast<int32_t>(sin(a) * 155);
    int32_t e = static_cast<int32_t>(d->width - sin(a) * 40);
    uint8_t *mask = d->mask;
    for (int32_t i = 0; i < i0; i++)
        mask[i] = mask_dim;
    mask[i0] = mask_full;
    mask[i0 + 1] = mask_dim;
    mask[i0 + 2] = mask_dim;
    for (int32_t i = i0 + 4; i <= e - 4; i++)
        mask[i] = mask_full;
    for (int32_t i = e; i < d->width; i++)
        mask[i] = mask_dim;
    mask[e - 1] = mask_full;
    mask[e - 2] = mask_dim;
    mask[e - 3] = mask_dim;
}

// Chirp flicker: off while sin((t/600)^2) is not positive, until 4 s; faded like the photo.
static void params_03_copy_title(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_03_start);
    if (t <= fade_down_after) {
        double w = sin(pow(t / 600.0, 2));
        d->alpha = static_cast<uint8_t>(t <= flicker_until && !(w > 0) ? 0 : fade_03(t));
    } else {
        d->alpha = static_cast<uint8_t>(fade_03(t));
    }
}

static void params_03_copy_zu(void *data, int32_t time)
{
    params_03_copy_title(data, time);
}

static void params_03_copy_velkor(void *data, int32_t time)
{
    params_03_copy_title(data, time);
}

static void params_03_copy_present(void *data, int32_t time)
{
    params_03_copy_title(data, time);
}

static void params_03_copy_symbol(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    d->alpha = static_cast<uint8_t>(fade_03(scene_time(time, part_03_start)));
}

// Growing random blur after 6 s: one draw per frame, size up to 32 at the scene's end.
static void params_03_horizontalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_03_start);
    d->size = t > fade_down_after ? rand() % ((t - fade_down_after) / 64 + 1) + 1 : 1;
}

void part_03()
{
    scene_begin();
    buffer *render = renderbuffer();

    scene_add_blur(horizontalblur_new, params_03_horizontalblur, render, &screenbuffer, 1);

    scene_add_picture(PIC_SYMBOL_PNG, params_03_copy_symbol, render, 8, 237);
    scene_add_picture(PIC_PRESENT_PNG, params_03_copy_present, render, 265, 103);
    scene_add_picture(PIC_VELKOR_PNG, params_03_copy_velkor, render, 205, 78);
    scene_add_picture(PIC_ZU_PNG, params_03_copy_zu, render, 180, 84);

    scene_add_stripes(verticalstripes_new, params_03_stripes, render, render->width,
                      render->height);

    // A window of the wider photo; replace mode, so alpha darkens it.
    scene_add_window(pictures[PIC_SHIPYARD1_JPG], params_03_copy_shipyard, render, 0,
                     copy_mode_replace);
}
