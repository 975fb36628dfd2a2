// VKr-ostrel25: the fuel slide show, 96000-104000 ms. Nine photos flicker through a pulsing
// horizontal blur, dimmed except in a sharp window 133 columns wide that steps across the
// screen and back; words slide and pulse in the window, "binary.png" scrolls upward.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t half_ms = 4000;          // the words and the flash repeat each half
constexpr int32_t window_width = 133;      // columns of the sharp window
constexpr uint8_t dim = 160;               // mask byte outside the window
constexpr int32_t move_ms = 1000;          // each move of the window, a half-cosine
constexpr double move_half = 66.0;         // half the distance of one move, pixels
constexpr int32_t slide_ms = 1000;         // one photo of the slide show per second
constexpr int32_t flicker_ms = 125;        // the next photo shows in the second half of each
constexpr int32_t flicker_on_ms = 61;
constexpr int32_t word_window_ms = 2000;   // each word's slide and pulse
constexpr double word_alpha = 127.0;       // peak alpha of the words
constexpr int32_t scroll_steps = 7;        // steps of the binary scroller
constexpr int32_t scroll_step_rows = 11;   // rows per scroller step
constexpr uint32_t edge_line = 0x80ffffff; // the window's edge lines, half-strength white

// Where and what one word copy shows in one half of the scene.
struct word_pose {
    int32_t picture;
    int32_t dsty;
    double base;  // dstx at the start of the word's window
    double reach; // dstx moves by this much over the window
};

// One word copy: its pose in each half and the start of its window within the half.
struct word_track {
    word_pose first;
    word_pose second;
    int32_t window_start;
};

static const word_track text1 = {{PIC_TECHNOLOGY2_PNG, 70, 120, -100},
                                 {PIC_ANSWER_PNG, 190, 40, 130}, 2000};
static const word_track text2 = {{PIC_TECHNOLOGY2_PNG, 70, 130, -110},
                                 {PIC_ANSWER_PNG, 190, 20, 150}, 1500};
static const word_track text3 = {{PIC_POSSIBILITY_PNG, 93, 120, -80},
                                 {PIC_PROBLEMS_PNG, 210, 80, 70}, 2000};
static const word_track text4 = {{PIC_POSSIBILITY_PNG, 93, 130, -90},
                                 {PIC_PROBLEMS_PNG, 210, 70, 80}, 1500};

// cos of the half-cosine move that starts at t0.
static double move(int32_t t, int32_t t0)
{
    return cos((t - t0) * scene_pi / move_ms);
}

// The window rests, then moves over move_ms from each of these times; the last move runs on to
// the scene's end.
constexpr int32_t window_moves = 4;
constexpr int32_t move_start[window_moves] = {1250, 3250, 5250, 7250};

// One edge of the window along its path.
struct window_edge {
    int32_t rest[window_moves];   // column before each move
    double centre[window_moves];  // column in the middle of each move
    bool rightward[window_moves]; // the move's direction
};

static const window_edge left_edge = {{0, 133, 267, 133}, {66, 200, 200, 66},
                                      {true, true, false, false}};
// The line marking the right edge.
static const window_edge right_edge = {{133, 267, 399, 267}, {200, 333, 333, 200},
                                       {true, true, false, false}};

// Column of an edge at t.
static int32_t window_column(int32_t t, const window_edge &edge)
{
    int32_t k = 0;
    while (k < window_moves - 1 && t >= move_start[k] + move_ms)
        k++;
    if (t < move_start[k])
        return edge.rest[k];
    double m = move(t, move_start[k]);
    return static_cast<int32_t>(edge.rightward[k] ? edge.centre[k] - m * move_half
                                                  : m * move_half + edge.centre[k]);
}

// Left edge of the window.
static int32_t window_left(int32_t t)
{
    return window_column(t, left_edge);
}

// Column of the line marking the window's right edge.
static int32_t window_right(int32_t t)
{
    return window_column(t, right_edge);
}

// Shows the word of the current half and, inside its window, slides and pulses it.
static void word(copy_data *d, int32_t t, const word_track &track)
{
    const word_pose &pose = t < half_ms ? track.first : track.second;
    scene_show_picture(d, pose.picture);
    d->dsty = pose.dsty;
    int32_t u = t % half_ms - track.window_start;
    if (u >= 0 && u < word_window_ms) {
        double alpha = sin(u * scene_pi / word_window_ms) * word_alpha;
        d->alpha = static_cast<uint8_t>(static_cast<int16_t>(alpha));
        d->dstx = static_cast<int32_t>(pose.base +
                                       pose.reach * sin(u * scene_pi * 0.5 / word_window_ms));
    } else {
        d->alpha = 0;
    }
}

static void params_25_horizontalblur(void *data, int32_t time)
{
    blur_data *d = static_cast<blur_data *>(data);
    int32_t t = scene_time(time, part_25_start);
    int32_t next = t % flicker_ms > flicker_on_ms ? 1 : 0;
    d->src = pictures[PIC_FUEL1_JPG + t / slide_ms + next];
    double size = fabs(sin(t * scene_pi * 8 / 8000)) * pow(20 - t / 400.0, 2);
    d->size = static_cast<int32_t>(static_cast<int64_t>(size));
}

// Dims everything but the window, which is blacked out for the sharp copy to replace.
static void params_25_stripes(void *data, int32_t time)
{
    stripes_data *d = static_cast<stripes_data *>(data);
    int32_t x = window_left(scene_time(time, part_25_start));
    std::fill(d->mask, d->mask + x, dim);
    std::fill(d->mask + x, d->mask + x + window_width, 0);
    std::fill(d->mask + x + window_width, d->mask + d->width, dim);
}

static void params_25_copy_fuel(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t x = window_left(scene_time(time, part_25_start));
    d->srcx = x;
    d->dstx = x;
}

static void params_25_copy_text1(void *data, int32_t time)
{
    word(static_cast<copy_data *>(data), scene_time(time, part_25_start), text1);
}

static void params_25_copy_text2(void *data, int32_t time)
{
    word(static_cast<copy_data *>(data), scene_time(time, part_25_start), text2);
}

static void params_25_copy_text3(void *data, int32_t time)
{
    word(static_cast<copy_data *>(data), scene_time(time, part_25_start), text3);
}

static void params_25_copy_text4(void *data, int32_t time)
{
    word(static_cast<copy_data *>(data), scene_time(time, part_25_start), text4);
}

// Upper part of the scroller: rows s ... h - 1 of "binary.png", h its height.
static void params_25_copy_binary1(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_25_start);
    if (t < half_ms) {
        d->dstx = 7;
        d->dsty = 217;
    } else {
        d->dstx = 275;
        d->dsty = 7;
    }
    int32_t s = scene_scroll_offset(t, scroll_steps, scroll_step_rows);
    int32_t hb = d->src->height;
    d->srcy = s;
    d->srcheight = hb - s;
    d->dstheight = hb - s;
}

// Wrapped part: rows 0 ... s - 1, four rows below where the upper part ends.
static void params_25_copy_binary2(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_25_start);
    if (t < half_ms) {
        d->dstx = 7;
        d->dsty = 221;
    } else {
        d->dstx = 275;
        d->dsty = 11;
    }
    int32_t s = scene_scroll_offset(t, scroll_steps, scroll_step_rows);
    int32_t hb = d->src->height;
    d->srcheight = s;
    d->dstheight = s;
    d->dsty = d->dsty + hb - s;
}

static void params_25_addright(void *data, int32_t time)
{
    static_cast<add_data *>(data)->x = window_right(scene_time(time, part_25_start));
}

static void params_25_addleft(void *data, int32_t time)
{
    static_cast<add_data *>(data)->x = window_left(scene_time(time, part_25_start));
}

static void params_25_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t phase = scene_time(time, part_25_start) % half_ms;
    d->color = phase <= 511 ? static_cast<uint32_t>(255 - phase / 2) << 24 | scene_white_rgb : 0;
}

void part_25()
{
    scene_begin();
    buffer *screen = &screenbuffer;

    scene_add_flash(params_25_add);
    // The window's edge lines, a column each.
    scene_add_rectangle(params_25_addleft, screen, edge_line, 0, 0, 1, screen->height);
    scene_add_rectangle(params_25_addright, screen, edge_line, 399, 0, 1, screen->height);

    scene_add_picture(PIC_BINARY_PNG, params_25_copy_binary2, screen, 7, 217, 127);
    scene_add_picture(PIC_BINARY_PNG, params_25_copy_binary1, screen, 7, 217, 127);
    scene_add_picture(PIC_POSSIBILITY_PNG, params_25_copy_text4, screen, 0, 40, 255);
    scene_add_picture(PIC_POSSIBILITY_PNG, params_25_copy_text3, screen, 0, 40, 255);
    scene_add_picture(PIC_TECHNOLOGY2_PNG, params_25_copy_text2, screen, 0, 20, 255);
    scene_add_picture(PIC_TECHNOLOGY2_PNG, params_25_copy_text1, screen, 0, 20, 255);

    copy_data *sharp = scene_add<copy_data>(copy_new, params_25_copy_fuel);
    sharp->src = pictures[PIC_FUEL8_JPG];
    sharp->dst = screen;
    sharp->srcwidth = sharp->dstwidth = window_width;
    sharp->srcheight = sharp->dstheight = screen->height;
    sharp->alpha = 255;
    sharp->mode = copy_mode_replace;

    // The window starts at column 0, black until the first frame dims the rest.
    stripes_data *shade = scene_add_stripes(verticalstripes_new, params_25_stripes, screen,
                                            screen->width, screen->height);
    if (shade->mask) {
        std::fill(shade->mask, shade->mask + window_width, uint8_t{0});
        std::fill(shade->mask + window_width, shade->mask + shade->width, dim);
    }

    scene_add_blur(horizontalblur_new, params_25_horizontalblur, pictures[PIC_FUEL1_JPG], screen,
                   10);
}
