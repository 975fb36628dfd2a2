// VKr-ostrel14: industry photo scene, "machinery" over crane1.jpg, 52000-56000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Sets up a scene in which the word and stretch switches are the reverse of those in scene_13:
// word_right is true, word_rising and stretch_down are false. part_14 passes these values and a
// callback table to industry_part, and the callbacks give the same constant to the template's
// functions, so setup and animation read the same numbers.
static const industry_scene scene_14 = {
    .start = part_14_start,
    .background = PIC_CRANE1_JPG,
    .word = PIC_MACHINERY_PNG,
    .overlay = {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_CRANE1SMALL1_PNG, PIC_CRANE1SMALL2_PNG, PIC_CRANE1SMALL3_PNG},
    .overlay_narrow = false,
    .overlay_dstx = {245, 95},
    .overlay_base = {170, 250},
    .overlay_stored_dsty = {165, 250},
    .overlay1_fade_ms = 32,
    .word_right = true,
    .word_rising = false,
    .word_settle = {165, 160},
    .word_q = 550.0,
    .thumbnail_dstx = {5, 46, 87},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3250, 3500, 3750},
    .flash_alpha = 191,
    .flash_step_ms = 12,
    .stretch_down = false,
};

static void params_14_copy_crane1(void *data, int32_t time)
{
    industry_background(data, time, scene_14);
}

static void params_14_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_14);
}

// overlay_base and overlay_stored_dsty are separate inputs: for the first overlay they are 170 and
// 165, for the second both are 250. Changing one does not move the other.
static void params_14_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_14);
}

static void params_14_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_14);
}

static void params_14_copy_machinery1(void *data, int32_t time)
{
    industry_word1(data, time, scene_14);
}

static void params_14_copy_machinery2(void *data, int32_t time)
{
    industry_word2(data, time, scene_14);
}

static void params_14_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_14, 0);
}

// Index 1 selects the middle entries, column 46 and threshold 3500; columns step by 41 and
// thresholds by 250, from left to right.
static void params_14_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_14, 1);
}

static void params_14_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_14, 2);
}

static void params_14_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_14);
}

static void params_14_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_14);
}

// The table is local and ends with this function, whereas scene_14 and the callbacks it names last
// for the whole program, so a callback can still read its values after part_14 has returned.
void part_14()
{
    const industry_functions functions = {
        .background = params_14_copy_crane1,
        .blur = params_14_horizontalblur,
        .overlay1 = params_14_copy_bullshitblack1,
        .overlay2 = params_14_copy_bullshitblack2,
        .word1 = params_14_copy_machinery1,
        .word2 = params_14_copy_machinery2,
        .thumbnail1 = params_14_copy_small1,
        .thumbnail2 = params_14_copy_small2,
        .thumbnail3 = params_14_copy_small3,
        .stretch = params_14_verticalstretch,
        .flash = params_14_add,
    };
    industry_part(scene_14, functions);
}
