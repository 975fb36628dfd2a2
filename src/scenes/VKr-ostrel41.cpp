// VKr-ostrel41: the credits. Four photos seen through a horizontal and a vertical blur whose
// sizes swing; a white flash opens every 4 s block; a heading and three credit lines per block,
// each drawn twice, come together from both sides and fade in and out.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t hblur_period = 7000;  // ms of the horizontal blur's swing (it runs at 2t)
constexpr int32_t vblur_period = 6500;  // ms of the vertical blur's swing
constexpr int32_t blur_swing = 49;      // blur sizes swing 50 +- this
constexpr int32_t blur_middle = 50;
constexpr int32_t photo_ms = 4000;      // each "help" photo is shown this long
constexpr int32_t heading_ms = 8000;    // each heading is shown this long
constexpr int32_t line_ms = 4000;       // each block of credit lines is shown this long
constexpr int32_t arrive_ms = 2000;     // the copies of a pair meet after this
constexpr int32_t heading_from = 70;    // pixels the heading copies travel
constexpr int32_t heading_x = 170;      // where they meet
constexpr int32_t line_from = 80;       // pixels the line copies travel
constexpr int32_t fade_max = 63;        // the texts' alpha at the middle of their block
constexpr int32_t flash_rate = 8;       // ms per step of each block's flash alpha
constexpr int32_t blocks = 4;
constexpr int32_t lines = 3;

struct credit_place {
    picture_index picture;
    int32_t x;  // column where the two copies meet
    int32_t y;
};

// Picture, final column and row of each credit line, per 4 s block.
static const credit_place credit_places[blocks][lines] = {
    {{PIC_KODE_PNG, 115, 135}, {PIC_MUSIK_PNG, 155, 190}, {PIC_HARVIK_PNG, 225, 155}},
    {{PIC_GFX_PNG, 165, 135}, {PIC_DESIGN_PNG, 115, 180}, {PIC_HARVIK_PNG, 225, 155}},
    {{PIC_INSPIRATION_PNG, 45, 165}, {PIC_PLARN_PNG, 170, 125}, {PIC_DORWELLE_PNG, 230, 185}},
    {{PIC_SUPPORT_PNG, 45, 165}, {PIC_QUELBO_PNG, 230, 125}, {PIC_VKR_PNG, 150, 185}},
};

// t reduced into one block of the given length.
static int32_t within(int32_t t, int32_t block)
{
    while (t > block - 1)
        t -= block;
    return t;
}

static void params_41_horizontalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_41_start);
    d->size = static_cast<int32_t>(sin((t + t) * scene_pi / hblur_period) * blur_swing + blur_middle);
    d->src = pictures[PIC_HELP1_JPG + t / photo_ms];
}

static void params_41_verticalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_41_start);
    d->size = static_cast<int32_t>(cos((t + t) * scene_pi / vblur_period) * blur_swing + blur_middle);
}

// One copy of the heading; from_left picks the copy that comes from the left.
static void heading(copy_data *d, int32_t t, bool from_left)
{
    picture_index picture = t < heading_ms ? PIC_CREDITS_PNG : PIC_THANKS_PNG;
    int32_t u = within(t, heading_ms);
    if (u < arrive_ms) {
        double s = sin(u * scene_pi * 0.5 / arrive_ms);
        if (from_left)
            d->dstx = static_cast<int32_t>(s * heading_from + (heading_x - heading_from));
        else
            d->dstx = static_cast<int32_t>((heading_x + heading_from) - s * heading_from);
    } else {
        d->dstx = heading_x;
    }
    scene_show_picture(d, picture);
    d->alpha = static_cast<uint8_t>(static_cast<int32_t>(sin(u * scene_pi / heading_ms) * fade_max));
}

// One copy of a credit line; from_left picks the first copy of the pair.
static void credit_line(copy_data *d, int32_t t, int32_t line, bool from_left)
{
    const credit_place &p = credit_places[std::min(t / line_ms, blocks - 1)][line];
    scene_show_picture(d, p.picture);
    d->dsty = p.y;
    int32_t u = within(t, line_ms);
    d->alpha = static_cast<uint8_t>(static_cast<int32_t>(sin(u * scene_pi / line_ms) * fade_max));
    if (u < arrive_ms) {
        double s = sin(u * scene_pi * 0.5 / arrive_ms);
        if (from_left)
            d->dstx = static_cast<int32_t>(s * line_from + (p.x - line_from));
        else
            d->dstx = static_cast<int32_t>((p.x + line_from) - s * line_from);
    } else {
        d->dstx = p.x;
    }
}

static void params_41_copy_text1(void *data, int32_t time)
{
    heading(static_cast<copy_data *>(data), scene_time(time, part_41_start), true);
}

static void params_41_copy_text2(void *data, int32_t time)
{
    heading(static_cast<copy_data *>(data), scene_time(time, part_41_start), false);
}

static void params_41_copy_text3(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 0, true);
}

static void params_41_copy_text4(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 0, false);
}

static void params_41_copy_text5(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 1, true);
}

static void params_41_copy_text6(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 1, false);
}

static void params_41_copy_text7(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 2, true);
}

static void params_41_copy_text8(void *data, int32_t time)
{
    credit_line(static_cast<copy_data *>(data), scene_time(time, part_41_start), 2, false);
}

static void params_41_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t step = within(scene_time(time, part_41_start), line_ms) / flash_rate;
    d->color = step <= 255 ? static_cast<uint32_t>(255 - step) << 24 | scene_white_rgb : 0;
}

// Adds a text copy onto the screen; its parameter function sets the real picture.
static void add_text(effect_func params, int32_t y)
{
    scene_add_picture(PIC_PEACEOFMIND_PNG, params, &screenbuffer, 230, y, 31);
}

void part_41()
{
    scene_begin();

    scene_add_flash(params_41_add);

    add_text(params_41_copy_text8, 15);
    add_text(params_41_copy_text7, 15);
    add_text(params_41_copy_text6, 15);
    add_text(params_41_copy_text5, 15);
    add_text(params_41_copy_text4, 15);
    add_text(params_41_copy_text3, 15);
    add_text(params_41_copy_text2, 70);
    add_text(params_41_copy_text1, 70);

    scene_add_blur(verticalblur_new, params_41_verticalblur, renderbuffer(), &screenbuffer,
                   blur_middle);
    scene_add_blur(horizontalblur_new, params_41_horizontalblur, pictures[PIC_HELP1_JPG],
                   renderbuffer(), blur_middle);
}
