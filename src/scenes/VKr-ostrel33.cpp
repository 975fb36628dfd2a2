// VKr-ostrel33: elevator photos flicker in a pattern that repeats every 1984 ms under bursts of
// vertical blur, with the eye cut in and a flickering mixer photo added faintly; "fear" slides in
// from the left and "insecurity" from the right, bands of repeated columns swing at the left and
// right edges, white flashes mark the beats. Built on the flicker template.

#include <cstdint>

#include "scenes/flicker.h"
#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t frame_period = 32;    // the frame table repeats after this many steps

// Elevator photo numbers ("elevator1.jpg" ...) or the eye frame, per step modulo frame_period.
static const int8_t frames[frame_period] = {
    1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, flicker_eye, 5,
    5, 5, 5, 5, 6, 6, 7, 7, 8, 8, 9, 8, 7, 6, 4, 2,
};

static const flicker_words words = {
    {PIC_FEAR_PNG, 190, true, 220},
    {PIC_INSECURITY_PNG, 152, false, 250},
};
static const flicker_swing swing = {53, 100, 300};

// Index of the current beat of the flash; back to 0 whenever the scene is entered.
static int32_t add_position = 0;

static void params_33_verticalblur(void *data, int32_t time)
{
    int32_t t = scene_time(time, part_33_start);
    flicker_blur(static_cast<blur_data *>(data), t,
                 flicker_photo(frames[flicker_step(t) % frame_period], PIC_ELEVATOR1_JPG));
}

static void params_33_horizontalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    flicker_stretch(d, scene_time(time, part_33_start), swing, d->dst->width);
}

static void params_33_copy_text1(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_33_start), 0, words);
}

static void params_33_copy_text2(void *data, int32_t time)
{
    flicker_slide(static_cast<copy_data *>(data), scene_time(time, part_33_start),
                  flicker_double_delay, words);
}

static void params_33_copy(void *data, int32_t time)
{
    flicker_mixer(static_cast<copy_data *>(data), scene_time(time, part_33_start));
}

static void params_33_add(void *data, int32_t time)
{
    flicker_flash(static_cast<add_data *>(data), scene_time(time, part_33_start), &add_position);
}

void part_33()
{
    scene_begin();
    add_position = 0;
    scene_add_flash(params_33_add);
    flicker_add_photo(params_33_copy, PIC_MIXER1_JPG);
    flicker_add_layers({verticalblur_new, params_33_verticalblur, PIC_ELEVATOR1_JPG,
                        PIC_DESIGN3_PNG, 15, horizontalstretch_new, params_33_horizontalstretch,
                        params_33_copy_text1, params_33_copy_text2, PIC_FEAR_PNG});
    flicker_eye_frame();
}
