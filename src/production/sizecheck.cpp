// sizecheck: the size table of the pictures and the check that refuses a picture breaking it.
// Every entry states what a scene's copies, blurs and pans would read or write outside a picture
// without it, so that a data/ folder of the user's own pictures is refused with one line instead.
// Sizes that only change how a scene looks (a scaled copy instead of an unscaled one, a sheared
// blur, a thumbnail overlapping its neighbour) are not refused.

#include "production/sizecheck.h"

#include <cstdio>

#include "production/production.h"

namespace {

enum sizekind : int32_t {
    SIZE_ATLEAST,     // at least minwidth wide and minheight high
    SIZE_ATLEASTAS,   // at least the size of picture `other`, in both directions
    SIZE_AREA,        // at least minwidth * minheight pixels in all, in any shape
};

// One rule for the pictures first .. last. A bound of 0 leaves that side open.
struct sizerule {
    int32_t first, last;
    sizekind kind;
    int32_t minwidth, minheight;
    int32_t other;
};

constexpr sizerule atleast(int32_t first, int32_t last, int32_t w, int32_t h)
{
    return {first, last, SIZE_ATLEAST, w, h, -1};
}
// A blur reads its source as rows of its 400 x 300 destination's width, one after the other:
// the source must hold as many pixels (another width only shears the picture).
constexpr sizerule blursource(int32_t first, int32_t last)
{
    return {first, last, SIZE_AREA, renderwidth, renderheight, -1};
}
constexpr sizerule atleastas(int32_t first, int32_t last, int32_t other)
{
    return {first, last, SIZE_ATLEASTAS, 0, 0, other};
}

constexpr int32_t W = renderwidth;
constexpr int32_t H = renderheight;
// binary.png scrolls in 11-row steps and wraps its first rows below: scene 25's seventh step
// copies rows 0 .. 65 (scene 17's sixth rows 0 .. 54). Another height than 73 only makes the
// loop jump.
constexpr int32_t binary_min_height = 66;

// What each entry keeps from happening: a smaller picture would be read past its right or
// bottom edge, that is from the next row or, for the last rows, past the end of its pixels.
const sizerule sizerules[] = {
    // Scene 03 pans a 400 x 300 window of the photo up to column 139.
    atleast(PIC_SHIPYARD1_JPG, PIC_SHIPYARD1_JPG, W + 139, H),
    // Scene 05 pans both of its copies of the photo up to column 79.
    atleast(PIC_FACTORY1_JPG, PIC_FACTORY1_JPG, W + 79, H),
    // Scene 07 replaces the render buffer with the top-left 400 x 300 of it.
    atleast(PIC_FACTORY1_PNG, PIC_FACTORY1_PNG, W, H),
    // Scene 27's montage takes the top-left 400 x 300 of each of its sixteen photos (the
    // others are kept to larger sizes below); the industry scenes also pan their backgrounds'
    // 400 x 300 window to the right edge.
    atleast(PIC_TRAFFIC1_JPG, PIC_TRAFFIC1_JPG, W, H),
    atleast(PIC_TRAIN_JPG, PIC_TRAIN_JPG, W, H),
    atleast(PIC_FACTORY2_JPG, PIC_FACTORY2_JPG, W, H),
    atleast(PIC_CRANE1_JPG, PIC_CRANE1_JPG, W, H),
    atleast(PIC_FACTORY3_JPG, PIC_FACTORY3_JPG, W, H),
    atleast(PIC_TRAFFIC9_JPG, PIC_TRAFFIC9_JPG, W, H),
    atleast(PIC_MOTHERBOARD_JPG, PIC_MOTHERBOARD_JPG, W, H),
    atleast(PIC_PHONE_JPG, PIC_PHONE_JPG, W, H),
    atleast(PIC_FACTORY4_JPG, PIC_FACTORY4_JPG, W, H),
    atleast(PIC_CRANE2_JPG, PIC_CRANE2_JPG, W, H),
    atleast(PIC_POWERSTATION_JPG, PIC_POWERSTATION_JPG, W, H),
    atleast(PIC_TRAFFIC10_JPG, PIC_TRAFFIC10_JPG, W, H),
    atleast(PIC_LAPTOP9_JPG, PIC_LAPTOP9_JPG, W, H),
    atleast(PIC_FUEL1_JPG, PIC_FUEL1_JPG, W, H),
    // Scene 09's slide show switches the photo but keeps the size of traffic1.jpg.
    atleastas(PIC_TRAFFIC2_JPG, PIC_TRAFFIC8_JPG, PIC_TRAFFIC1_JPG),
    // Scenes 13, 15, 21 and 23 draw the leftmost 100 columns of the two strips.
    atleast(PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG, 100, 0),
    // Scene 19 blurs the overlay into the render buffer.
    blursource(PIC_GLOBALCOVERAGE_PNG, PIC_GLOBALCOVERAGE_PNG),
    // Scene 25 blurs the fuel photos onto the screen, and its sharp window reads fuel8.jpg's
    // columns up to 399 on all 300 rows.
    blursource(PIC_FUEL1_JPG, PIC_FUEL9_JPG),
    atleast(PIC_FUEL8_JPG, PIC_FUEL8_JPG, W, H),
    // The scroller of scenes 17 and 25 copies its first rows up to its deepest step.
    atleast(PIC_BINARY_PNG, PIC_BINARY_PNG, 0, binary_min_height),
    // The flicker blurs of scenes 29, 31, 33 and 35.
    blursource(PIC_STAIRS1_JPG, PIC_STAIRS13_JPG),
    blursource(PIC_BASEMENT1_JPG, PIC_BASEMENT13_JPG),
    blursource(PIC_ELEVATOR1_JPG, PIC_ELEVATOR9_JPG),
    blursource(PIC_HARVIK1_JPG, PIC_HARVIK8_JPG),
    // Scene 37 pans a 400 x 300 window of the panorama up to column 759.
    atleast(PIC_LAPINKULTA_JPG, PIC_LAPINKULTA_JPG, W + 759, H),
    // Scene 37's thumbnails: each slot keeps the size of its first picture.
    atleastas(PIC_LAPINKULTASMALL4_PNG, PIC_LAPINKULTASMALL4_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL7_PNG, PIC_LAPINKULTASMALL7_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL10_PNG, PIC_LAPINKULTASMALL10_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL5_PNG, PIC_LAPINKULTASMALL5_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL8_PNG, PIC_LAPINKULTASMALL8_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL11_PNG, PIC_LAPINKULTASMALL11_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL6_PNG, PIC_LAPINKULTASMALL6_PNG, PIC_LAPINKULTASMALL3_PNG),
    atleastas(PIC_LAPINKULTASMALL9_PNG, PIC_LAPINKULTASMALL9_PNG, PIC_LAPINKULTASMALL3_PNG),
    atleastas(PIC_LAPINKULTASMALL12_PNG, PIC_LAPINKULTASMALL12_PNG, PIC_LAPINKULTASMALL3_PNG),
    // Scene 37 adds the full 400 x 300 of each water photo.
    atleast(PIC_WATER1_JPG, PIC_WATER4_JPG, W, H),
    // Scene 41 blurs the help photos into the render buffer.
    blursource(PIC_HELP1_JPG, PIC_HELP4_JPG),
    // Scene 27 switches the design pictures but keeps the size of design5.jpg.
    atleastas(PIC_DESIGN6_JPG, PIC_DESIGN8_JPG, PIC_DESIGN5_JPG),
    // Scenes 33 and 35 switch the mixer photos but keep the size of mixer1.jpg.
    atleastas(PIC_MIXER2_JPG, PIC_MIXER4_JPG, PIC_MIXER1_JPG),
    // Scene 35 switches to the x5 photos but keeps the size of eps.jpg.
    atleastas(PIC_X51_JPG, PIC_X52_JPG, PIC_EPS_JPG),
};

// Whether picture p of pics keeps rule r; when it does not, the needed size in words.
bool keeps(const sizerule &r, buffer *const *pics, int32_t p, char *needed, size_t size)
{
    const buffer *b = pics[p];
    switch (r.kind) {
    case SIZE_ATLEAST:
        if (b->width >= r.minwidth && b->height >= r.minheight)
            return true;
        if (r.minwidth && r.minheight)
            snprintf(needed, size, "at least %dx%d", r.minwidth, r.minheight);
        else if (r.minwidth)
            snprintf(needed, size, "at least %d wide", r.minwidth);
        else
            snprintf(needed, size, "at least %d high", r.minheight);
        return false;
    case SIZE_AREA:
        if (static_cast<int64_t>(b->width) * b->height >= static_cast<int64_t>(r.minwidth) * r.minheight)
            return true;
        snprintf(needed, size, "at least as many pixels as %dx%d", r.minwidth, r.minheight);
        return false;
    case SIZE_ATLEASTAS:
        break;
    }
    const buffer *o = pics[r.other];
    if (b->width >= o->width && b->height >= o->height)
        return true;
    snprintf(needed, size, "at least the size of %s (%dx%d)", picture_filenames[r.other], o->width, o->height);
    return false;
}

} // namespace

bool production_findsizeviolation(buffer *const *pics, sizeviolation *v)
{
    // What a rule asks for is a short phrase; the whole line has room for it and the name.
    char needed[sizecheck_message_size / 2];
    for (int32_t p = 0; p < PIC_COUNT; p++) {
        for (const sizerule &r : sizerules) {
            if (p < r.first || p > r.last || keeps(r, pics, p, needed, sizeof needed))
                continue;
            v->picture = p;
            snprintf(v->message, sizeof v->message, "Couldn't use data/%s: it is %dx%d, the demo needs %s\n",
                     picture_filenames[p], pics[p]->width, pics[p]->height, needed);
            return false;
        }
    }
    v->picture = -1;
    v->message[0] = '\0';
    return true;
}
