// VKr-ostrel23: industry photo scene, "electricity" over powerstation.jpg, 88000-92000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Supplies one photo scene to the shared industry template as a table of values plus a set of
// callbacks. part_23 hands both to industry_part. A callback receives just an untyped data pointer
// and a time, so each one forwards these to an industry_* function and adds scene_23 itself. The
// callbacks keep no state of their own, and the table is constant.
static const industry_scene scene_23 = {
    .start = part_23_start,
    .background = PIC_POWERSTATION_JPG,
    .word = PIC_ELECTRICITY_PNG,
    .overlay = {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_POWERSTATIONSMALL1_PNG, PIC_POWERSTATIONSMALL2_PNG,
                  PIC_POWERSTATIONSMALL3_PNG},
    .overlay_narrow = true,
    .overlay_dstx = {285, 15},
    .overlay_base = {220, 70},
    .overlay_stored_dsty = {150, 210},
    .overlay1_fade_ms = 32,
    .word_right = false,
    .word_rising = true,
    .word_settle = {215, 220},
    .word_q = 550.0,
    .thumbnail_dstx = {277, 318, 359},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3750, 3500, 3250},
    .flash_alpha = 191,
    .flash_step_ms = 12,
    .stretch_down = false,
};

// Despite the name, the background that scene_23 sets is PIC_POWERSTATION_JPG.
static void params_23_copy_factory3(void *data, int32_t time)
{
    industry_background(data, time, scene_23);
}

static void params_23_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_23);
}

static void params_23_copy_bullshitwhite(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_23);
}

static void params_23_copy_bullshitblack(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_23);
}

static void params_23_copy_electricity1(void *data, int32_t time)
{
    industry_word1(data, time, scene_23);
}

static void params_23_copy_electricity2(void *data, int32_t time)
{
    industry_word2(data, time, scene_23);
}

// The last argument picks the thumbnail, 0 to 2, matching the three-entry arrays in scene_23.
// Going up the entries, dstx grows by 41 and the threshold drops by 250: 277 and 3750, 318 and
// 3500, 359 and 3250.
static void params_23_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_23, 0);
}

static void params_23_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_23, 1);
}

static void params_23_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_23, 2);
}

static void params_23_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_23);
}

static void params_23_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_23);
}

void part_23()
{
    // All callbacks share one signature, so swapping two of them here would still compile; the
    // field names are what keep each on its own layer.
    const industry_functions functions = {
        .background = params_23_copy_factory3,
        .blur = params_23_horizontalblur,
        .overlay1 = params_23_copy_bullshitwhite,
        .overlay2 = params_23_copy_bullshitblack,
        .word1 = params_23_copy_electricity1,
        .word2 = params_23_copy_electricity2,
        .thumbnail1 = params_23_copy_small1,
        .thumbnail2 = params_23_copy_small2,
        .thumbnail3 = params_23_copy_small3,
        .stretch = params_23_verticalstretch,
        .flash = params_23_add,
    };
    industry_part(scene_23, functions);
}
