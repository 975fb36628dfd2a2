// VKr-ostrel29: staircase photos flicker under bursts of horizontal blur with the eye cut in;
// "fear" and "insecurity" drift in from the right, bands of repeated rows swing at the top and
// bottom edges, white flashes mark the beats. Built on the flicker template.

#include <cstdint>

#include "scenes/flicker.h"
#include "scenes/builders.h"
#include "scenes/parts.h"


static const flicker_words words = {
    {PIC_FEAR_PNG, 152, false, 250},
    {PIC_INSECURITY_PNG, 137, false, 200},
};
static const flicker_swing swing = {65, 50, 250};

// Index of the current beat of the flash; back to 0 whenever the scene is entered.
static int32_t add_position = 0;

static void params_29_horizontalblur(void *data, int32_t time)
{
    int32_t t = scene_time(time, part_29_start);
    flicker_blur(static_cast<blur_data *>(data), t,
                 flicker_photo(flicker_frames[flicker_step(t)], PIC_STAIRS1_JPG));
}

static void params_29_verticalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    flicker_stretch(d, scene_time(time, part_29_start), swing, d->dst->height);
}

static void params_29_copy_text1(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_29_start), 0, words);
}

static void params_29_copy_text2(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_29_start),
                  flicker_double_delay, words);
}

static void params_29_add(void *data, int32_t time)
{
    flicker_flash(static_cast<add_data *>(data), scene_time(time, part_29_start), &add_position);
}

void part_29()
{
    scene_begin();
    add_position = 0;
    scene_add_flash(params_29_add);
    flicker_add_layers({horizontalblur_new, params_29_horizontalblur, PIC_STAIRS1_JPG,
                        PIC_DESIGN3_PNG, 31, verticalstretch_new, params_29_verticalstretch,
                        params_29_copy_text1, params_29_copy_text2, PIC_FEAR_PNG});
    flicker_eye_frame();
}
