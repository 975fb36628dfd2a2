// VKr-ostrel16: industry photo scene, "technology" over traffic9.jpg, 60000-64000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Supplies the constants for one scene and the callbacks that carry them into the template. Apart
// from its start, pictures and thumbnail placement and thresholds, scene_16 has the same values as
// scene_14, so a change meant for both scenes must be made in both constants. part_16 hands over
// the constant and the table in a single call and does no other work.
static const industry_scene scene_16 = {
    .start = part_16_start,
    .background = PIC_TRAFFIC9_JPG,
    .word = PIC_TECHNOLOGY_PNG,
    .overlay = {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_TRAFFIC9SMALL1_PNG, PIC_TRAFFIC9SMALL2_PNG, PIC_TRAFFIC9SMALL3_PNG},
    .overlay_narrow = false,
    .overlay_dstx = {245, 95},
    .overlay_base = {170, 250},
    .overlay_stored_dsty = {165, 250},
    .overlay1_fade_ms = 32,
    .word_right = true,
    .word_rising = false,
    .word_settle = {165, 160},
    .word_q = 550.0,
    .thumbnail_dstx = {277, 318, 359},
    .thumbnail_dsty = 259,
    .thumbnail_threshold = {3750, 3500, 3250},
    .flash_alpha = 191,
    .flash_step_ms = 12,
    .stretch_down = false,
};

static void params_16_copy_traffic9(void *data, int32_t time)
{
    industry_background(data, time, scene_16);
}

static void params_16_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_16);
}

static void params_16_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_16);
}

static void params_16_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_16);
}

// The two words differ by the template function called, not by an index; word_settle holds a value
// for each, 165 and 160, five apart.
static void params_16_copy_technology1(void *data, int32_t time)
{
    industry_word1(data, time, scene_16);
}

static void params_16_copy_technology2(void *data, int32_t time)
{
    industry_word2(data, time, scene_16);
}

static void params_16_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_16, 0);
}

static void params_16_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_16, 1);
}

// Index 2 is the last valid one, as the thumbnail arrays have three entries. It stands for column
// 359 and threshold 3250, the lowest of the three.
static void params_16_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_16, 2);
}

static void params_16_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_16);
}

static void params_16_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_16);
}

// Because data arrives as an untyped pointer, the compiler cannot check that a wrapper suits its
// slot; the pairing of member and wrapper in this table has to be kept right by hand.
void part_16()
{
    const industry_functions functions = {
        .background = params_16_copy_traffic9,
        .blur = params_16_horizontalblur,
        .overlay1 = params_16_copy_bullshitblack1,
        .overlay2 = params_16_copy_bullshitblack2,
        .word1 = params_16_copy_technology1,
        .word2 = params_16_copy_technology2,
        .thumbnail1 = params_16_copy_small1,
        .thumbnail2 = params_16_copy_small2,
        .thumbnail3 = params_16_copy_small3,
        .stretch = params_16_verticalstretch,
        .flash = params_16_add,
    };
    industry_part(scene_16, functions);
}
