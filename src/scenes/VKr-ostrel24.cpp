// VKr-ostrel24: industry photo scene, "technology" over traffic10.jpg, 92000-96000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Binds a second set of values to the same industry template. Control enters through part_24,
// which passes scene_24 and eleven callbacks to industry_part; each callback then adds scene_24 to
// the data and time it is given and leaves the work to the matching industry_* function. Changing
// the look of this scene therefore means editing the table, not the callbacks.
static const industry_scene scene_24 = {
    .start = part_24_start,
    .background = PIC_TRAFFIC10_JPG,
    .word = PIC_TECHNOLOGY_PNG,
    .overlay = {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_TRAFFIC10SMALL1_PNG, PIC_TRAFFIC10SMALL2_PNG, PIC_TRAFFIC10SMALL3_PNG},
    .overlay_narrow = false,
    .overlay_dstx = {245, 25},
    .overlay_base = {145, 250},
    .overlay_stored_dsty = {165, 250},
    .overlay1_fade_ms = 32,
    .word_right = true,
    .word_rising = false,
    .word_settle = {235, 230},
    .word_q = 450.0,
    .thumbnail_dstx = {87, 46, 5},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3750, 3500, 3250},
    .flash_alpha = 191,
    .flash_step_ms = 12,
    .stretch_down = false,
};

// Despite the name, the background that scene_24 sets is PIC_TRAFFIC10_JPG.
static void params_24_copy_traffic9(void *data, int32_t time)
{
    industry_background(data, time, scene_24);
}

static void params_24_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_24);
}

// Both overlay entries of scene_24 hold the same picture, so the two overlay callbacks differ in
// the position values and the fade, not in the image.
static void params_24_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_24);
}

static void params_24_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_24);
}

static void params_24_copy_technology1(void *data, int32_t time)
{
    industry_word1(data, time, scene_24);
}

static void params_24_copy_technology2(void *data, int32_t time)
{
    industry_word2(data, time, scene_24);
}

// Here dstx falls by 41 per entry, 87, 46, 5, so the thumbnails run from right to left as the
// index grows.
static void params_24_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_24, 0);
}

static void params_24_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_24, 1);
}

static void params_24_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_24, 2);
}

static void params_24_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_24);
}

static void params_24_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_24);
}

void part_24()
{
    const industry_functions functions = {
        .background = params_24_copy_traffic9,
        .blur = params_24_horizontalblur,
        .overlay1 = params_24_copy_bullshitblack1,
        .overlay2 = params_24_copy_bullshitblack2,
        .word1 = params_24_copy_technology1,
        .word2 = params_24_copy_technology2,
        .thumbnail1 = params_24_copy_small1,
        .thumbnail2 = params_24_copy_small2,
        .thumbnail3 = params_24_copy_small3,
        .stretch = params_24_verticalstretch,
        .flash = params_24_add,
    };
    // scene_24 has static storage, so the callbacks can still read it after this function returns,
    // while the local functions table is gone by then.
    industry_part(scene_24, functions);
}
