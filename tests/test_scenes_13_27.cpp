// Scenes 13 to 27: the chains their scene functions build, the fields their parameter
// functions write at the breakpoints, the random draws in order, and a few whole frames
// whose pixels the scenes make certain (the smeared band, the white flash, the closing lines).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "effects/effect.h"
#include "production/production.h"
#include "runtime/main.h"
#include "scenechain.h"
#include "scenefixture.h"
#include "scenes/parts.h"

namespace {

using sizes = std::map<int32_t, std::pair<int32_t, int32_t>>;

// The tests subtract the 400-column screen from this width to get the photo's right-hand part: 640
// - 400 = 240 is both the srcx expected from 2000 ms on and the shift used when comparing pixels.
constexpr int32_t photo_width = 640; // the family's background photos, wider than the screen

// Picture sizes the scenes assume: full-screen photos, photo windows wider than the screen.
sizes scene_sizes()
{
    sizes s;
    for (int32_t p : {PIC_FACTORY2_JPG, PIC_CRANE1_JPG, PIC_FACTORY3_JPG, PIC_TRAFFIC9_JPG,
                      PIC_FACTORY4_JPG, PIC_CRANE2_JPG, PIC_POWERSTATION_JPG, PIC_TRAFFIC10_JPG})
        s[p] = {photo_width, 300};
    for (int32_t p : {PIC_FACTORY1_JPG, PIC_TRAFFIC1_JPG, PIC_TRAIN_JPG, PIC_SHIPYARD1_JPG,
                      PIC_EYE_JPG, PIC_GLOBALCOVERAGE_PNG})
        s[p] = {400, 300};
    // This loop and the ones over the fuel, small and design pictures add an index to the first
    // id, so the ids of each series must be consecutive, in the order the tests count them.
    for (int32_t i = 0; i < 16; i++)
        s[PIC_LAPTOP1_JPG + i] = {400, 300};
    for (int32_t i = 0; i < 9; i++)
        s[PIC_FUEL1_JPG + i] = {400, 300};
    s[PIC_MOTHERBOARD_JPG] = {500, 375};
    s[PIC_PHONE_JPG] = {320, 240};
    s[PIC_ENERGY_PNG] = {120, 30};
    s[PIC_MACHINERY_PNG] = {170, 31};
    s[PIC_ELECTRICITY_PNG] = {180, 32};
    s[PIC_TECHNOLOGY_PNG] = {190, 33};
    s[PIC_BULLSHITBLACK_PNG] = {160, 40};
    s[PIC_BULLSHITWHITE_PNG] = {150, 41};
    // Three thumbnails of 36 columns placed 41 apart leave gaps of 5: from dstx 277 they start at
    // 277, 318 and 359, and the last one ends 5 columns short of the right edge.
    for (int32_t first : {PIC_FACTORY2SMALL1_PNG, PIC_CRANE1SMALL1_PNG, PIC_FACTORY3SMALL1_PNG,
                          PIC_TRAFFIC9SMALL1_PNG, PIC_FACTORY4SMALL1_PNG, PIC_CRANE2SMALL1_PNG,
                          PIC_POWERSTATIONSMALL1_PNG, PIC_TRAFFIC10SMALL1_PNG})
        for (int32_t i = 0; i < 3; i++)
            s[first + i] = {36, 36};
    s[PIC_MOBILE_PNG] = {100, 20};
    s[PIC_COMPUTING_PNG] = {110, 22};
    s[PIC_WHENEVER_PNG] = {120, 24};
    s[PIC_WHEREEVER_PNG] = {130, 26};
    s[PIC_PHONEBOX_PNG] = {134, 200};
    // The scroller tests of scenes 17 and 25 derive their expected rows from this height of 90. It
    // must stay larger than the biggest scroll step plus the 11 rows scene 17 cuts off; otherwise
    // the expected srcheight would turn negative.
    s[PIC_BINARY_PNG] = {60, 90};
    s[PIC_TECHNOLOGY2_PNG] = {150, 20};
    s[PIC_POSSIBILITY_PNG] = {140, 21};
    s[PIC_ANSWER_PNG] = {100, 22};
    s[PIC_PROBLEMS_PNG] = {120, 23};
    for (int32_t i = 0; i < 4; i++)
        s[PIC_DESIGN5_JPG + i] = {200, 150};
    return s;
}

std::vector<uint8_t> mask_of(size_t n, int32_t bytes)
{
    // The caller must pass the real mask length, as nothing here checks it: 300 bytes for
    // horizontal stripes (one per row), 400 for vertical ones (one per column). The bytes are
    // copied, so a later scene_params call does not change a result already taken.
    const uint8_t *m = scene_record<stripes_data>(n)->mask;
    return std::vector<uint8_t>(m, m + bytes);
}

// Every pixel of the screen is v.
void expect_screen_all(const scene_fixture &f, uint32_t v)
{
    // Mismatches are counted and checked once, so a wrong frame gives a single failure with the
    // number of bad pixels instead of one message per pixel.
    int32_t wrong = 0;
    for (uint32_t p : f.screen)
        wrong += p != v;
    EXPECT_EQ(wrong, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The industry photo family: scenes 13, 14, 15, 16, 21, 22, 23, 24.

namespace {

// One record holds what differs between the eight scenes, and the tests loop over the records.
// Local times in the tests are relative to start, so scene_params always gets start + t. The table
// below fills the record by position, so a field added in the middle needs a value at the same
// place in every row.
struct family_scene {
    const char *name;
    void (*part)();
    int32_t start;
    int32_t background, word, overlay[2], small[3];
    // When set, both overlay copies take 100 columns of their picture; otherwise they take its
    // full width.
    bool narrow;                 // overlays only 100 columns wide
    int32_t overlay_dstx[2];
    int32_t base[2];             // the overlays' dsty at local time 0
    // Scene 14 is built with overlay 1 at row 165, but the first parameter call moves it to 170.
    // The stored rows therefore matter only to the chain test, and base to every test that runs
    // scene_params.
    int32_t stored[2];           // and as the chain is built
    // Alpha is local time divided by this, rounded down: at 3999 ms a divisor of 16 gives 249 and
    // 32 gives 124. Only overlay 1 varies; overlay 2 is checked against the 32 ms column in all
    // scenes.
    int32_t overlay1_divisor;    // ms per alpha step of overlay 1
    // With right set, the words end at the right screen edge: a 170-column word starts at 400 -
    // 170 = 230. With rising set, the arrival offset is added to the resting row, so the word
    // comes from below; otherwise it is subtracted and the word sinks into place.
    bool right, rising;
    int32_t w1, w2;              // rows where the words come to rest
    bool q450;                   // the words' arrival divisor is 450 ms, else 550
    // A thumbnail has alpha 255 from its threshold on, that millisecond included, and 0 before it.
    // Thresholds pair with the picture of the same index, so descending thresholds make the third
    // thumbnail appear first.
    int32_t thumb_dstx[3], thumb_dsty, thumb_threshold[3];
    // Chooses which flash column applies: the high byte of the colour starts at 0xbf and reaches
    // zero by 2303 ms when set, or starts at 0x7f and reaches zero by 2047 ms when not.
    bool flash191;
    // The smeared band starts from row 185 and runs to the bottom when set, or from row 115 to the
    // top when not.
    bool down;
};

const family_scene family[] = {
    {"13", part_13, part_13_start, PIC_FACTORY2_JPG, PIC_ENERGY_PNG,
     {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_FACTORY2SMALL1_PNG, PIC_FACTORY2SMALL2_PNG, PIC_FACTORY2SMALL3_PNG}, true, {10, 125},
     {130, 210}, {130, 210}, 32, false, true, 115, 120, false, {277, 318, 359}, 5,
     {3250, 3500, 3750}, false, true},
    {"14", part_14, part_14_start, PIC_CRANE1_JPG, PIC_MACHINERY_PNG,
     {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_CRANE1SMALL1_PNG, PIC_CRANE1SMALL2_PNG, PIC_CRANE1SMALL3_PNG}, false, {245, 95},
     {170, 250}, {165, 250}, 32, true, false, 165, 160, false, {5, 46, 87}, 5,
     {3250, 3500, 3750}, true, false},
    {"15", part_15, part_15_start, PIC_FACTORY3_JPG, PIC_ELECTRICITY_PNG,
     {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_FACTORY3SMALL1_PNG, PIC_FACTORY3SMALL2_PNG, PIC_FACTORY3SMALL3_PNG}, true, {15, 125},
     {150, 210}, {150, 210}, 32, false, true, 115, 120, false, {5, 46, 87}, 259,
     {3750, 3500, 3250}, false, true},
    {"16", part_16, part_16_start, PIC_TRAFFIC9_JPG, PIC_TECHNOLOGY_PNG,
     {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_TRAFFIC9SMALL1_PNG, PIC_TRAFFIC9SMALL2_PNG, PIC_TRAFFIC9SMALL3_PNG}, false, {245, 95},
     {170, 250}, {165, 250}, 32, true, false, 165, 160, false, {277, 318, 359}, 259,
     {3750, 3500, 3250}, true, false},
    {"21", part_21, part_21_start, PIC_FACTORY4_JPG, PIC_ENERGY_PNG,
     {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_FACTORY4SMALL1_PNG, PIC_FACTORY4SMALL2_PNG, PIC_FACTORY4SMALL3_PNG}, true, {290, 15},
     {220, 120}, {130, 210}, 32, false, true, 45, 50, true, {277, 318, 359}, 5,
     {3250, 3500, 3750}, false, true},
    {"22", part_22, part_22_start, PIC_CRANE2_JPG, PIC_MACHINERY_PNG,
     {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_CRANE2SMALL1_PNG, PIC_CRANE2SMALL2_PNG, PIC_CRANE2SMALL3_PNG}, false, {245, 95},
     {185, 250}, {165, 250}, 16, true, false, 185, 180, false, {5, 46, 87}, 5,
     {3250, 3500, 3750}, false, false},
    {"23", part_23, part_23_start, PIC_POWERSTATION_JPG, PIC_ELECTRICITY_PNG,
     {PIC_BULLSHITWHITE_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_POWERSTATIONSMALL1_PNG, PIC_POWERSTATIONSMALL2_PNG, PIC_POWERSTATIONSMALL3_PNG}, true,
     {285, 15}, {220, 70}, {150, 210}, 32, false, true, 215, 220, false, {277, 318, 359}, 5,
     {3750, 3500, 3250}, true, false},
    {"24", part_24, part_24_start, PIC_TRAFFIC10_JPG, PIC_TECHNOLOGY_PNG,
     {PIC_BULLSHITBLACK_PNG, PIC_BULLSHITBLACK_PNG},
     {PIC_TRAFFIC10SMALL1_PNG, PIC_TRAFFIC10SMALL2_PNG, PIC_TRAFFIC10SMALL3_PNG}, false, {245, 25},
     {145, 250}, {165, 250}, 32, true, false, 235, 230, true, {87, 46, 5}, 5,
     {3750, 3500, 3250}, true, false},
};

// Positions of the family's chain in execution order.
enum { f_background, f_blur, f_overlay1, f_overlay2, f_word1, f_word2, f_small1, f_small2,
       // These values are passed to scene_record as positions, so they must follow the link order
       // that BuildsTheChain expects. The thumbnails are reached as f_small1 + i and must stay
       // next to each other.
       f_small3, f_stretch, f_flash, f_count };

} // namespace

// Each scene is built in turn on one fixture and compared with the full expected list. That works
// only if a part function leaves a chain of its own, because positions start again at 0 for every
// scene.
TEST(IndustryFamily, BuildsTheChain)
{
    scene_fixture f(scene_sizes());
    for (const family_scene &c : family) {
        SCOPED_TRACE(c.name);
        c.part();
        buffer *screen = &screenbuffer;
        buffer *render = renderbuffer();
        buffer *word = pictures[c.word];
        int32_t word_x = c.right ? screenwidth - word->width : 0;
        // The photo goes to the render buffer first, and the blur then reads it from there and
        // writes the screen. Everything after that draws straight on the screen, so only the photo
        // is blurred.
        std::vector<scene_link> want = {
            {copy_new, true, pictures[c.background], render,
             {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 0}},
            {horizontalblur_new, true, render, screen, {1}},
        };
        for (int32_t i = 0; i < 2; i++) {
            buffer *o = pictures[c.overlay[i]];
            int32_t w = c.narrow ? 100 : o->width;
            want.push_back({copy_new, true, o, screen,
                            {0, 0, c.overlay_dstx[i], c.stored[i], w, o->height, w, o->height,
                             0, 0, 0}});
        }
        // Both words use the same picture and are built invisible at row 104. That row is what
        // shows through in the other tests as long as the parameter function has not written dsty.
        for (int32_t i = 0; i < 2; i++)
            want.push_back(scene_copy_link(true, word, screen, word_x, 104, 0, 0));
        // The thumbnails are built opaque, although the parameter function sets them to 0 until
        // their thresholds. They are hidden early in the scene only because scene_params writes
        // them.
        for (int32_t i = 0; i < 3; i++)
            want.push_back(scene_copy_link(true, pictures[c.small[i]], screen, c.thumb_dstx[i],
                                           c.thumb_dsty, 255, 0));
        // The stretch is built with zero position and length, the same pair it gets back when the
        // band is switched off at 2000 ms.
        want.push_back({verticalstretch_new, true, nullptr, screen, {0, 0}});
        want.push_back(scene_flash_link(screen));
        scene_expect_chain(want);
    }
}

// Each scene is built once and then stepped through all rows on the same chain, so the rows cannot
// be reordered or run alone: several expected values are left over from an earlier call. The two
// words and the band have their own breakpoints, which is why the rows come in pairs one
// millisecond apart.
TEST(IndustryFamily, FieldsOverTheScene)
{
    // Times ascend, so a field a branch leaves alone shows the value of the row before.
    // m1, m2: the words' offsets from their rows, for the arrival divisors 550 and 450 ms;
    // v: the band's slide
    // (-1 once the stretch is off); word 2 alpha -1: not yet written. overlay: the overlays'
    // drift in rows, and their alpha at 16 and at 32 ms per step.
    struct row {
        int32_t t;
        int32_t overlay[3];
        // The index into m1 and m2 is 0 for divisor 550 and 1 for 450. The offsets match the cube
        // of the time left over the divisor, rounded down, with word 1 arriving at 2250 ms: at
        // 1000 ms (1250 / 550)^3 gives 11 and (1250 / 450)^3 gives 21.
        int32_t w1_alpha, m1[2];
        // Word 2 follows the same curve 500 ms later, arriving at 2750 ms, so its 68 and 125
        // appear at 500 ms. Its alpha matches (t - 500) * 255 / 2250 rounded down: 56 at 1000 ms
        // and 170 at 2000 ms.
        int32_t w2_alpha, m2[2];
        int32_t v;
        // The high byte falls by one per 16 ms from 0x7f, or per 12 ms from 0xbf: at 1000 ms 127 -
        // 62 = 0x41 and 191 - 83 = 0x6c. When it has reached zero, the colour is 0x00ffffff until
        // the next step clears the whole word, at 2048 and 2304 ms.
        uint32_t flash127, flash191;
    };
    const row rows[] = {
        // Before the scene: as at 0.
        {-100, {0, 0, 0}, 255, {68, 125}, -1, {0, 0}, 0, 0x7fffffff, 0xbfffffff},
        {0, {0, 0, 0}, 255, {68, 125}, -1, {0, 0}, 0, 0x7fffffff, 0xbfffffff},
        {499, {3, 31, 15}, 198, {32, 58}, -1, {0, 0}, 0, 0x60ffffff, 0x96ffffff},
        {500, {3, 31, 15}, 198, {32, 58}, 0, {68, 125}, 0, 0x60ffffff, 0x96ffffff},
        {1000, {7, 62, 31}, 141, {11, 21}, 56, {32, 58}, 0, 0x41ffffff, 0x6cffffff},
        {1749, {13, 109, 54}, 56, {0, 1}, 141, {6, 11}, 0, 0x12ffffff, 0x2effffff},
        {1750, {13, 109, 54}, 56, {0, 1}, 141, {6, 10}, 0, 0x12ffffff, 0x2effffff},
        {1850, {14, 115, 57}, 45, {0, 0}, 153, {4, 8}, 7, 0x0cffffff, 0x25ffffff},
        {1999, {15, 124, 62}, 28, {0, 0}, 169, {2, 4}, 109, 0x03ffffff, 0x19ffffff},
        {2000, {15, 125, 62}, 28, {0, 0}, 170, {2, 4}, -1, 0x02ffffff, 0x19ffffff},
        {2047, {15, 127, 63}, 23, {0, 0}, 175, {2, 3}, -1, 0x00ffffff, 0x15ffffff},
        {2048, {16, 128, 64}, 22, {0, 0}, 175, {2, 3}, -1, 0, 0x15ffffff},
        {2249, {17, 140, 70}, 0, {0, 0}, 198, {0, 1}, -1, 0, 0x04ffffff},
        {2250, {17, 140, 70}, 0, {0, 0}, 198, {0, 1}, -1, 0, 0x04ffffff}, // word 1 holds its row
        {2303, {17, 143, 71}, 0, {0, 0}, 204, {0, 0}, -1, 0, 0x00ffffff},
        {2304, {18, 144, 72}, 0, {0, 0}, 204, {0, 0}, -1, 0, 0},
        {2749, {21, 171, 85}, 0, {0, 0}, 254, {0, 0}, -1, 0, 0},
        {2750, {21, 171, 85}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0}, // word 2 holds its row
        {3249, {25, 203, 101}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3250, {25, 203, 101}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3499, {27, 218, 109}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3500, {27, 218, 109}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3749, {29, 234, 117}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3750, {29, 234, 117}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
        {3999, {31, 249, 124}, 0, {0, 0}, 255, {0, 0}, -1, 0, 0},
    };
    scene_fixture f(scene_sizes());
    for (const family_scene &c : family) {
        c.part();
        int32_t sign = c.rising ? 1 : -1;
        int32_t q = c.q450 ? 1 : 0;
        for (const row &r : rows) {
            SCOPED_TRACE(testing::Message() << "scene " << c.name << " t " << r.t);
            scene_params(c.start + r.t);
            // Times before the scene count as 0, so the row at -100 ms expects the opening values.
            int32_t t = std::max(r.t, 0);
            // The view jumps from the photo's left 400 columns to its right 400 at 2000 ms, the
            // same moment the band is switched off.
            EXPECT_EQ(scene_record<copy_data>(f_background)->srcx,
                      t < 2000 ? 0 : photo_width - 400);

            const copy_data *o1 = scene_record<copy_data>(f_overlay1);
            const copy_data *o2 = scene_record<copy_data>(f_overlay2);
            // The overlays drift in opposite directions by one row per 128 ms. At 3999 ms that is
            // 31 rows, so in scene 13 they stand at 130 + 31 = 161 and 210 - 31 = 179.
            EXPECT_EQ(o1->dsty, c.base[0] + r.overlay[0]);
            EXPECT_EQ(o1->alpha, r.overlay[c.overlay1_divisor == 16 ? 1 : 2]);
            EXPECT_EQ(o2->dsty, c.base[1] - r.overlay[0]);
            EXPECT_EQ(o2->alpha, r.overlay[2]);
            EXPECT_EQ(o1->dstx, c.overlay_dstx[0]);
            EXPECT_EQ(o2->dstx, c.overlay_dstx[1]);

            const copy_data *w1 = scene_record<copy_data>(f_word1);
            const copy_data *w2 = scene_record<copy_data>(f_word2);
            EXPECT_EQ(w1->alpha, r.w1_alpha);
            EXPECT_EQ(w1->dsty, c.w1 + sign * r.m1[q]);
            // Before 500 ms word 2 still has the values it was built with, not the starting point
            // of its slide. This holds because part was called again for this scene, which gives a
            // new chain.
            if (r.w2_alpha < 0) {
                EXPECT_EQ(w2->alpha, 0);
                EXPECT_EQ(w2->dsty, 104);
            } else {
                EXPECT_EQ(w2->alpha, r.w2_alpha);
                EXPECT_EQ(w2->dsty, c.w2 + sign * r.m2[q]);
            }

            for (int32_t i = 0; i < 3; i++)
                EXPECT_EQ(scene_record<copy_data>(f_small1 + i)->alpha,
                          t >= c.thumb_threshold[i] ? 255 : 0);

            const stretch_data *s = scene_record<stretch_data>(f_stretch);
            // Position is the row being smeared, and the sign of length gives the direction. Going
            // down, position and length add up to 300: at 1999 ms the slide of 109 gives 294 and
            // 6. Going up, length is the negated position: 6 and -6.
            if (r.v < 0) {
                EXPECT_EQ(s->position, 0);
                EXPECT_EQ(s->length, 0);
            } else if (c.down) {
                EXPECT_EQ(s->position, 185 + r.v);
                EXPECT_EQ(s->length, 300 - 185 - r.v);
            } else {
                EXPECT_EQ(s->position, 115 - r.v);
                EXPECT_EQ(s->length, r.v - 115);
            }

            EXPECT_EQ(scene_record<add_data>(f_flash)->color, c.flash191 ? r.flash191 : r.flash127);
        }
    }
}

// Random sizes are checked by replay: the sizes are collected first, then the generator is
// reseeded and the same draws are taken again. This catches both a wrong size and an extra or
// missing draw, which would shift all random values after it.
TEST(IndustryFamily, BlurDrawsOncePerFrameAndShrinks)
{
    // The size is fixed + one draw % bound + 1 per frame.
    struct row {
        int32_t t, fixed, bound;
    };
    // At 0 ms the size lies between 32 and 94, and at 2000 ms between 16 and 47. At 3998 and 3999
    // ms the bound is 1, so the size is certain to be 1, yet a draw is still used up.
    const row rows[] = {{0, 31, 63}, {1, 31, 63},   {1000, 23, 47},
                        {2000, 15, 32}, {3998, 0, 1}, {3999, 0, 1}};
    const unsigned seed = 1984;
    scene_fixture f(scene_sizes());
    for (const family_scene &c : family) {
        SCOPED_TRACE(c.name);
        c.part();
        // Seeding comes after part, so draws made while the chain is built could not shift the
        // sequence checked here.
        srand(seed);
        std::vector<int32_t> got;
        for (const row &r : rows) {
            scene_params(c.start + r.t);
            got.push_back(scene_record<blur_data>(f_blur)->size);
        }
        // Past the scene's end the size is 1 and nothing is drawn.
        scene_params(c.start + 4000);
        EXPECT_EQ(scene_record<blur_data>(f_blur)->size, 1);
        // If the call at 4000 ms drew nothing, this is the seventh value after seeding. The replay
        // takes six draws, and its next one must match.
        const int32_t after = rand();
        srand(seed);
        for (size_t i = 0; i < std::size(rows); i++) {
            SCOPED_TRACE(rows[i].t);
            EXPECT_EQ(got[i], rows[i].fixed + rand() % rows[i].bound + 1);
        }
        EXPECT_EQ(rand(), after);
    }
}

TEST(IndustryFamily, LateFirstFrameAndOddSizes)
{
    sizes s = scene_sizes();
    // The second-half offset becomes 400 - 400 = 0, so the photo must not move at 2000 ms.
    s[PIC_FACTORY2_JPG] = {400, 300}; // a photo exactly as wide as the screen
    // Right alignment gives 400 - 450 = -50: the start column may be negative and is expected
    // unclamped.
    s[PIC_MACHINERY_PNG] = {450, 31}; // a right-aligned word wider than the screen
    scene_fixture f(s);

    part_13();
    for (int32_t t : {0, 2000, 3999}) {
        SCOPED_TRACE(t);
        scene_params(part_13_start + t);
        EXPECT_EQ(scene_record<copy_data>(f_background)->srcx, 0);
    }

    part_14();
    EXPECT_EQ(scene_record<copy_data>(f_word1)->dstx, -50);
    EXPECT_EQ(scene_record<copy_data>(f_word2)->dstx, -50);
    // The first call comes at 3000 ms: word 2 shows at the row it was built with.
    scene_params(part_14_start + 3000);
    EXPECT_EQ(scene_record<copy_data>(f_word2)->alpha, 255);
    EXPECT_EQ(scene_record<copy_data>(f_word2)->dsty, 104);
    EXPECT_EQ(scene_record<copy_data>(f_word1)->alpha, 0);
    EXPECT_EQ(scene_record<copy_data>(f_word1)->dsty, 104);
}

TEST(IndustryFamily, SmearedBandAtTheStart)
{
    // Scene 13 smears downward from row 185, scene 14 upward from row 115; both bands hold
    // until 1750 ms and have slid almost out at 1999 ms.
    struct band_case {
        // row is the line that gets repeated, and first to last are the lines that must equal it.
        // They follow from the slide in FieldsOverTheScene: at 1999 ms 185 + 109 = 294 and 115 -
        // 109 = 6.
        const char *name;
        void (*part)();
        int32_t start, t, row, first, last;
    };
    const band_case cases[] = {
        {"13 down", part_13, part_13_start, 0, 185, 186, 299},
        {"13 down", part_13, part_13_start, 1749, 185, 186, 299},
        {"13 down", part_13, part_13_start, 1999, 294, 295, 299},
        {"14 up", part_14, part_14_start, 0, 115, 0, 114},
        {"14 up", part_14, part_14_start, 1749, 115, 0, 114},
        {"14 up", part_14, part_14_start, 1999, 6, 0, 5},
    };
    scene_fixture f(scene_sizes());
    for (const band_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " t " << c.t);
        // The chain is rebuilt for each case, so no case depends on the frame before it. The blur
        // size is random, but pixels are compared only within one frame, so no seed is needed.
        c.part();
        f.frame(c.start + c.t);
        int32_t wrong = 0, opaque = 0;
        for (int32_t y = c.first; y <= c.last; y++)
            for (int32_t x = 0; x < screenwidth; x++)
                wrong += f.at(x, y) != f.at(x, c.row);
        for (uint32_t p : f.screen)
            opaque += (p >> 24) == 0xff;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(opaque, screenwidth * screenheight); // the flash sets every alpha byte
    }
    // With the flash nearly gone the band still shows a row of the photo, not a flat colour.
    EXPECT_NE(f.at(10, 6), f.at(390, 6));
}

// At 3999 ms the blur size is certain to be 1, the band is off and the flash colour is 0, so the
// photo's pixels can be predicted exactly. after_empty_add accounts for what the last add still
// does to a pixel when its colour is 0.
TEST(IndustryFamily, SharpRightPartAtTheEnd)
{
    scene_fixture f(scene_sizes());
    part_13();
    f.frame(part_13_start + 3999);
    const int32_t shift = photo_width - 400;
    // These spots avoid everything drawn over the photo at 3999 ms: the word in rows 120 to 149 at
    // the left, the overlays in rows 161 to 218, and the thumbnails in columns 277 to 394 of the
    // top rows. Spot (390, 290) shows photo column 390 + 240 = 630.
    const int32_t free_spots[][2] = {{390, 290}, {250, 100}, {0, 299}, {399, 0}};
    for (const auto &p : free_spots) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(f.at(p[0], p[1]),
                  after_empty_add(scene_fixture_pixel(PIC_FACTORY2_JPG, p[0] + shift, p[1])));
    }
    // The first thumbnail, opaque, at (277, 5).
    EXPECT_EQ(f.at(280, 9),
              after_empty_add(scene_fixture_pixel(PIC_FACTORY2SMALL1_PNG, 3, 4)));
}

// ---------------------------------------------------------------------------------------------
// Scene 17.

namespace {


// Positions in scene 17's chain, which must match the list in BuildsTheChain below, since
// scene_record picks links by them.
enum { s17_background, s17_laptop1, s17_laptop2, s17_text1, s17_text2, s17_bullshit,
       s17_binary1, s17_binary2, s17_bands, s17_flash };

} // namespace

TEST(Scene17, BuildsTheChain)
{
    scene_fixture f(scene_sizes());
    part_17();
    buffer *screen = &screenbuffer;
    buffer *laptop = pictures[PIC_LAPTOP1_JPG];
    buffer *binary = pictures[PIC_BINARY_PNG];
    // The laptop and the binary picture each appear twice: the two laptops cross-fade, and the two
    // binaries are the upper and lower piece of one scroller. The stripes come after all pictures
    // and so dim them too, and the flash comes last so that it can cover everything.
    scene_expect_chain({
        {copy_new, false, pictures[PIC_MOTHERBOARD_JPG], screen,
         {0, 0, 0, 0, 500, 375, 400, 300, 255, 2, 0}},
        {copy_new, true, laptop, screen, {0, 0, 0, 0, 400, 300, 400, 300, 255, 1, 0}},
        {copy_new, true, laptop, screen, {0, 0, 0, 0, 400, 300, 400, 300, 0, 1, 0}},
        scene_copy_link(true, pictures[PIC_MOBILE_PNG], screen, 200, 170, 224, 0),
        scene_copy_link(true, pictures[PIC_COMPUTING_PNG], screen, 225, 195, 192, 0),
        scene_copy_link(true, pictures[PIC_BULLSHITWHITE_PNG], screen, 225, 195, 192, 0),
        scene_copy_link(true, binary, screen, 7, 217, 127, 0),
        scene_copy_link(true, binary, screen, 7, 217, 127, 0),
        {horizontalstripes_new, true, nullptr, screen, {0, 0, 400, 300}},
        scene_flash_link(screen),
    });
    EXPECT_EQ(mask_of(s17_bands, 300), std::vector<uint8_t>(300, 255));
}

TEST(Scene17, LaptopsCrossFade)
{
    // Photo numbers 1 ... 16 and alphas of the first and second copy.
    struct row {
        int32_t t, first, first_alpha, second, second_alpha;
    };
    // The scene holds a photo, then runs through seven steps in 500 ms, about 71.4 ms each. At
    // 3750 ms 250 / 71.4 = 3.5 steps have passed since photo 9, so photo 12 fades into 13 half
    // way. From 4000 ms the series runs backwards from 16. The two alphas add up to 255 in every
    // row.
    const row rows[] = {
        {-50, 1, 255, 2, 0},    {0, 1, 255, 2, 0},      {1499, 1, 255, 2, 0},
        {1500, 1, 255, 2, 0},   {1571, 1, 1, 2, 254},   {1999, 7, 3, 8, 252},
        {2000, 9, 255, 10, 0},  {3499, 9, 255, 10, 0},  {3750, 12, 127, 13, 128},
        {3999, 15, 3, 16, 252}, {4000, 16, 255, 15, 0}, {5572, 15, 253, 14, 2},
        {5999, 10, 3, 9, 252},  {6000, 8, 255, 7, 0},   {7999, 8, 255, 7, 0},
    };
    scene_fixture f(scene_sizes());
    part_17();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_17_start + r.t);
        const copy_data *a = scene_record<copy_data>(s17_laptop1);
        const copy_data *b = scene_record<copy_data>(s17_laptop2);
        EXPECT_EQ(a->src, pictures[PIC_LAPTOP1_JPG + r.first - 1]);
        EXPECT_EQ(a->alpha, r.first_alpha);
        EXPECT_EQ(b->src, pictures[PIC_LAPTOP1_JPG + r.second - 1]);
        EXPECT_EQ(b->alpha, r.second_alpha);
        for (const copy_data *d : {a, b}) {
            EXPECT_EQ(d->mode, 1);
            EXPECT_EQ(d->srcwidth, 400);
            EXPECT_EQ(d->dstheight, 300);
        }
    }
}

TEST(Scene17, WordsDropRiseAndPulse)
{
    struct word {
        int32_t picture, dstx, dsty, alpha;
    };
    struct row {
        int32_t t;
        word text1, text2;
        int32_t bullshit_x, bullshit_y, bullshit_alpha;
    };
    // The alphas follow a half sine over each 4000 ms half: at 1000 ms 224 * 0.707 gives 158 and
    // 192 * 0.707 gives 135. They are 0 at 3999 and 4000 ms, so the change of pictures and
    // positions there is not seen.
    const row rows[] = {
        {0, {PIC_MOBILE_PNG, 200, 231, 0}, {PIC_COMPUTING_PNG, 225, 70, 0}, 25, 214, 0},
        {1000, {PIC_MOBILE_PNG, 200, 194, 158}, {PIC_COMPUTING_PNG, 225, 143, 135}, 25, 187, 135},
        {2000, {PIC_MOBILE_PNG, 200, 175, 224}, {PIC_COMPUTING_PNG, 225, 180, 192}, 25, 177, 192},
        {3999, {PIC_MOBILE_PNG, 200, 167, 0}, {PIC_COMPUTING_PNG, 225, 195, 0}, 25, 175, 0},
        {4000, {PIC_WHENEVER_PNG, 30, 164, 0}, {PIC_WHEREEVER_PNG, 5, 30, 0}, 235, 151, 0},
        {6000, {PIC_WHENEVER_PNG, 30, 131, 224}, {PIC_WHEREEVER_PNG, 5, 140, 192}, 235, 174, 192},
        {7999, {PIC_WHENEVER_PNG, 30, 127, 0}, {PIC_WHEREEVER_PNG, 5, 155, 0}, 235, 175, 0},
    };
    scene_fixture f(scene_sizes());
    part_17();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_17_start + r.t);
        // The pictures swapped in at 4000 ms have other sizes, so source and destination sizes
        // must be rewritten together with src. The test pictures all differ in width and height,
        // so a size kept from the previous picture would fail here.
        const std::pair<size_t, word> texts[] = {{s17_text1, r.text1}, {s17_text2, r.text2}};
        for (const auto &[n, w] : texts) {
            const copy_data *d = scene_record<copy_data>(n);
            const buffer *p = pictures[w.picture];
            EXPECT_EQ(d->src, p);
            EXPECT_EQ(d->srcwidth, p->width);
            EXPECT_EQ(d->dstwidth, p->width);
            EXPECT_EQ(d->srcheight, p->height);
            EXPECT_EQ(d->dstheight, p->height);
            EXPECT_EQ(d->dstx, w.dstx);
            EXPECT_EQ(d->dsty, w.dsty);
            EXPECT_EQ(d->alpha, w.alpha);
        }
        const copy_data *b = scene_record<copy_data>(s17_bullshit);
        EXPECT_EQ(b->src, pictures[PIC_BULLSHITWHITE_PNG]);
        EXPECT_EQ(b->dstx, r.bullshit_x);
        EXPECT_EQ(b->dsty, r.bullshit_y);
        EXPECT_EQ(b->alpha, r.bullshit_alpha);
    }
}

TEST(Scene17, BinaryScrollsInElevenRowSteps)
{
    // s: the scroller's step; the rows of each part follow from it and the picture's height.
    struct row {
        int32_t t, s, dstx, dsty1, dsty2, alpha;
    };
    // The step advances 11 rows every 62.5 ms and starts over after six steps: at 375 ms it is
    // back at 0, and at 4000 ms 64 steps leave 64 % 6 = 4, so 44. The count keeps running when the
    // scroller changes corners.
    const row rows[] = {
        {0, 0, 7, 228, 232, 0},      {62, 0, 7, 228, 232, 2},     {63, 11, 7, 228, 232, 3},
        {125, 22, 7, 228, 232, 5},   {375, 0, 7, 228, 232, 17},   {3999, 33, 7, 228, 232, 190},
        {4000, 44, 275, 7, 11, 191}, {7999, 11, 275, 7, 11, 191},
    };
    scene_fixture f(scene_sizes());
    part_17();
    const int32_t hb = pictures[PIC_BINARY_PNG]->height;
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_17_start + r.t);
        const copy_data *a = scene_record<copy_data>(s17_binary1);
        const copy_data *b = scene_record<copy_data>(s17_binary2);
        EXPECT_EQ(a->dstx, r.dstx);
        EXPECT_EQ(a->dsty, r.dsty1);
        EXPECT_EQ(a->alpha, r.alpha);
        EXPECT_EQ(a->srcy, r.s);
        // The first copy shows the picture from row s down, less its last 11 rows, and the second
        // shows the s rows cut off at the top. For s = 22 the first is 90 - 22 - 11 = 57 rows from
        // row 228, and the second starts at 232 + 57 = 289, four rows below its end. At s = 0 the
        // second copy has no height.
        EXPECT_EQ(a->srcheight, hb - r.s - 11);
        EXPECT_EQ(a->dstheight, hb - r.s - 11);
        EXPECT_EQ(b->dstx, r.dstx);
        EXPECT_EQ(b->dsty, r.dsty2 + hb - r.s - 11);
        EXPECT_EQ(b->alpha, r.alpha);
        EXPECT_EQ(b->srcy, 0);
        EXPECT_EQ(b->srcheight, r.s);
        EXPECT_EQ(b->dstheight, r.s);
    }
}

// The dark edges grow by one row per 25 ms until 2000 ms: 1000 / 25 = 40 and 1999 / 25 = 79.
// Nothing sets the rows back to 255, so the 79 rows at each edge remain dimmed to the end.
TEST(Scene17, DarkBandsCloseInAndStay)
{
    // n: rows dimmed at each edge so far.
    const std::pair<int32_t, int32_t> rows[] = {{0, 0},     {24, 0},    {25, 1},    {1000, 40},
                                                {1999, 79}, {2000, 79}, {5000, 79}, {7999, 79}};
    scene_fixture f(scene_sizes());
    part_17();
    for (const auto &[t, n] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_17_start + t);
        std::vector<uint8_t> want(300, 255);
        for (int32_t i = 0; i < n; i++)
            want[i] = want[299 - i] = 127;
        EXPECT_EQ(mask_of(s17_bands, 300), want);
    }
}

TEST(Scene17, FirstFrameIsWhite)
{
    scene_fixture f(scene_sizes());
    part_17();
    f.frame(part_17_start);
    expect_screen_all(f, 0xffffffff);
}

// ---------------------------------------------------------------------------------------------
// Scene 19.

namespace {


// Positions in scene 19's chain, which must match the list in BuildsTheChain below. s19_stretch
// works on the render buffer, and the links from s19_copy on draw on the screen.
enum { s19_phone, s19_blur, s19_stretch, s19_copy, s19_box, s19_stripes, s19_left, s19_right };

} // namespace

TEST(Scene19, BuildsTheChain)
{
    scene_fixture f(scene_sizes());
    part_19();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    // The coverage picture is blurred into the render buffer, stretched there and only then copied
    // to the screen. That order keeps the smear off the phone photo, which is already on the
    // screen. Both side bars are built alike, and the parameter function moves the second one to
    // the right edge.
    scene_expect_chain({
        {copy_new, false, pictures[PIC_PHONE_JPG], screen,
         {0, 0, 0, 0, 320, 240, 400, 300, 255, 2, 0}},
        {verticalblur_new, true, pictures[PIC_GLOBALCOVERAGE_PNG], render, {1}},
        {verticalstretch_new, true, nullptr, render, {0, 0}},
        {copy_new, true, render, screen, {0, 0, 0, 0, 400, 300, 400, 300, 0, 0, 0}},
        scene_copy_link(true, pictures[PIC_PHONEBOX_PNG], screen, 133, 5, 255, 0),
        {verticalstripes_new, true, nullptr, screen, {0, 0, 400, 300}},
        {add_new, true, nullptr, screen, {0xffcccccc, 0, 0, 100, 300}},
        {add_new, true, nullptr, screen, {0xffcccccc, 0, 0, 100, 300}},
    });
    EXPECT_EQ(mask_of(s19_stripes, 400), std::vector<uint8_t>(400, 255));
}

TEST(Scene19, RandomBlurSharpensUntilFourSeconds)
{
    // The size is one draw % bound + 1 per frame.
    const std::pair<int32_t, int32_t> rows[] = {{0, 251}, {1000, 188}, {3999, 1}, {4000, 1}};
    const unsigned seed = 72;
    scene_fixture f(scene_sizes());
    part_19();
    srand(seed);
    std::vector<int32_t> got;
    for (const auto &row : rows) {
        scene_params(part_19_start + row.first);
        got.push_back(scene_record<blur_data>(s19_blur)->size);
    }
    // From 4001 ms the size is 1 without a draw.
    scene_params(part_19_start + 4001);
    EXPECT_EQ(scene_record<blur_data>(s19_blur)->size, 1);
    const int32_t after = rand();
    srand(seed);
    for (size_t i = 0; i < std::size(rows); i++) {
        const auto &[t, bound] = rows[i];
        SCOPED_TRACE(t);
        EXPECT_EQ(got[i], rand() % bound + 1);
    }
    EXPECT_EQ(rand(), after);
}

TEST(Scene19, CoverageRisesThenSmearsUpward)
{
    struct row {
        int32_t t, alpha, dsty, position, length;
    };
    // Until 1000 ms the copy keeps row 0, and only alpha 0 hides it. It then starts below the
    // screen at row 300 and rises while it fades in. From 6000 ms the smeared row moves down by
    // 0.15 rows per ms and is repeated upward: at 7000 ms row 150 covers the 150 rows above it.
    const row rows[] = {
        {-10, 0, 0, 0, 0},      {999, 0, 0, 0, 0},      {1000, 0, 300, 0, 0},
        {1500, 127, 87, 0, 0},  {1999, 254, 0, 0, 0},   {2000, 255, 0, 0, 0},
        {5999, 255, 0, 0, 0},   {6000, 255, 0, 0, 0},   {7000, 255, 0, 150, -150},
        {7999, 255, 0, 299, -299}, {8000, 255, 0, 299, -299}, // past the end: held
    };
    scene_fixture f(scene_sizes());
    part_19();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_19_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s19_copy)->alpha, r.alpha);
        EXPECT_EQ(scene_record<copy_data>(s19_copy)->dsty, r.dsty);
        EXPECT_EQ(scene_record<stretch_data>(s19_stretch)->position, r.position);
        EXPECT_EQ(scene_record<stretch_data>(s19_stretch)->length, r.length);
    }
}

TEST(Scene19, PhoneboxChirpFlicker)
{
    // The sign of sin(((t - 3000) / 400)^2) first turns negative between 3708 and 3709 ms.
    const std::pair<int32_t, int32_t> rows[] = {{2999, 0}, {3000, 128}, {3500, 128},
                                                {3708, 128}, {3709, 0}, {3800, 0},
                                                {7999, 0}, {8000, 192}};
    scene_fixture f(scene_sizes());
    part_19();
    for (const auto &[t, alpha] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_19_start + t);
        EXPECT_EQ(scene_record<copy_data>(s19_box)->alpha, alpha);
    }
}

TEST(Scene19, EdgeColumnsDimmedWhileRising)
{
    // n: the first column index whose test fails; the writes past the run leave mask[n] and
    // mask[w - 1 - n] alone, so they keep whatever an earlier frame left there.
    const std::pair<int32_t, int32_t> rows[] = {{999, -1}, {1000, 78}, {1030, 80},
                                                {1500, 102}, {1999, 110}, {2000, -1}};
    scene_fixture f(scene_sizes());
    part_19();
    // The expected mask carries over from row to row, as the real one does. A row with n = -1
    // writes nothing and so checks that the mask is left as it was.
    std::vector<uint8_t> want(400, 255);
    for (const auto &[t, n] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_19_start + t);
        if (n >= 0) {
            // Column i is mirrored at 399 - i. At 1000 ms n is 78: columns 0 to 77 become 192,
            // column 78 is not touched, 79 becomes 255, and 80 and 81 become 192.
            for (int32_t i = 0; i < n; i++)
                want[i] = want[399 - i] = 192;
            want[n + 1] = want[400 - n - 2] = 255;
            want[n + 2] = want[n + 3] = want[400 - n - 3] = want[400 - n - 4] = 192;
        }
        EXPECT_EQ(mask_of(s19_stripes, 400), want);
    }
    // At 1030 ms column 80 kept the 192 written at 1000 ms.
    part_19();
    scene_params(part_19_start + 1000);
    scene_params(part_19_start + 1030);
    const uint8_t *m = scene_record<stripes_data>(s19_stripes)->mask;
    EXPECT_EQ(m[79], 192);
    EXPECT_EQ(m[80], 192);
    EXPECT_EQ(m[81], 255);
    EXPECT_EQ(m[319], 192);
    EXPECT_EQ(m[318], 255);
}

TEST(Scene19, SideBarsFlickerAndScreenWhitens)
{
    struct row {
        int32_t t;
        int32_t left_width, left_height;
        uint32_t left_color;
        int32_t right_x, right_width, right_height;
    };
    // The bars grow inwards from both edges, so right_x is always 400 minus the width: 400 - 33 =
    // 367. They blink through their height, which goes to 0 while the width stays. From 7000 ms
    // the left add is reused for the fade to white over the full screen, its high byte (t - 7000)
    // * 255 / 1000, which is 0x7f at 7500 ms.
    const row rows[] = {
        {0, 0, 300, 0xffcccccc, 400, 0, 300},      {399, 33, 300, 0xffcccccc, 367, 33, 300},
        {400, 33, 0, 0xffcccccc, 367, 33, 0},      {500, 42, 300, 0xffcccccc, 358, 42, 300},
        {899, 71, 300, 0xffcccccc, 329, 71, 300},  {900, 71, 0, 0xffcccccc, 329, 71, 0},
        {999, 71, 0, 0xffcccccc, 329, 71, 0},      {1000, 71, 0, 0xffcccccc, 329, 71, 0},
        {6999, 71, 0, 0xffcccccc, 329, 71, 0},     {7000, 400, 300, 0x00ffffff, 329, 71, 0},
        {7500, 400, 300, 0x7fffffff, 329, 71, 0},  {7999, 400, 300, 0xfeffffff, 329, 71, 0},
        {8000, 400, 300, 0xfeffffff, 329, 71, 0}, // past the end: the left add is held
    };
    scene_fixture f(scene_sizes());
    part_19();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_19_start + r.t);
        const add_data *l = scene_record<add_data>(s19_left);
        const add_data *rt = scene_record<add_data>(s19_right);
        EXPECT_EQ(l->x, 0);
        EXPECT_EQ(l->width, r.left_width);
        EXPECT_EQ(l->height, r.left_height);
        EXPECT_EQ(l->color, r.left_color);
        EXPECT_EQ(rt->x, r.right_x);
        EXPECT_EQ(rt->width, r.right_width);
        EXPECT_EQ(rt->height, r.right_height);
        EXPECT_EQ(rt->color, 0xffccccccu);
    }
}

// ---------------------------------------------------------------------------------------------
// Scene 25.

namespace {


// Positions in scene 25's chain, in the order of the list below. The word test reaches the texts
// as s25_text1 + i, so the four must stay consecutive.
enum { s25_blur, s25_stripes, s25_fuel, s25_text1, s25_text2, s25_text3, s25_text4,
       s25_binary1, s25_binary2, s25_addright, s25_addleft, s25_flash };

// A pixel dimmed by the mask byte 160.
uint32_t dim160(uint32_t p)
{
    // Each colour channel is multiplied by the mask byte plus one and shifted right by 8, so 255
    // becomes 255 * 161 >> 8 = 160. The result is opaque whatever alpha the input had.
    uint32_t out = 0xff000000u;
    for (int32_t shift : {16, 8, 0})
        out |= ((((p >> shift) & 0xff) * 161) >> 8) << shift;
    return out;
}

} // namespace

TEST(Scene25, BuildsTheChain)
{
    scene_fixture f(scene_sizes());
    part_25();
    buffer *screen = &screenbuffer;
    buffer *tech = pictures[PIC_TECHNOLOGY2_PNG];
    buffer *poss = pictures[PIC_POSSIBILITY_PNG];
    buffer *binary = pictures[PIC_BINARY_PNG];
    // The blurred show is dimmed by the stripes before the sharp window is copied over it, so the
    // window itself is not dimmed. The two lines are one column wide and mark the window's edges;
    // the right one is built at column 399 and moved to the window by the parameter function.
    scene_expect_chain({
        {horizontalblur_new, true, pictures[PIC_FUEL1_JPG], screen, {10}},
        {verticalstripes_new, true, nullptr, screen, {0, 0, 400, 300}},
        {copy_new, true, pictures[PIC_FUEL8_JPG], screen,
         {0, 0, 0, 0, 133, 300, 133, 300, 255, 2, 0}},
        scene_copy_link(true, tech, screen, 0, 20, 255, 0),
        scene_copy_link(true, tech, screen, 0, 20, 255, 0),
        scene_copy_link(true, poss, screen, 0, 40, 255, 0),
        scene_copy_link(true, poss, screen, 0, 40, 255, 0),
        scene_copy_link(true, binary, screen, 7, 217, 127, 0),
        scene_copy_link(true, binary, screen, 7, 217, 127, 0),
        {add_new, true, nullptr, screen, {0x80ffffff, 399, 0, 1, 300}},
        {add_new, true, nullptr, screen, {0x80ffffff, 0, 0, 1, 300}},
        scene_flash_link(screen),
    });
    std::vector<uint8_t> want(400, 160);
    std::fill(want.begin(), want.begin() + 133, 0);
    EXPECT_EQ(mask_of(s25_stripes, 400), want);
}

TEST(Scene25, WindowStepsAcrossAndBack)
{
    // X: the window's left edge, XR: the right edge line.
    struct row {
        int32_t t, x, xr;
    };
    // The right line is not always the left edge plus 133: the table has distances from 132 to
    // 134, and at 4250 ms 267 + 133 would be column 400, one past the screen, so 399 is expected.
    // That is why x and xr are listed separately.
    const row rows[] = {
        {-5, 0, 133},     {0, 0, 133},      {1249, 0, 133},   {1250, 0, 134},
        {1750, 66, 200},  {2249, 131, 265}, {2250, 133, 267}, {3250, 134, 267},
        {4249, 265, 398}, {4250, 267, 399}, {5250, 266, 399}, {5750, 200, 333},
        {6249, 134, 267}, {6250, 133, 267}, {7250, 132, 266}, {7999, 19, 153},
    };
    scene_fixture f(scene_sizes());
    part_25();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_25_start + r.t);
        // srcx and dstx must stay equal. The photo then seems to stand still while the window
        // moves over it.
        EXPECT_EQ(scene_record<copy_data>(s25_fuel)->srcx, r.x);
        EXPECT_EQ(scene_record<copy_data>(s25_fuel)->dstx, r.x);
        EXPECT_EQ(scene_record<add_data>(s25_addleft)->x, r.x);
        EXPECT_EQ(scene_record<add_data>(s25_addright)->x, r.xr);
        std::vector<uint8_t> want(400, 160);
        // The zeroed columns must be exactly the window's, with all others back at 160, so the
        // mask has to be restored behind the moving window. The largest x, 267, makes the fill end
        // right at column 400.
        std::fill(want.begin() + r.x, want.begin() + r.x + 133, 0);
        EXPECT_EQ(mask_of(s25_stripes, 400), want);
    }
}

TEST(Scene25, SlideShowThroughPulsingBlur)
{
    // photo: 1 ... 9 of the fuel series.
    struct row {
        int32_t t, photo, size;
    };
    // In second k the show flickers between photos k + 1 and k + 2, changing about every 62 ms, so
    // photo 9 appears in the last second. The blur pulses once per second and weaker each time: at
    // the half seconds it falls from 351 to 264, 126 and 1.
    const row rows[] = {
        {0, 1, 0},      {61, 1, 75},     {62, 2, 76},     {124, 2, 147},
        {125, 1, 148},  {500, 1, 351},   {1000, 2, 0},    {1500, 2, 264},
        {3500, 4, 126}, {7500, 8, 1},    {7999, 9, 0},
    };
    scene_fixture f(scene_sizes());
    part_25();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_25_start + r.t);
        EXPECT_EQ(scene_record<blur_data>(s25_blur)->src, pictures[PIC_FUEL1_JPG + r.photo - 1]);
        EXPECT_EQ(scene_record<blur_data>(s25_blur)->size, r.size);
    }
}

TEST(Scene25, WordsSlideAndPulseInTheirWindows)
{
    struct pose {
        int32_t alpha, dstx;
    };
    // Times ascend: outside its window a word keeps the dstx it had.
    struct row {
        int32_t t;
        pose text[4];
    };
    // Texts 1 and 3 share one alpha and texts 2 and 4 the other. At 7999 ms texts 2 and 4 are
    // invisible but still hold the 77 and 100 written at 6000 ms, so a skipped row would change
    // what is expected.
    const row rows[] = {
        {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {1500, {{0, 0}, {0, 130}, {0, 0}, {0, 130}}},
        {2000, {{0, 120}, {89, 87}, {0, 120}, {89, 95}}},
        {3000, {{127, 49}, {89, 28}, {127, 63}, {89, 46}}},
        {3499, {{89, 27}, {0, 20}, {89, 46}, {0, 40}}},
        {3500, {{89, 27}, {0, 20}, {89, 46}, {0, 40}}},
        {3999, {{0, 20}, {0, 20}, {0, 40}, {0, 40}}},
        {4000, {{0, 20}, {0, 20}, {0, 40}, {0, 40}}},
        {6000, {{0, 40}, {89, 77}, {0, 80}, {89, 100}}},
        {7999, {{0, 169}, {0, 77}, {0, 149}, {0, 100}}},
    };
    const int32_t first[4] = {PIC_TECHNOLOGY2_PNG, PIC_TECHNOLOGY2_PNG, PIC_POSSIBILITY_PNG,
                              PIC_POSSIBILITY_PNG};
    const int32_t second[4] = {PIC_ANSWER_PNG, PIC_ANSWER_PNG, PIC_PROBLEMS_PNG,
                               PIC_PROBLEMS_PNG};
    const int32_t first_row[4] = {70, 70, 93, 93};
    const int32_t second_row[4] = {190, 190, 210, 210};
    scene_fixture f(scene_sizes());
    part_25();
    for (const row &r : rows) {
        scene_params(part_25_start + r.t);
        for (int32_t i = 0; i < 4; i++) {
            SCOPED_TRACE(testing::Message() << "t " << r.t << " text" << i + 1);
            const copy_data *d = scene_record<copy_data>(s25_text1 + i);
            // All four copies change picture and row at 4000 ms, when their alphas are 0. The size
            // checks below make sure the new picture's size came with it.
            const buffer *p = pictures[r.t < 4000 ? first[i] : second[i]];
            EXPECT_EQ(d->src, p);
            EXPECT_EQ(d->dsty, r.t < 4000 ? first_row[i] : second_row[i]);
            EXPECT_EQ(d->srcwidth, p->width);
            EXPECT_EQ(d->dstwidth, p->width);
            EXPECT_EQ(d->srcheight, p->height);
            EXPECT_EQ(d->dstheight, p->height);
            EXPECT_EQ(d->alpha, r.text[i].alpha);
            EXPECT_EQ(d->dstx, r.text[i].dstx);
        }
    }
}

TEST(Scene25, BinaryScrollsInSevenSteps)
{
    struct row {
        int32_t t, s, dstx, dsty1, dsty2;
    };
    // Here the scroller has seven steps of 62.5 ms: it is at 66 up to 437 ms and back at 0 from
    // 438 ms. At 4000 ms 64 % 7 = 1 gives 11.
    const row rows[] = {
        {0, 0, 7, 217, 221},   {63, 11, 7, 217, 221},     {375, 66, 7, 217, 221},
        {437, 66, 7, 217, 221}, {438, 0, 7, 217, 221},    {4000, 11, 275, 7, 11},
    };
    scene_fixture f(scene_sizes());
    part_25();
    const int32_t hb = pictures[PIC_BINARY_PNG]->height;
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_25_start + r.t);
        const copy_data *a = scene_record<copy_data>(s25_binary1);
        const copy_data *b = scene_record<copy_data>(s25_binary2);
        EXPECT_EQ(a->dstx, r.dstx);
        EXPECT_EQ(a->dsty, r.dsty1);
        EXPECT_EQ(a->srcy, r.s);
        // Unlike in scene 17 no rows are left out, so the two pieces add up to the whole picture.
        // For s = 66 the first has 24 rows from row 217 and the second starts at 221 + 24 = 245,
        // again after a gap of four rows.
        EXPECT_EQ(a->srcheight, hb - r.s);
        EXPECT_EQ(a->dstheight, hb - r.s);
        EXPECT_EQ(b->dstx, r.dstx);
        EXPECT_EQ(b->dsty, r.dsty2 + hb - r.s);
        EXPECT_EQ(b->srcy, 0);
        EXPECT_EQ(b->srcheight, r.s);
        EXPECT_EQ(b->dstheight, r.s);
        EXPECT_EQ(a->alpha, 127);
        EXPECT_EQ(b->alpha, 127);
    }
}

TEST(Scene25, FramesWhiteThenSharpWindowOverDimmedShow)
{
    scene_fixture f(scene_sizes());
    part_25();
    f.frame(part_25_start);
    expect_screen_all(f, 0xffffffff);

    // At 1000 ms: blur size 0 over "fuel2.jpg", the window at columns 0 ... 132.
    f.frame(part_25_start + 1000);
    // The edge lines are at columns 0 and 133 at this time, so the spots keep to columns 1 to 132
    // here and 134 upward below. They also stay clear of the word rows and the scroller.
    const int32_t sharp[][2] = {{50, 50}, {132, 10}, {1, 299}};
    for (const auto &p : sharp) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(f.at(p[0], p[1]),
                  after_empty_add(scene_fixture_pixel(PIC_FUEL8_JPG, p[0], p[1])));
    }
    const int32_t dimmed[][2] = {{134, 10}, {200, 50}, {399, 299}};
    for (const auto &p : dimmed) {
        SCOPED_TRACE(testing::Message() << p[0] << "," << p[1]);
        EXPECT_EQ(f.at(p[0], p[1]),
                  after_empty_add(dim160(scene_fixture_pixel(PIC_FUEL2_JPG, p[0], p[1]))));
    }
}

// ---------------------------------------------------------------------------------------------
// Scene 27.

namespace {


// Positions in scene 27's chain, in the order of the list below. The six words must stay in this
// order, because it also decides which word gets which random draws.
enum { s27_zoom, s27_bands, s27_bg, s27_eye, s27_design, s27_what, s27_about, s27_the,
       s27_problems2, s27_ofthe, s27_mind, s27_lines, s27_flash };

// The band mask of a 300-row render buffer at some rows, as the scene writes it at local time t
// (t = 0 is also what part_27 stores): symmetric about row 150, opening towards 255 over time.
constexpr int32_t band_rows[] = {0, 1, 37, 75, 100, 150, 200, 225, 262, 299};
struct band_case {
    int32_t t;
    uint8_t mask[std::size(band_rows)];
};
// The values depend on the distance from row 150, not on the distance from the screen edges. Rows
// 75 and 225 are both 75 away and equal, while row 37 is 113 away and row 262 only 112, which
// explains pairs such as 1 and 2 or 100 and 102.
const band_case band_cases[] = {
    {0, {0, 0, 1, 45, 124, 255, 124, 45, 2, 0}},
    {1000, {0, 0, 8, 70, 147, 255, 147, 70, 9, 0}},
    {4000, {45, 46, 100, 171, 214, 255, 214, 171, 102, 46}},
    {7999, {254, 254, 254, 254, 254, 255, 254, 254, 254, 254}},
};

// Expects the band mask to hold the case's bytes at its rows.
void expect_bands(const band_case &c)
{
    std::vector<uint8_t> m = mask_of(s27_bands, 300);
    for (size_t i = 0; i < std::size(band_rows); i++)
        EXPECT_EQ(m[band_rows[i]], c.mask[i]) << "row " << band_rows[i];
}

} // namespace

TEST(Scene27, BuildsTheChain)
{
    scene_fixture f(scene_sizes());
    part_27();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    buffer *design = pictures[PIC_DESIGN5_JPG];
    // The eye is scaled into the render buffer and darkened by the bands there, and then blended
    // over the montage photo, so the bands do not touch the photo. The closing lines come after
    // the words and can black them out.
    scene_expect_chain({
        {copy_new, true, pictures[PIC_EYE_JPG], render,
         {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 0}},
        {horizontalstripes_new, true, nullptr, render, {0, 0, 400, 300}},
        {copy_new, true, pictures[PIC_TRAFFIC1_JPG], screen,
         {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 0}},
        {copy_new, true, render, screen, {0, 0, 0, 0, 400, 300, 400, 300, 0, 0, 0}},
        scene_copy_link(true, design, screen, 0, 0, 31, 1),
        scene_copy_link(true, pictures[PIC_WHAT_PNG], screen, 109, 131, 255, 0),
        scene_copy_link(true, pictures[PIC_ABOUT_PNG], screen, 177, 132, 255, 0),
        scene_copy_link(true, pictures[PIC_THE_PNG], screen, 127, 170, 255, 0),
        scene_copy_link(true, pictures[PIC_PROBLEMS2_PNG], screen, 166, 159, 255, 0),
        scene_copy_link(true, pictures[PIC_OFTHE_PNG], screen, 172, 205, 255, 0),
        scene_copy_link(true, pictures[PIC_MIND_PNG], screen, 225, 213, 255, 0),
        {horizontalstripes_new, true, nullptr, screen, {0, 0, 400, 300}},
        scene_flash_link(screen),
    });
    expect_bands(band_cases[0]);
    EXPECT_EQ(mask_of(s27_lines, 300), std::vector<uint8_t>(300, 255));
}

TEST(Scene27, EyeZoomsIntoItsCentre)
{
    struct row {
        int32_t width, height, t, srcwidth, srcheight, srcx, srcy;
    };
    // The source shrinks as size * (8000 - t) / 8000, rounded down, and stays centred: 333 columns
    // at 4000 ms give 166 from column (333 - 166) / 2 = 83. Near the end rounding reaches 0, for
    // the height first: at 7980 ms 400 columns leave 1 but 300 rows leave 0.
    const row rows[] = {
        {400, 300, 0, 400, 300, 0, 0},       {400, 300, 4000, 200, 150, 100, 75},
        {400, 300, 7980, 1, 0, 199, 150},    {400, 300, 7981, 0, 0, 200, 150},
        {333, 250, 0, 333, 250, 0, 0},       {333, 250, 4000, 166, 125, 83, 62},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " t " << r.t);
        sizes s = scene_sizes();
        s[PIC_EYE_JPG] = {r.width, r.height};
        // Picture sizes are set when the fixture is built, so each row needs a fixture of its own.
        scene_fixture f(s);
        part_27();
        scene_params(part_27_start + r.t);
        const copy_data *d = scene_record<copy_data>(s27_zoom);
        EXPECT_EQ(d->srcwidth, r.srcwidth);
        EXPECT_EQ(d->srcheight, r.srcheight);
        EXPECT_EQ(d->srcx, r.srcx);
        EXPECT_EQ(d->srcy, r.srcy);
        EXPECT_EQ(d->dstwidth, 400);
        EXPECT_EQ(d->dstheight, 300);
    }
}

TEST(Scene27, BandsOpenTowardsFullBrightness)
{
    scene_fixture f(scene_sizes());
    part_27();
    for (const band_case &c : band_cases) {
        SCOPED_TRACE(c.t);
        scene_params(part_27_start + c.t);
        expect_bands(c);
    }
    // The last case left the mask at 7999 ms. This checks all 300 rows, where the cases look at
    // only ten.
    std::vector<uint8_t> m = mask_of(s27_bands, 300);
    EXPECT_GE(*std::min_element(m.begin(), m.end()), 254);
}

TEST(Scene27, MontageDesignAndEyeOpacity)
{
    struct row {
        int32_t t, montage, montage_alpha, eye_alpha, design;
    };
    // A new photo comes every 125 ms. The design pictures repeat every 500 ms and the montage is
    // back at its first photo at 2000 ms. The montage fades from 255 to 1 while the eye rises from
    // 160 to 254: at 4000 ms 160 + 95 / 2 gives 207.
    const row rows[] = {
        {-1, PIC_FACTORY1_JPG, 255, 160, PIC_DESIGN5_JPG},
        {0, PIC_FACTORY1_JPG, 255, 160, PIC_DESIGN5_JPG},
        {124, PIC_FACTORY1_JPG, 252, 161, PIC_DESIGN5_JPG},
        {125, PIC_TRAFFIC1_JPG, 252, 161, PIC_DESIGN6_JPG},
        {375, PIC_TRAFFIC9_JPG, 244, 164, PIC_DESIGN8_JPG},
        {500, PIC_CRANE2_JPG, 240, 165, PIC_DESIGN5_JPG},
        {1250, PIC_SHIPYARD1_JPG, 216, 174, PIC_DESIGN7_JPG},
        {2000, PIC_FACTORY1_JPG, 192, 183, PIC_DESIGN5_JPG},
        {4000, PIC_FACTORY1_JPG, 128, 207, PIC_DESIGN5_JPG},
        {7999, PIC_TRAFFIC10_JPG, 1, 254, PIC_DESIGN8_JPG},
    };
    scene_fixture f(scene_sizes());
    part_27();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_27_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s27_bg)->src, pictures[r.montage]);
        EXPECT_EQ(scene_record<copy_data>(s27_bg)->alpha, r.montage_alpha);
        EXPECT_EQ(scene_record<copy_data>(s27_eye)->alpha, r.eye_alpha);
        EXPECT_EQ(scene_record<copy_data>(s27_design)->src, pictures[r.design]);
        EXPECT_EQ(scene_record<copy_data>(s27_design)->srcwidth, 200);
    }
}

TEST(Scene27, WordsAppearAndWanderInChainOrder)
{
    struct word {
        size_t n;
        int32_t after, alpha, x, y;
    };
    // after is the last millisecond at which the word is hidden, and alpha its value from then on.
    // x and y start at the built position and are updated in the loop, because the scene adds each
    // step to the stored position.
    word words[] = {
        {s27_what, 5249, 255, 109, 131},      {s27_about, 5499, 191, 177, 132},
        {s27_the, 5749, 223, 127, 170},       {s27_problems2, 5936, 239, 166, 159},
        {s27_ofthe, 6499, 191, 172, 205},     {s27_mind, 6874, 255, 225, 213},
    };
    const int32_t times[] = {0,    5249, 5250, 5499, 5500, 5749, 5750, 5936,
                             5937, 6499, 6500, 6874, 6875, 7000, 7999};
    const unsigned seed = 27;
    scene_fixture f(scene_sizes());
    part_27();
    srand(seed);
    // This is enough for six words drawing twice at every time. Hidden words draw nothing, so only
    // 48 steps, that is 96 values, are used, and draws[k] in the last check stays inside the
    // vector.
    std::vector<int32_t> draws(2 * 6 * std::size(times));
    for (int32_t &d : draws)
        d = rand();
    srand(seed);
    size_t k = 0;
    for (int32_t t : times) {
        scene_params(part_27_start + t);
        for (word &w : words) {
            SCOPED_TRACE(testing::Message() << "t " << t << " word " << w.n);
            const copy_data *d = scene_record<copy_data>(w.n);
            if (t > w.after) {
                // Each visible word takes two draws per frame, x before y, and moves by -2 to 2 in
                // each direction. Swapping the two or changing the word order would give other
                // positions from the same seed.
                int32_t dx = draws[k++] % 5 - 2;
                int32_t dy = draws[k++] % 5 - 2;
                w.x += dx;
                w.y += dy;
                EXPECT_EQ(d->alpha, w.alpha);
            } else {
                EXPECT_EQ(d->alpha, 0);
            }
            EXPECT_EQ(d->dstx, w.x);
            EXPECT_EQ(d->dsty, w.y);
        }
    }
    // Nothing but the words drew: the next value is the one after the last word's step.
    EXPECT_EQ(rand(), draws[k]);
}

TEST(Scene27, LinesCloseInFromTopAndBottom)
{
    // n: how far the black lines have come; -1: not written yet.
    const std::pair<int32_t, int32_t> rows[] = {{6499, -1}, {6500, 0},   {6504, 0},
                                                {6505, 1},  {7000, 100}, {7999, 299}};
    scene_fixture f(scene_sizes());
    part_27();
    for (const auto &[t, n] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_27_start + t);
        std::vector<uint8_t> want(300, 255);
        // Every second row is cleared from the top, and its mirror 299 - i from the bottom. As 299
        // is odd, even rows fill from above and odd rows from below, and at n = 299 the two sets
        // together cover the whole mask.
        for (int32_t i = 0; i < n; i += 2)
            want[i] = want[299 - i] = 0;
        EXPECT_EQ(mask_of(s27_lines, 300), want);
    }
}

TEST(Scene27, FramesOpenWhiteAndCloseBlack)
{
    scene_fixture f(scene_sizes());
    part_27();
    f.frame(part_27_start);
    expect_screen_all(f, 0xffffffff);

    // At 7000 ms even rows above 100 and odd rows below 200 are black (the flash is off).
    f.frame(part_27_start + 7000);
    int32_t wrong = 0;
    for (int32_t y = 0; y < screenheight; y++) {
        if (!((y < 100 && y % 2 == 0) || (y > 200 && y % 2 == 1)))
            continue;
        // Black reads 0xff010101 in the finished frame, not 0xff000000, so that is the value
        // compared here and at the end.
        for (int32_t x = 0; x < screenwidth; x++)
            wrong += f.at(x, y) != 0xff010101u;
    }
    EXPECT_EQ(wrong, 0);

    // Words that wandered past the edges are clipped; at the end the screen is black.
    scene_record<copy_data>(s27_what)->dstx = -100;
    scene_record<copy_data>(s27_what)->dsty = -30;
    scene_record<copy_data>(s27_mind)->dstx = 398;
    scene_record<copy_data>(s27_mind)->dsty = 299;
    f.frame(part_27_start + 7999);
    expect_screen_all(f, 0xff010101);
}
