// VKr-ostrel13: industry photo scene, "energy" over factory2.jpg, 48000-52000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Binds one set of constants to the shared industry template and starts it. Control enters at
// part_13, which fills a table with eleven callbacks and hands it over together with scene_13;
// when a callback runs, it passes its data pointer and time on unchanged and adds scene_13. The
// callbacks keep no state, so the scene's look is tuned in this constant alone.
static const industry_scene scene_13 = {
    .start = part_13_start,
    .background = PIC_FACTORY2_JPG,
    .word = PIC_ENERGY_PNG,
    .overlay = {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_FACTORY2SMALL1_PNG, PIC_FACTORY2SMALL2_PNG, PIC_FACTORY2SMALL3_PNG},
    .overlay_narrow = true,
    .overlay_dstx = {10, 125},
    .overlay_base = {130, 210},
    .overlay_stored_dsty = {130, 210},
    .overlay1_fade_ms = 32,
    .word_right = false,
    .word_rising = true,
    .word_settle = {115, 120},
    .word_q = 550.0,
    .thumbnail_dstx = {277, 318, 359},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3250, 3500, 3750},
    .flash_alpha = 127,
    .flash_step_ms = 16,
    .stretch_down = true,
};

// The callback signature has room only for data and time, so a wrapper like this one is what ties
// the template's function to scene_13.
static void params_13_copy_factory2(void *data, int32_t time)
{
    industry_background(data, time, scene_13);
}

static void params_13_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_13);
}

static void params_13_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_13);
}

static void params_13_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_13);
}

static void params_13_copy_energy1(void *data, int32_t time)
{
    industry_word1(data, time, scene_13);
}

static void params_13_copy_energy2(void *data, int32_t time)
{
    industry_word2(data, time, scene_13);
}

// The trailing argument counts from 0 while the names count from 1: index 0 stands for
// PIC_FACTORY2SMALL1_PNG, column 277 and threshold 3250.
static void params_13_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_13, 0);
}

static void params_13_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_13, 1);
}

static void params_13_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_13, 2);
}

static void params_13_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_13);
}

static void params_13_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_13);
}

// The wrappers share one signature, so swapping two entries would still compile and show up only
// on screen. Designated initializers in C++ must follow the members' declaration order.
void part_13()
{
    const industry_functions functions = {
        .background = params_13_copy_factory2,
        .blur = params_13_horizontalblur,
        .overlay1 = params_13_copy_bullshitblack1,
        .overlay2 = params_13_copy_bullshitblack2,
        .word1 = params_13_copy_energy1,
        .word2 = params_13_copy_energy2,
        .thumbnail1 = params_13_copy_small1,
        .thumbnail2 = params_13_copy_small2,
        .thumbnail3 = params_13_copy_small3,
        .stretch = params_13_verticalstretch,
        .flash = params_13_add,
    };
    industry_part(scene_13, functions);
}
