// effect: the effect record, the effect list and the parameter records of the eight kinds.
// A scene builds a list of effects; the frame loop calls each effect's params, then its run.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"

struct effect;

// Render and parameter functions both take the kind's parameter record and the frame's time (ms).
typedef void (*effect_func)(void *data, int32_t time);
// A kind's constructor fills an effect, leaving data null when its parameter record cannot be
// allocated; its free function releases what the kind allocated.
typedef void (*effect_create)(effect *e);
typedef void (*effect_destroy)(effect *e);

struct effect {
    effect_func run;        // the kind's render function
    effect_func params;     // called before run every frame, or null
    effect_create create;   // the constructor that filled this record (identifies the kind)
    effect_destroy destroy; // the kind's free function, or null
    void *data;             // the kind's parameter record, owned by the effect
};

struct effectlistentry {
    struct effect *effect;  // owned by the node
    effectlistentry *next;  // null at the tail
};

// Parameter records, zero-filled by each kind's constructor.

// How a same-sized copy composites: the values of copy_data's mode field.
enum copy_mode : uint8_t {
    copy_mode_blend = 0,   // mixes the source into the destination
    copy_mode_add = 1,     // adds the weighted source to the destination
    copy_mode_replace = 2, // writes the source scaled by alpha; alpha 0 clears to black
};

struct copy_data {
    buffer *src;
    buffer *dst;
    int32_t srcx, srcy;
    int32_t dstx, dsty;
    int32_t srcwidth, srcheight;
    int32_t dstwidth, dstheight;
    uint8_t alpha;  // global opacity 0..255
    uint8_t mode;   // a copy_mode
    uint8_t smooth; // scaled copies: 0 nearest, otherwise bilinear
};

struct add_data {
    buffer *dst;
    uint32_t color; // 0xAARRGGBB; alpha scales the colour before the add
    int32_t x, y;
    int32_t width, height;
};

struct blur_data {
    buffer *src;
    buffer *dst;  // may be src
    int32_t size; // window length in pixels; 2 or less copies
};

struct stretch_data {
    buffer *dst;
    int32_t position; // the line that is repeated
    int32_t length;   // > 0: right/down from position; <= 0: left/up, ending before it
};

struct stripes_data {
    buffer *dst;
    int32_t x, y;
    int32_t width, height;
    uint8_t *mask; // one byte per column (vertical) or row (horizontal), owned by the effect
};

// True when a scaled copy cut at the right or bottom edge keeps the fraction of the reduced
// source size (the Mac OS X build defines VKR_COPY_KEEPS_FRACTION); false when it truncates it
// to whole pixels (the reference build).
#ifdef VKR_COPY_KEEPS_FRACTION
constexpr bool copy_keeps_fraction = true;
#else
constexpr bool copy_keeps_fraction = false;
#endif

// The current scene's chain, or null. The scene that built it owns it.
extern effectlistentry *effectlist;

// Set when memory that a scene's chain or an effect's drawing needed could not be had; what
// needed it was left out. The program's entry checks it after each scene function and each
// effect walk and then ends with "Couldn't allocate memory".
extern bool effect_allocationfailed;

// Allocates a zero-filled effect, runs the constructor on it, then stores params. Returns null,
// having freed what it made, when the effect or its parameter record cannot be allocated.
effect *effect_new(effect_create create, effect_func params);
// Calls the effect's destroy, then releases the record; null does nothing.
void effect_free(effect *e);
// Allocates a node holding e in front of next; null when it cannot be allocated.
effectlistentry *effectlistentry_new(effect *e, effectlistentry *next);
// Frees every node of the list with its effect; callers reset their list pointer.
void effectlist_free(effectlistentry *list);
// Frees the current scene's chain, if any, and empties effectlist.
void effectlist_clear();
// Runs one frame of a list: for each effect from the head, params then run, both with time.
void effectlist_run(effectlistentry *list, int32_t time);
// A frame of a list without drawing: each effect's params with time, from the head. A seek
// brings a scene's parameter records to a later time this way.
void effectlist_params(effectlistentry *list, int32_t time);

// The eight kinds: constructor, render function and free function each.
void copy_new(effect *e);
void copy_run(void *data, int32_t time);
void copy_free(effect *e);
void add_new(effect *e);
void add_run(void *data, int32_t time);
void add_free(effect *e);
void verticalblur_new(effect *e);
void verticalblur_run(void *data, int32_t time);
void verticalblur_free(effect *e);
void horizontalblur_new(effect *e);
void horizontalblur_run(void *data, int32_t time);
void horizontalblur_free(effect *e);
void horizontalstretch_new(effect *e);
void horizontalstretch_run(void *data, int32_t time);
void horizontalstretch_free(effect *e);
void verticalstretch_new(effect *e);
void verticalstretch_run(void *data, int32_t time);
void verticalstretch_free(effect *e);
void verticalstripes_new(effect *e);
void verticalstripes_run(void *data, int32_t time);
void verticalstripes_free(effect *e);
void horizontalstripes_new(effect *e);
void horizontalstripes_run(void *data, int32_t time);
void horizontalstripes_free(effect *e);
