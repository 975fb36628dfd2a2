// flicker: the mechanisms shared by the flicker scenes 29, 31, 33 and 35 — the eye frame, the
// flicker blur, the stretch swing, the sliding word, the mixer flicker and the beat flash.
// Each scene file keeps its own parameter functions and statics and fills these with its data.
#pragma once

#include <cstdint>

#include "scenes/builders.h"

constexpr int32_t flicker_step_ms = 62;     // one photo per step
constexpr int32_t flicker_steps = 128;      // steps before the frame table starts over
constexpr int32_t flicker_mixer_steps = 32; // steps before the mixer table starts over
constexpr int8_t flicker_eye = 0;           // frame table entry: the eye frame, not a photo
constexpr int32_t flicker_double_delay = 62; // ms the second word copy trails the first

// The frame table of scenes 29 and 31: photo numbers 1.., or flicker_eye.
extern const int8_t flicker_frames[flicker_steps];

// A word that slides in over 2250 ms and fades in and out meanwhile.
struct flicker_word {
    picture_index picture;
    int32_t y;         // dsty while the word is shown
    bool from_left;    // true: dstx rises from 0; false: dstx falls from the destination's width
    int32_t distance;  // pixels travelled
};

// The two words of a scene: the first from 1750 ms, the second from 5750 ms.
struct flicker_words {
    flicker_word first;
    flicker_word second;
};

// The stretch swing's bands: near edge at 2-4 s, far edge at 6-8 s.
struct flicker_swing {
    int32_t amplitude; // pixels; the band edge moves by about half of this over a window
    int32_t inner;     // near band: position = amplitude * h + inner
    int32_t outer;     // far band: position = outer - amplitude * h
};

// The chain every flicker scene starts with, in execution order: blur, design overlay, stretch
// swing and the two sliding-word copies.
struct flicker_layers {
    effect_create blur_kind;
    effect_func blur_params;
    picture_index blur_photo;     // the blur's source until its first frame
    picture_index design;
    uint8_t design_alpha;
    effect_create stretch_kind;
    effect_func stretch_params;
    effect_func text1;            // the word
    effect_func text2;            // its double, 62 ms behind
    picture_index word;           // both copies' source until their first frame
};

// The step of the photo sequence at local time t.
int32_t flicker_step(int32_t t);
// The picture a frame table entry names: the eye frame (render buffer) or photo first + n - 1.
buffer *flicker_photo(int8_t entry, picture_index first);

// Flicker blur: shows photo, then draws one rand() for a size within the step's span.
void flicker_blur(blur_data *blur, int32_t t, buffer *photo);
// Stretch swing over the destination's extent (height for rows, width for columns).
void flicker_stretch(stretch_data *stretch, int32_t t, const flicker_swing &swing, int32_t extent);
// Sliding word, delay ms behind the first copy.
void flicker_slide(copy_data *copy, int32_t t, int32_t delay, const flicker_words &words);
// Mixer flicker: one of "mixer1.jpg" ... "mixer4.jpg" per step; only src is written.
void flicker_mixer(copy_data *copy, int32_t t);
// Beat flash; *position is the scene's beat index, which only moves forward.
void flicker_flash(add_data *flash, int32_t t, int32_t *position);

// Adds a photo copy that adds itself faintly (alpha 63, add mode) onto the screen.
void flicker_add_photo(effect_func params, picture_index photo);
// Adds the layers, the word copies first so that the blur runs first.
void flicker_add_layers(const flicker_layers &layers);
// Draws the eye picture once into the render buffer, where the blur's eye frames read it.
void flicker_eye_frame();
