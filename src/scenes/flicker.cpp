// flicker: the shared mechanisms of the flicker scenes and the tables they read.
// Everything here works on the record it is given; the beat index belongs to the caller.

#include "scenes/flicker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

constexpr int8_t E = flicker_eye; // the eye frame in the table below

const int8_t flicker_frames[flicker_steps] = {
    2, 1, 2, 1, 1, 1, 2, 1, 5, 4, 3, 2, 2, 2, E, 2,
    2, 2, 2, 2, 3, 2, 3, 2, 6, 5, 4, 3, 3, 3, 3, 3,
    4, 3, 4, 3, 3, 3, 3, 3, 7, 6, 5, 4, 5, 4, E, 4,
    4, 4, 4, 4, 5, 4, 5, 4, 8, 7, 6, 5, 5, 5, 9, 6,
    7, 6, 7, 6, 6, 6, 7, 6, 10, 9, 8, 7, 7, 7, E, 7,
    7, 7, 7, 7, 8, 7, 8, 7, 11, 10, 9, 8, 8, 8, 8, 8,
    9, 8, 9, 8, 8, 8, 9, 8, 12, 11, 10, 9, 10, 9, E, 9,
    9, 9, 9, 9, 10, 9, 10, 9, 13, 12, 11, 10, 9, 8, 7, 6,
};

// Upper bound of the random blur size in each step; 1 leaves the photo sharp.
static const int32_t spans[flicker_steps] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    160, 120, 160, 120, 80, 40, 160, 120, 80, 40, 160, 120, 80, 40,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    160, 120, 80, 40, 160, 120, 80, 40, 160, 120, 80, 40,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    160, 120, 160, 120, 80, 40, 160, 120, 80, 40, 160, 120, 80, 40,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    160, 120, 80, 40, 160, 120, 80, 40, 160, 120, 80, 40,
};

// Local times of the beats, ms. The last one lies past the scene and only ends the search.
static const int32_t beats[] = {0, 2750, 3000, 3375, 3625, 3875, 6750, 7000, 7375, 7625, 7875, 12000};

// Mixer photo numbers ("mixer1.jpg" ...), one per step.
static const int8_t mixer_frames[flicker_mixer_steps] = {
    1, 2, 1, 2, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4,
    4, 4, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 3, 4, 4, 4,
};

constexpr int32_t slide_ms = 2250;           // length of a word's slide and fade
constexpr int32_t word_fade_max = 63;        // the words' alpha at the middle of the slide
constexpr int32_t first_word_ms = 1750;      // local time the first word starts to slide
constexpr int32_t second_word_ms = 5750;     // local time the second word starts to slide
constexpr int32_t word_row = 135;            // dsty of the word copies until their first frame
constexpr int32_t near_band_ms = 2000;       // the stretch swing's windows, 2000 ms each
constexpr int32_t far_band_ms = 6000;
constexpr int32_t swing_ms = 2000;
constexpr int32_t flash_ms = 256;            // a beat's flash fades out over this
constexpr uint8_t photo_alpha = 63;          // strength of the added mixer and synth photos
constexpr uint8_t eye_alpha = 128;           // strength of the eye picture in the render buffer

int32_t flicker_step(int32_t t)
{
    return (t / flicker_step_ms) % flicker_steps;
}

buffer *flicker_photo(int8_t entry, picture_index first)
{
    if (entry == flicker_eye)
        return renderbuffer();
    return pictures[first + entry - 1];
}

void flicker_blur(blur_data *blur, int32_t t, buffer *photo)
{
    blur->src = photo;
    int32_t r = rand();
    blur->size = r % spans[flicker_step(t)] + 1;
}

void flicker_stretch(stretch_data *stretch, int32_t t, const flicker_swing &swing, int32_t extent)
{
    if (t < near_band_ms) {
        stretch->position = 0;
        stretch->length = 0;
    } else if (t < near_band_ms + swing_ms) {
        // h falls from 1 to just above 0.5 over the window; the band runs from row or
        // column 0 up to position.
        double h = cos((t - near_band_ms) * scene_pi / 3 / swing_ms);
        stretch->position = static_cast<int32_t>(h * swing.amplitude + swing.inner);
        stretch->length = -stretch->position;
    } else if (t < far_band_ms) {
        stretch->position = 0;
        stretch->length = 0;
    } else if (t < far_band_ms + swing_ms) {
        // The band runs from position to the far edge.
        double h = cos((t - far_band_ms) * scene_pi / 3 / swing_ms);
        stretch->position = static_cast<int32_t>(swing.outer - h * swing.amplitude);
        stretch->length = extent - stretch->position;
    }
}

// Shows a word at rest: invisible, at its row, with its own size.
static void word_rest(copy_data *copy, const flicker_word &word)
{
    copy->alpha = 0;
    scene_show_picture(copy, word.picture);
    copy->dsty = word.y;
}

// Moves a word a ms into its slide and fades it.
static void word_slide(copy_data *copy, int32_t a, const flicker_word &word)
{
    double s = sin(a * scene_pi * 0.5 / slide_ms);
    if (word.from_left) {
        copy->dstx = static_cast<int32_t>(word.distance * s);
    } else {
        double w = copy->dst->width;
        copy->dstx = static_cast<int32_t>(w - s * word.distance);
    }
    copy->alpha = static_cast<uint8_t>(static_cast<int32_t>(sin(a * scene_pi / slide_ms) * word_fade_max));
}

void flicker_slide(copy_data *copy, int32_t t, int32_t delay, const flicker_words &words)
{
    if (t < first_word_ms + delay)
        word_rest(copy, words.first);
    else if (t < first_word_ms + slide_ms + delay)
        word_slide(copy, t - first_word_ms - delay, words.first);
    else if (t < second_word_ms + delay)
        word_rest(copy, words.second);
    else if (t < second_word_ms + slide_ms + delay)
        word_slide(copy, t - second_word_ms - delay, words.second);
}

void flicker_mixer(copy_data *copy, int32_t t)
{
    int32_t k = (t / flicker_step_ms) % flicker_mixer_steps;
    copy->src = pictures[PIC_MIXER1_JPG + mixer_frames[k] - 1];
}

void flicker_flash(add_data *flash, int32_t t, int32_t *position)
{
    int32_t i = *position;
    while (beats[i + 1] <= t)
        i++;
    if (i != *position)
        *position = i;
    int32_t d = t - beats[i];
    if (d >= flash_ms)
        flash->color = 0;
    else if (i == 0)
        flash->color = static_cast<uint32_t>(255 - d) << 24 | scene_white_rgb;
    else
        flash->color = static_cast<uint32_t>(127 - d / 2) << 24 | scene_white_rgb;
}

void flicker_add_photo(effect_func params, picture_index photo)
{
    scene_add_picture(photo, params, &screenbuffer, 0, 0, photo_alpha)->mode = copy_mode_add;
}

// Adds one sliding-word copy showing word on the screen.
static void add_word(effect_func params, picture_index word)
{
    scene_add_picture(word, params, &screenbuffer, 0, word_row);
}

void flicker_add_layers(const flicker_layers &layers)
{
    add_word(layers.text2, layers.word);
    add_word(layers.text1, layers.word);

    scene_add_stretch(layers.stretch_kind, layers.stretch_params, &screenbuffer);
    scene_add_picture(layers.design, nullptr, &screenbuffer, 0, 0, layers.design_alpha);
    scene_add_blur(layers.blur_kind, layers.blur_params, pictures[layers.blur_photo],
                   &screenbuffer, 1);
}

void flicker_eye_frame()
{
    copy_data eye{};
    eye.src = pictures[PIC_EYE_JPG];
    eye.dst = renderbuffer();
    eye.srcwidth = eye.src->width;
    eye.srcheight = eye.src->height;
    eye.dstwidth = eye.dst->width;
    eye.dstheight = eye.dst->height;
    eye.alpha = eye_alpha;
    eye.mode = copy_mode_replace;
    copy_run(&eye, 0);
}
