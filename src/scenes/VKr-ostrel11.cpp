// VKr-ostrel11: the train scene, drawn straight onto the screen. The train picture slides in,
// jumps back and moves on to the left while the screen is smeared on one side, then the other;
// words appear in turn, black bands close the picture and a white flash opens every 2 s.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t scene_end_11 = 8000;    // ms of local time; the moving parts stop writing here
constexpr int32_t segment_ms = 2000;      // flash period
constexpr int32_t flash_ms = 512;         // the flash fades by one alpha step every 2 ms
constexpr int32_t band_rows = 100;        // height of one black band
constexpr int32_t right_from = 4000;      // the right smear starts; the first words end
constexpr int32_t left_from = 6000;       // the left smear starts; the last words fade in

static void params_11_copy_train(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_11_start);
    if (t < 2000)
        d->dstx = 400 - t / 8;
    else if (t < right_from)
        d->dstx = 150;
    else if (t < left_from)
        d->dstx = 300 - (t - 2000) / 8;
    else if (t < scene_end_11)
        d->dstx = 0;
}

// Smears right of a column swinging in from the right edge from 4 s, left of one from 6 s.
static void params_11_horizontalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = scene_time(time, part_11_start);
    if (t < right_from) {
        d->position = 0;
        d->length = 0;
    } else if (t < left_from) {
        double h = sin((t - right_from) * scene_pi * 0.25 / segment_ms);
        int32_t p = static_cast<int32_t>(300 - h * 150);
        d->position = p;
        d->length = d->dst->width - p;
    } else if (t < scene_end_11) {
        double h = cos((t - left_from) * scene_pi / 3 / segment_ms);
        int32_t p = static_cast<int32_t>(h * 53 + 100);
        d->position = p;
        d->length = -p;
    }
}

// Linear fade over the first two seconds, gone from 2 s.
static uint8_t fade_in_11(int32_t t, int32_t step_ms)
{
    return static_cast<uint8_t>(t < segment_ms ? std::min(t / step_ms, 255) : 0);
}

static uint8_t shown_11(int32_t t, int32_t from)
{
    return t >= from && t < right_from ? 255 : 0;
}

// Fades in from 6 s.
static uint8_t fade_late_11(int32_t t)
{
    return static_cast<uint8_t>(t >= left_from ? std::min((t - left_from) / 8, 255) : 0);
}

static void params_11_copy_bullshitwhite(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = fade_in_11(scene_time(time, part_11_start), 8);
}

static void params_11_copy_straightelectric(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = fade_in_11(scene_time(time, part_11_start), 16);
}

static void params_11_copy_locomotives(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = fade_in_11(scene_time(time, part_11_start), 8);
}

static void params_11_copy_take(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_11(scene_time(time, part_11_start), 3250);
}

static void params_11_copy_you(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_11(scene_time(time, part_11_start), 3500);
}

static void params_11_copy_there(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_11(scene_time(time, part_11_start), 3750);
}

static void params_11_copy_but(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = fade_late_11(scene_time(time, part_11_start));
}

static void params_11_copy_where(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = fade_late_11(scene_time(time, part_11_start));
}

// The top band: off until 7250 ms, 100 rows until 7749, then 200 rows.
static void params_11_clear1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_11_start);
    if (t <= 7249) {
        d->mode = copy_mode_add; // with alpha 0 the band draws nothing
        return;
    }
    d->mode = copy_mode_replace;
    if (t <= 7749) {
        d->srcheight = d->dstheight = band_rows;
    } else if (t < scene_end_11) {
        d->srcheight = d->dstheight = 2 * band_rows;
    }
}

// The bottom band, from 7500 ms.
static void params_11_clear2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    d->mode = scene_time(time, part_11_start) >= 7500 ? copy_mode_replace : copy_mode_add;
}

// White flash at the start of every segment, alpha byte falling by one every 2 ms, then 0.
static void params_11_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t phase = scene_time(time, part_11_start) % segment_ms;
    d->color =
        phase < flash_ms ? static_cast<uint32_t>(255 - phase / 2) << 24 | scene_white_rgb : 0;
}

// A screen-wide band that clears its rows while in replace mode (alpha 0).
static void add_band_11(effect_func params, int32_t dsty)
{
    copy_data *d = scene_add<copy_data>(copy_new, params);
    d->src = &screenbuffer;
    d->dst = &screenbuffer;
    d->dstx = 0;
    d->dsty = dsty;
    d->srcwidth = d->dstwidth = screenbuffer.width;
    d->srcheight = d->dstheight = band_rows;
    d->alpha = 0;
    d->mode = copy_mode_replace;
}

void part_11()
{
    scene_begin();
    buffer *screen = &screenbuffer;

    scene_add_flash(params_11_add, scene_white_rgb);

    add_band_11(params_11_clear2, 200);
    add_band_11(params_11_clear1, 0);

    scene_add_picture(PIC_WHERE_PNG, params_11_copy_where, screen, 55, 206);
    scene_add_picture(PIC_BUT_PNG, params_11_copy_but, screen, 25, 207);
    scene_add_picture(PIC_THERE_PNG, params_11_copy_there, screen, 60, 215);
    scene_add_picture(PIC_YOU_PNG, params_11_copy_you, screen, 66, 190);
    scene_add_picture(PIC_TAKE_PNG, params_11_copy_take, screen, 66, 167);
    scene_add_picture(PIC_LOCOMOTIVES_PNG, params_11_copy_locomotives, screen, 248, 32);
    scene_add_picture(PIC_STRAIGHTELECTRIC_PNG, params_11_copy_straightelectric, screen, 92, 32);
    scene_add_picture(PIC_BULLSHITWHITE_PNG, params_11_copy_bullshitwhite, screen, 6, 250);

    scene_add_stretch(horizontalstretch_new, params_11_horizontalstretch, screen);
    scene_add_picture(PIC_TRAIN_PNG, params_11_copy_train, screen, 400, 65, 255);

    // The background photo, scaled to the screen when its size differs.
    scene_add_scaled(pictures[PIC_TRAIN_JPG], nullptr, screen, 255, copy_mode_replace);
}
