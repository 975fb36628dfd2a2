// VKr-ostrel21: industry photo scene, "energy" over factory4.jpg, 80000-84000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Feeds one scene's constants to the shared template through a table of callbacks. Unlike scenes
// 13 to 16, the two overlays use different pictures, white first and black second, so the order
// inside the overlay arrays matters for the picture as well as the position. part_21 starts the
// scene, and the callbacks later forward their arguments with scene_21 added.
static const industry_scene scene_21 = {
    .start = part_21_start,
    .background = PIC_FACTORY4_JPG,
    .word = PIC_ENERGY_PNG,
    .overlay = {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_FACTORY4SMALL1_PNG, PIC_FACTORY4SMALL2_PNG, PIC_FACTORY4SMALL3_PNG},
    .overlay_narrow = true,
    .overlay_dstx = {290, 15},
    .overlay_base = {220, 120},
    .overlay_stored_dsty = {130, 210},
    .overlay1_fade_ms = 32,
    .word_right = false,
    .word_rising = true,
    .word_settle = {45, 50},
    .word_q = 450.0,
    .thumbnail_dstx = {277, 318, 359},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3250, 3500, 3750},
    .flash_alpha = 127,
    .flash_step_ms = 16,
    .stretch_down = true,
};

// The name does not select the photo: scene_21 sets the background to PIC_FACTORY4_JPG, and this
// wrapper only passes that constant on.
static void params_21_copy_factory2(void *data, int32_t time)
{
    industry_background(data, time, scene_21);
}

static void params_21_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_21);
}

// The first overlay's picture in scene_21 is PIC_BULLSHITWHITE_PNG, despite the black in this
// name. Its base is 220 but its stored dsty 130, so neither can be derived from the other.
static void params_21_copy_bullshitblack1(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_21);
}

static void params_21_copy_bullshitblack2(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_21);
}

static void params_21_copy_energy1(void *data, int32_t time)
{
    industry_word1(data, time, scene_21);
}

static void params_21_copy_energy2(void *data, int32_t time)
{
    industry_word2(data, time, scene_21);
}

static void params_21_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_21, 0);
}

static void params_21_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_21, 1);
}

static void params_21_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_21, 2);
}

static void params_21_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_21);
}

static void params_21_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_21);
}

// Both the constant and the table go to industry_part, and the wrappers name scene_21 again
// themselves; a scene copied from this one must rename it in the wrappers too, or they would still
// use these values.
void part_21()
{
    const industry_functions functions = {
        .background = params_21_copy_factory2,
        .blur = params_21_horizontalblur,
        .overlay1 = params_21_copy_bullshitblack1,
        .overlay2 = params_21_copy_bullshitblack2,
        .word1 = params_21_copy_energy1,
        .word2 = params_21_copy_energy2,
        .thumbnail1 = params_21_copy_small1,
        .thumbnail2 = params_21_copy_small2,
        .thumbnail3 = params_21_copy_small3,
        .stretch = params_21_verticalstretch,
        .flash = params_21_add,
    };
    industry_part(scene_21, functions);
}
