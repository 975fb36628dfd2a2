// VKr-ostrel09: the traffic scene, drawn straight onto the screen. A slide show of eight photos
// with a white flash every 2 s; from 2 s to 4 s the left part is smeared and one set of words
// shown, from 6 s to 8 s the right part is smeared and another set shown.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t segment_ms = 2000;      // length of one slide-show segment and flash period
constexpr int32_t scene_end_09 = 8000;    // ms of local time; nothing is written after this
constexpr int32_t burst_period = 250;     // ms; the slide show's bursts alternate at this rate
constexpr int32_t burst_on = 61;          // ms of each burst period showing the other photo
constexpr int32_t left_from = 2000;       // the left smear and the first words show from here
constexpr int32_t left_to = 3999;         // up to and including this ms
constexpr int32_t right_from = 6000;      // the right smear and the second words show from here
constexpr int32_t right_to = 7999;        // up to and including this ms

// The background photo at local time t < 8000: bursts in the first and third segments,
// one step every 250 ms in the last quarter of the second and fourth.
static int32_t trafficbg_picture_09(int32_t t)
{
    if (t < 2000)
        return t % burst_period <= burst_on ? PIC_TRAFFIC2_JPG : PIC_TRAFFIC1_JPG;
    if (t < 3250)
        return PIC_TRAFFIC1_JPG;
    if (t < 3500)
        return PIC_TRAFFIC2_JPG;
    if (t < 3750)
        return PIC_TRAFFIC3_JPG;
    if (t < 4000)
        return PIC_TRAFFIC4_JPG;
    if (t < 6000)
        return (t - 4000) % burst_period <= burst_on ? PIC_TRAFFIC6_JPG : PIC_TRAFFIC5_JPG;
    if (t < 7250)
        return PIC_TRAFFIC5_JPG;
    if (t < 7500)
        return PIC_TRAFFIC6_JPG;
    if (t < 7750)
        return PIC_TRAFFIC7_JPG;
    return PIC_TRAFFIC8_JPG;
}

// Switches the source photo; the source size stays that of "traffic1.jpg".
static void params_09_copy_trafficbg(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_09_start);
    if (t < scene_end_09)
        d->src = pictures[trafficbg_picture_09(t)];
}

// Smears columns left of a swinging column from 2 s to 4 s, right of one from 6 s to 8 s.
static void params_09_horizontalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = scene_time(time, part_09_start);
    if (t >= scene_end_09)
        return;
    if (t >= left_from && t <= left_to) {
        double h = cos((t - left_from) * scene_pi / 3 / segment_ms);
        int32_t p = static_cast<int32_t>(h * 53 + 100);
        d->position = p;
        d->length = -p;
    } else if (t >= right_from) {
        double h = cos((t - right_from) * scene_pi / 3 / segment_ms);
        int32_t p = static_cast<int32_t>(300 - h * 53);
        d->position = p;
        d->length = d->dst->width - p;
    } else {
        d->position = 0;
        d->length = 0;
    }
}

// Alpha of a word: shown from `from` to `to` ms of local time, inclusive.
static uint8_t shown_09(int32_t time, int32_t from, int32_t to)
{
    int32_t t = scene_time(time, part_09_start);
    return t >= from && t <= to ? 255 : 0;
}

static void params_09_copy_traffic(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, left_from, left_to);
}

static void params_09_copy_jam(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, left_from, left_to);
}

static void params_09_copy_trafficbullshit1(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, left_from, left_to);
}

static void params_09_copy_instant(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, right_from, right_to);
}

static void params_09_copy_mobility(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, right_from, right_to);
}

static void params_09_copy_trafficbullshit2(void *data, int32_t time)
{
    static_cast<copy_data *>(data)->alpha = shown_09(time, right_from, right_to);
}

// Fades up to 127 by 1 every 8 ms, then holds at 128, from 2 s to 4 s.
static void params_09_copy_bullshitwhite(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_09_start);
    if (t >= left_from && t <= left_to) {
        int32_t a = (t - left_from) / 8;
        d->alpha = static_cast<uint8_t>(a <= 127 ? a : 128);
    } else {
        d->alpha = 0;
    }
}

// White flash at the start of every segment, alpha byte falling by one per ms, then colour 0.
static void params_09_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t phase = scene_time(time, part_09_start) % segment_ms;
    d->color = phase <= 255 ? static_cast<uint32_t>(255 - phase) << 24 | scene_white_rgb : 0;
}

void part_09()
{
    scene_begin();
    buffer *screen = &screenbuffer;

    scene_add_flash(params_09_add);

    scene_add_picture(PIC_BULLSHITWHITE_PNG, params_09_copy_bullshitwhite, screen, 6, 234);
    scene_add_picture(PIC_BULLSHITWHITE_PNG, params_09_copy_bullshitwhite, screen, 6, 36);
    scene_add_picture(PIC_TRAFFICBULLSHIT2_PNG, params_09_copy_trafficbullshit2, screen, 258, 243);
    scene_add_picture(PIC_TRAFFICBULLSHIT1_PNG, params_09_copy_trafficbullshit1, screen, 201, 181);
    scene_add_picture(PIC_MOBILITY_PNG, params_09_copy_mobility, screen, 96, 267);
    scene_add_picture(PIC_INSTANT_PNG, params_09_copy_instant, screen, 24, 267);
    scene_add_picture(PIC_JAM_PNG, params_09_copy_jam, screen, 286, 154);
    scene_add_picture(PIC_TRAFFIC_PNG, params_09_copy_traffic, screen, 200, 154);

    scene_add_stretch(horizontalstretch_new, params_09_horizontalstretch, screen);

    // The eight photos share one size; the copy scales it to the screen.
    scene_add_scaled(pictures[PIC_TRAFFIC1_JPG], params_09_copy_trafficbg, screen, 255,
                     copy_mode_replace);
}
