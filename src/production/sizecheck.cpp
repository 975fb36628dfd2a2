// sizecheck: the size table of the pictures and the check that refuses a picture breaking it.
// Every entry states what a scene's copies, blurs and pans read, so that a data/ folder of the
// user's own pictures is refused with one line instead of reading outside a picture.

#include "production/sizecheck.h"

#include <cstdio>
#include <cstdlib>

#include "production/production.h"

namespace {

enum sizekind : int32_t {
    SIZE_BOUNDS,      // within the bounds below
    SIZE_SAMEAS,      // exactly the size of picture `other`
    SIZE_ATLEASTAS,   // at least the size of picture `other`, in both directions
};

// One rule for the pictures first .. last. A bound of 0 leaves that side open.
struct sizerule {
    int32_t first, last;
    sizekind kind;
    int32_t minwidth, minheight;
    int32_t maxwidth, maxheight;
    int32_t other;
};

constexpr sizerule exactly(int32_t first, int32_t last, int32_t w, int32_t h)
{
    return {first, last, SIZE_BOUNDS, w, h, w, h, -1};
}
constexpr sizerule atleast(int32_t first, int32_t last, int32_t w, int32_t h)
{
    return {first, last, SIZE_BOUNDS, w, h, 0, 0, -1};
}
constexpr sizerule atmost(int32_t first, int32_t last, int32_t w, int32_t h)
{
    return {first, last, SIZE_BOUNDS, 0, 0, w, h, -1};
}
// A blur reads its source as destination-sized rows: the same width, at least as many rows.
constexpr sizerule blursource(int32_t first, int32_t last)
{
    return {first, last, SIZE_BOUNDS, renderwidth, renderheight, renderwidth, 0, -1};
}
constexpr sizerule sameas(int32_t first, int32_t last, int32_t other)
{
    return {first, last, SIZE_SAMEAS, 0, 0, 0, 0, other};
}
constexpr sizerule atleastas(int32_t picture, int32_t other)
{
    return {picture, picture, SIZE_ATLEASTAS, 0, 0, 0, 0, other};
}

constexpr int32_t W = renderwidth;
constexpr int32_t H = renderheight;
// Thumbnails stand in slots 41 columns apart, the last at column 359 and row 259.
constexpr int32_t thumbnail_side = 41;
// binary.png scrolls in 11-row steps: scene 17 cycles 6 steps over its first Hb - 11 rows plus
// a 4-row gap (Hb - 7 rows), scene 25 cycles 7 steps over all Hb rows plus the gap (Hb + 4).
// Both loops close seamlessly only when those are 66 and 77 rows.
constexpr int32_t binary_height = 73;

const sizerule sizerules[] = {
    // Scene 03 pans a 400 x 300 window of the photo up to column 139.
    atleast(PIC_SHIPYARD1_JPG, PIC_SHIPYARD1_JPG, W + 139, H),
    // Scene 05 pans both of its copies of the photo up to column 79.
    atleast(PIC_FACTORY1_JPG, PIC_FACTORY1_JPG, W + 79, H),
    // Scene 07 replaces the render buffer with the top-left 400 x 300 of it.
    atleast(PIC_FACTORY1_PNG, PIC_FACTORY1_PNG, W, H),
    // Scene 07 grows the title centred on the screen by a scaled copy, which must start
    // inside the screen.
    atmost(PIC_OSTREL_PNG, PIC_OSTREL_PNG, W, H),
    // Scene 27's montage takes the top-left 400 x 300 of each of its sixteen photos; the
    // industry scenes also pan their backgrounds' 400 x 300 window to the right edge.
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
    // Scene 09's slide show switches the photo but keeps the size of traffic1.jpg.
    sameas(PIC_TRAFFIC2_JPG, PIC_TRAFFIC8_JPG, PIC_TRAFFIC1_JPG),
    // Scenes 13, 15, 21 and 23 draw the leftmost 100 columns of the two strips.
    atleast(PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG, 100, 0),
    // The industry scenes' thumbnails.
    atmost(PIC_FACTORY2SMALL1_PNG, PIC_FACTORY2SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_CRANE1SMALL1_PNG, PIC_CRANE1SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_FACTORY3SMALL1_PNG, PIC_FACTORY3SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_TRAFFIC9SMALL1_PNG, PIC_TRAFFIC9SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_FACTORY4SMALL1_PNG, PIC_FACTORY4SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_CRANE2SMALL1_PNG, PIC_CRANE2SMALL3_PNG, thumbnail_side, thumbnail_side),
    atmost(PIC_POWERSTATIONSMALL1_PNG, PIC_POWERSTATIONSMALL3_PNG, thumbnail_side,
           thumbnail_side),
    atmost(PIC_TRAFFIC10SMALL1_PNG, PIC_TRAFFIC10SMALL3_PNG, thumbnail_side, thumbnail_side),
    // Scene 17 cross-fades the laptop photos by alpha, which only an unscaled copy applies.
    exactly(PIC_LAPTOP1_JPG, PIC_LAPTOP16_JPG, W, H),
    // Scene 19 blurs the overlay into the render buffer.
    blursource(PIC_GLOBALCOVERAGE_PNG, PIC_GLOBALCOVERAGE_PNG),
    // Scene 25 blurs the fuel photos onto the screen (and reads fuel8.jpg up to column 399).
    blursource(PIC_FUEL1_JPG, PIC_FUEL9_JPG),
    // The scroller of scenes 17 and 25.
    exactly(PIC_BINARY_PNG, PIC_BINARY_PNG, 0, binary_height),
    // The flicker blurs of scenes 29, 31, 33 and 35.
    blursource(PIC_STAIRS1_JPG, PIC_STAIRS13_JPG),
    blursource(PIC_BASEMENT1_JPG, PIC_BASEMENT13_JPG),
    blursource(PIC_ELEVATOR1_JPG, PIC_ELEVATOR9_JPG),
    blursource(PIC_HARVIK1_JPG, PIC_HARVIK8_JPG),
    // Scene 37 pans a 400 x 300 window of the panorama up to column 759.
    atleast(PIC_LAPINKULTA_JPG, PIC_LAPINKULTA_JPG, W + 759, H),
    // Scene 37's thumbnails: each slot keeps the size of its first picture.
    atmost(PIC_LAPINKULTASMALL1_PNG, PIC_LAPINKULTASMALL12_PNG, thumbnail_side, thumbnail_side),
    atleastas(PIC_LAPINKULTASMALL4_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL7_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL10_PNG, PIC_LAPINKULTASMALL1_PNG),
    atleastas(PIC_LAPINKULTASMALL5_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL8_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL11_PNG, PIC_LAPINKULTASMALL2_PNG),
    atleastas(PIC_LAPINKULTASMALL6_PNG, PIC_LAPINKULTASMALL3_PNG),
    atleastas(PIC_LAPINKULTASMALL9_PNG, PIC_LAPINKULTASMALL3_PNG),
    atleastas(PIC_LAPINKULTASMALL12_PNG, PIC_LAPINKULTASMALL3_PNG),
    // Scene 37 adds the full 400 x 300 of each water photo.
    atleast(PIC_WATER1_JPG, PIC_WATER4_JPG, W, H),
    // Scene 41 blurs the help photos into the render buffer.
    blursource(PIC_HELP1_JPG, PIC_HELP4_JPG),
    // Scene 27 switches the design pictures but keeps the size of design5.jpg.
    atleastas(PIC_DESIGN6_JPG, PIC_DESIGN5_JPG),
    atleastas(PIC_DESIGN7_JPG, PIC_DESIGN5_JPG),
    atleastas(PIC_DESIGN8_JPG, PIC_DESIGN5_JPG),
    // Scenes 33 and 35 switch the mixer photos but keep the size of mixer1.jpg.
    atleastas(PIC_MIXER2_JPG, PIC_MIXER1_JPG),
    atleastas(PIC_MIXER3_JPG, PIC_MIXER1_JPG),
    atleastas(PIC_MIXER4_JPG, PIC_MIXER1_JPG),
    // Scene 35 switches to the x5 photos but keeps the size of eps.jpg.
    atleastas(PIC_X51_JPG, PIC_EPS_JPG),
    atleastas(PIC_X52_JPG, PIC_EPS_JPG),
    // Scene 45 fades the end picture by the copy's alpha, which only an unscaled copy applies.
    exactly(PIC_ENDSCREEN_PNG, PIC_ENDSCREEN_PNG, W, H),
};

// How one side is bounded: 0 open, 1 exactly, 2 at least, 3 at most.
int32_t sidekind(int32_t lo, int32_t hi)
{
    if (lo && lo == hi)
        return 1;
    if (lo && !hi)
        return 2;
    if (!lo && hi)
        return 3;
    return 0;
}

const char *const sidewords[] = {"", "exactly", "at least", "at most"};

// The size a bounds rule asks for, in words: "at least 539x300", "exactly 400 wide and at
// least 300 high".
void describebounds(const sizerule &r, char *out, size_t size)
{
    int32_t wk = sidekind(r.minwidth, r.maxwidth);
    int32_t hk = sidekind(r.minheight, r.maxheight);
    int32_t w = wk == 3 ? r.maxwidth : r.minwidth;
    int32_t h = hk == 3 ? r.maxheight : r.minheight;
    if (wk && wk == hk)
        snprintf(out, size, "%s %dx%d", sidewords[wk], w, h);
    else if (wk && hk)
        snprintf(out, size, "%s %d wide and %s %d high", sidewords[wk], w, sidewords[hk], h);
    else if (wk)
        snprintf(out, size, "%s %d wide", sidewords[wk], w);
    else
        snprintf(out, size, "%s %d high", sidewords[hk], h);
}

bool within(int32_t value, int32_t lo, int32_t hi)
{
    return value >= lo && (!hi || value <= hi);
}

// Whether picture p of pics keeps rule r; when it does not, the needed size in words.
bool keeps(const sizerule &r, buffer *const *pics, int32_t p, char *needed, size_t size)
{
    const buffer *b = pics[p];
    if (r.kind == SIZE_BOUNDS) {
        if (within(b->width, r.minwidth, r.maxwidth) && within(b->height, r.minheight, r.maxheight))
            return true;
        describebounds(r, needed, size);
        return false;
    }
    const buffer *o = pics[r.other];
    bool ok = r.kind == SIZE_SAMEAS ? b->width == o->width && b->height == o->height
                                    : b->width >= o->width && b->height >= o->height;
    if (ok)
        return true;
    snprintf(needed, size, "%sthe size of %s (%dx%d)", r.kind == SIZE_SAMEAS ? "" : "at least ",
             picture_filenames[r.other], o->width, o->height);
    return false;
}

} // namespace

bool production_findsizeviolation(buffer *const *pics, sizeviolation *v)
{
    char needed[sizecheck_message_size];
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

void production_checksizes()
{
    sizeviolation v;
    if (production_findsizeviolation(pictures, &v))
        return;
    fputs(v.message, stderr);
    exit(1);
}
