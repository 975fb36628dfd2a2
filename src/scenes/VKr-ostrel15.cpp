// VKr-ostrel15: industry photo scene, "electricity" over factory3.jpg, 56000-60000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Describes a scene by its constants and connects them to the shared template through thin
// callbacks. part_15 is the sole entry point with external linkage; the wrappers are static and
// reach the template only through the table built there. The values follow scene_13 closely, with
// other pictures, a shifted first overlay and thumbnails placed at 259 instead of 5.
static const industry_scene scene_15 = {
    .start = part_15_start,
    .background = PIC_FACTORY3_JPG,
    .word = PIC_ELECTRICITY_PNG,
    .overlay = {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_FACTORY3SMALL1_PNG, PIC_FACTORY3SMALL2_PNG, PIC_FACTORY3SMALL3_PNG},
    .overlay_narrow = true,
    .overlay_dstx = {15, 125},
    .overlay_base = {150, 210},
    .overlay_stored_dsty = {150, 210},
    .overlay1_fade_ms = 32,
    .word_right = false,
    .word_rising = true,
    .word_settle = {115, 120},
    .word_q = 550.0,
    .thumbnail_dstx = {5, 46, 87},
    .thumbnail_dsty = 259,
    .thumbnail_threshold = {3750, 3500, 3250},
    .flash_alpha = 127,
    .flash_step_ms = 16,
    .stretch_down = true,
};

static void params_15_copy_factory3(void *data, int32_t time)
{
    industry_background(data, time, scene_15);
}

static void params_15_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_15);
}

// The first overlay has 150 both as base and as stored dsty. The two fields are set independently,
// so an edit meant for both has to be made twice.
static void params_15_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_15);
}

static void params_15_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_15);
}

static void params_15_copy_electricity1(void *data, int32_t time)
{
    industry_word1(data, time, scene_15);
}

static void params_15_copy_electricity2(void *data, int32_t time)
{
    industry_word2(data, time, scene_15);
}

// Thresholds run against the columns here: index 0 is the leftmost thumbnail, at 5, yet has the
// highest threshold, 3750, while index 2, at 87, has the lowest, 3250.
static void params_15_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_15, 0);
}

static void params_15_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_15, 1);
}

static void params_15_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_15, 2);
}

static void params_15_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_15);
}

static void params_15_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_15);
}

// Each slot needs its own wrapper, because the thumbnail index and the choice between first and
// second overlay or word are fixed inside the wrapper, not passed through the table.
void part_15()
{
    const industry_functions functions = {
        .background = params_15_copy_factory3,
        .blur = params_15_horizontalblur,
        .overlay1 = params_15_copy_bullshitblack1,
        .overlay2 = params_15_copy_bullshitblack2,
        .word1 = params_15_copy_electricity1,
        .word2 = params_15_copy_electricity2,
        .thumbnail1 = params_15_copy_small1,
        .thumbnail2 = params_15_copy_small2,
        .thumbnail3 = params_15_copy_small3,
        .stretch = params_15_verticalstretch,
        .flash = params_15_add,
    };
    industry_part(scene_15, functions);
}
