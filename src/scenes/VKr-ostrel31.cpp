// VKr-ostrel31: basement photos flicker under bursts of vertical blur with the eye cut in;
// "loneliness" and "insanity" drift in from the left, bands of repeated columns swing at the left
// and right edges, white flashes mark the beats. Built on the flicker template.

#include <cstdint>

#include "scenes/flicker.h"
#include "scenes/builders.h"
#include "scenes/parts.h"


static const flicker_words words = {
    {PIC_LONELINESS_PNG, 120, true, 200},
    {PIC_INSANITY_PNG, 200, true, 100},
};
static const flicker_swing swing = {53, 90, 300};

// Index of the current beat of the flash; back to 0 whenever the scene is entered.
static int32_t add_position = 0;

static void params_31_verticalblur(void *data, int32_t time)
{
    int32_t t = scene_time(time, part_31_start);
    flicker_blur(static_cast<blur_data *>(data), t,
                 flicker_photo(flicker_frames[flicker_step(t)], PIC_BASEMENT1_JPG));
}

static void params_31_horizontalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    flicker_stretch(d, scene_time(time, part_31_start), swing, d->dst->width);
}

static void params_31_copy_text1(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_31_start), 0, words);
}

static void params_31_copy_text2(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_31_start),
                  flicker_double_delay, words);
}

static void params_31_add(void *data, int32_t time)
{
    flicker_flash(static_cast<add_data *>(data), scene_time(time, part_31_start), &add_position);
}

void part_31()
{
    scene_begin();
    add_position = 0;
    scene_add_flash(params_31_add);
    flicker_add_layers({verticalblur_new, params_31_verticalblur, PIC_BASEMENT1_JPG,
                        PIC_DESIGN4_PNG, 63, horizontalstretch_new, params_31_horizontalstretch,
                        params_31_copy_text1, params_31_copy_text2, PIC_LONELINESS_PNG});
    flicker_eye_frame();
}
