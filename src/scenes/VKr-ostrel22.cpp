// VKr-ostrel22: industry photo scene, "machinery" over crane2.jpg, 84000-88000 ms.
// The chain and its animation are the shared template; this file holds the scene's values.

#include "pictures/pictures.h"
#include "scenes/industry.h"
#include "scenes/parts.h"

// Configures one scene and routes the template's callbacks back to that configuration. The layout
// is close to scene_14, but the first overlay is white, fades with 16 instead of 32, and the flash
// uses 127 and 16 instead of 191 and 12. Since the callbacks hold no values of their own beyond
// the thumbnail index, such differences between scenes live in scene_22.
static const industry_scene scene_22 = {
    .start = part_22_start,
    .background = PIC_CRANE2_JPG,
    .word = PIC_MACHINERY_PNG,
    .overlay = {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
    .thumbnail = {PIC_CRANE2SMALL1_PNG, PIC_CRANE2SMALL2_PNG, PIC_CRANE2SMALL3_PNG},
    .overlay_narrow = false,
    .overlay_dstx = {245, 95},
    .overlay_base = {185, 250},
    .overlay_stored_dsty = {165, 250},
    .overlay1_fade_ms = 16,
    .word_right = true,
    .word_rising = false,
    .word_settle = {185, 180},
    .word_q = 550.0,
    .thumbnail_dstx = {5, 46, 87},
    .thumbnail_dsty = 5,
    .thumbnail_threshold = {3250, 3500, 3750},
    .flash_alpha = 127,
    .flash_step_ms = 16,
    .stretch_down = false,
};

static void params_22_copy_crane(void *data, int32_t time)
{
    industry_background(data, time, scene_22);
}

static void params_22_horizontalblur(void *data, int32_t time)
{
    industry_blur(data, time, scene_22);
}

// Here the wrapper names match the overlay order: slot 0 is white at 245 with base 185, slot 1
// black at 95 with base 250. Reordering the pictures would leave these names behind.
static void params_22_copy_bullshitwhite(void *data, int32_t time)
{
    industry_overlay1(data, time, scene_22);
}

static void params_22_copy_bullshitblack(void *data, int32_t time)
{
    industry_overlay2(data, time, scene_22);
}

static void params_22_copy_machinery1(void *data, int32_t time)
{
    industry_word1(data, time, scene_22);
}

static void params_22_copy_machinery2(void *data, int32_t time)
{
    industry_word2(data, time, scene_22);
}

// Index 0 pairs the leftmost column, 5, with the lowest threshold, 3250; the next two wrappers go
// on to 46 with 3500 and 87 with 3750.
static void params_22_copy_small1(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_22, 0);
}

static void params_22_copy_small2(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_22, 1);
}

static void params_22_copy_small3(void *data, int32_t time)
{
    industry_thumbnail(data, time, scene_22, 2);
}

static void params_22_verticalstretch(void *data, int32_t time)
{
    industry_stretch(data, time, scene_22);
}

static void params_22_add(void *data, int32_t time)
{
    industry_flash(data, time, scene_22);
}

// A slot left out of this table would not be reported as an error by the language rules; a plain
// pointer member without a default would simply be null.
void part_22()
{
    const industry_functions functions = {
        .background = params_22_copy_crane,
        .blur = params_22_horizontalblur,
        .overlay1 = params_22_copy_bullshitwhite,
        .overlay2 = params_22_copy_bullshitblack,
        .word1 = params_22_copy_machinery1,
        .word2 = params_22_copy_machinery2,
        .thumbnail1 = params_22_copy_small1,
        .thumbnail2 = params_22_copy_small2,
        .thumbnail3 = params_22_copy_small3,
        .stretch = params_22_verticalstretch,
        .flash = params_22_add,
    };
    industry_part(scene_22, functions);
}
