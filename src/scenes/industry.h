// industry: the template behind the eight industry photo scenes (13-16, 21-24). One chain of
// eleven effects, built and animated from a record of per-scene values; each scene file holds
// its record and thin parameter functions that call the template with it.
#pragma once

#include <cstdint>

#include "effects/effect.h"

// Everything that differs between the scenes of the family.
struct industry_scene {
    int32_t start;                  // the scene's row in the timeline, ms
    int32_t background;             // picture indices
    int32_t word;
    int32_t overlay[2];
    int32_t thumbnail[3];
    bool overlay_narrow;            // overlays show only their leftmost 100 columns
    int32_t overlay_dstx[2];
    int32_t overlay_base[2];        // each overlay's dsty at local time 0; it drifts from there
    int32_t overlay_stored_dsty[2]; // dsty stored when the chain is built
    int32_t overlay1_fade_ms;       // ms per alpha step of overlay 1
    bool word_right;                // word right-aligned on the screen, else at column 0
    bool word_rising;               // words arrive from below (+m), else from above (-m)
    int32_t word_settle[2];         // rows where word 1 and word 2 come to rest
    double word_q;                  // the words are (ms before settling / word_q)^3 rows away
    int32_t thumbnail_dstx[3];
    int32_t thumbnail_dsty;
    int32_t thumbnail_threshold[3]; // ms from which each thumbnail shows
    int32_t flash_alpha;            // alpha byte of the flash at t = 0
    int32_t flash_step_ms;          // ms per step down of the flash's alpha byte
    bool stretch_down;              // smeared band below row 185, else above row 115
};

// The scene's parameter functions, one per effect of the chain.
struct industry_functions {
    effect_func background;
    effect_func blur;
    effect_func overlay1;
    effect_func overlay2;
    effect_func word1;
    effect_func word2;
    effect_func thumbnail1;
    effect_func thumbnail2;
    effect_func thumbnail3;
    effect_func stretch;
    effect_func flash;
};

// Frees the previous chain and builds the scene's eleven effects.
void industry_part(const industry_scene &scene, const industry_functions &functions);

// The template's parameter functions: (data, time) of the effect, and the scene's values.
void industry_background(void *data, int32_t time, const industry_scene &scene);
void industry_blur(void *data, int32_t time, const industry_scene &scene);
void industry_overlay1(void *data, int32_t time, const industry_scene &scene);
void industry_overlay2(void *data, int32_t time, const industry_scene &scene);
void industry_word1(void *data, int32_t time, const industry_scene &scene);
void industry_word2(void *data, int32_t time, const industry_scene &scene);
// index 0, 1 or 2: thumbnail 1, 2 or 3.
void industry_thumbnail(void *data, int32_t time, const industry_scene &scene, int32_t index);
void industry_stretch(void *data, int32_t time, const industry_scene &scene);
void industry_flash(void *data, int32_t time, const industry_scene &scene);
