// VKr-ostrel35: eight "harvik" photos, a quarter second each, flicker under bursts of horizontal
// blur with the eye cut in; a flickering mixer photo and a synth photo that alternates after 4 s
// are added faintly; "loneliness" slides in from the left and "insanity" from the right, bands
// of repeated rows swing at the top and bottom edges, white flashes mark the beats. Built on the
// flicker template.

#include <cstdint>

#include "scenes/flicker.h"
#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t photo_period = 32;    // steps of one pass through the eight photos
constexpr int32_t photo_steps = 4;      // steps each photo is held
constexpr int32_t eye_step = 14;        // step of each pass that shows the eye frame
constexpr int32_t synth_switch_ms = 4000; // the synth photo starts alternating here
constexpr int32_t synth_period_ms = 500;  // "x52.jpg" for the first half, "x51.jpg" after

static const flicker_words words = {
    {PIC_LONELINESS_PNG, 200, true, 100},
    {PIC_INSANITY_PNG, 120, false, 250},
};
static const flicker_swing swing = {65, 50, 250};

// Index of the current beat of the flash; back to 0 whenever the scene is entered.
static int32_t add_position = 0;

static void params_35_horizontalblur(void *data, int32_t time)
{
    int32_t t = scene_time(time, part_35_start);
    int32_t j = flicker_step(t) % photo_period;
    buffer *photo = j == eye_step ? renderbuffer() : pictures[PIC_HARVIK1_JPG + j / photo_steps];
    flicker_blur(static_cast<blur_data *>(data), t, photo);
}

static void params_35_verticalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    flicker_stretch(d, scene_time(time, part_35_start), swing, d->dst->height);
}

static void params_35_copy_text1(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_35_start), 0, words);
}

static void params_35_copy_text2(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_35_start),
                  flicker_double_delay, words);
}

static void params_35_copy_mixer(void *data, int32_t time)
{
    flicker_mixer(static_cast<copy_data *>(data), scene_time(time, part_35_start));
}

static void params_35_copy_synth(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_35_start);
    if (t < synth_switch_ms)
        d->src = pictures[PIC_EPS_JPG];
    else if (t % synth_period_ms < synth_period_ms / 2)
        d->src = pictures[PIC_X52_JPG];
    else
        d->src = pictures[PIC_X51_JPG];
}

static void params_35_add(void *data, int32_t time)
{
    flicker_flash(static_cast<add_data *>(data), scene_time(time, part_35_start), &add_position);
}

void part_35()
{
    scene_begin();
    add_position = 0;
    scene_add_flash(params_35_add);
    flicker_add_photo(params_35_copy_synth, PIC_EPS_JPG);
    flicker_add_photo(params_35_copy_mixer, PIC_MIXER1_JPG);
    flicker_add_layers({horizontalblur_new, params_35_horizontalblur, PIC_STAIRS1_JPG,
                        PIC_DESIGN4_PNG, 63, verticalstretch_new, params_35_verticalstretch,
                        params_35_copy_text1, params_35_copy_text2, PIC_LONELINESS_PNG});
    flicker_eye_frame();
}
