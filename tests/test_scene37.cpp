// Scene 37 through part_37 and the effect list: the chain, the pan and darkening of the
// background, the water strobe, the beer, the jittering words and growing blur with their
// random draws, the blinking thumbnails and the opening flash.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect.h"
#include "production/production.h"
#include "runtime/main.h"
#include "scenechain.h"
#include "scenefixture.h"
#include "scenes/parts.h"

namespace {

// Execution positions in the chain.
enum : size_t {
    // The order has to match the links listed in ChainAsBuilt, since the tests fetch records by
    // these numbers. The two text entries and the three small ones must also stay adjacent,
    // because the loops reach them as text_a_pos + copy and small1_pos + slot. The flash runs last
    // and has no entry here.
    lapinkulta_pos, water1_pos, water2_pos, beer_pos, text_a_pos, text_b_pos,
    small1_pos, small2_pos, small3_pos, blur_pos
};

// A wide background, full-size water photos, thumbnails of the first block smaller than the
// later ones (the copies keep the first sizes) and words of their own sizes.
std::map<int32_t, std::pair<int32_t, int32_t>> sizes_37()
{
    std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
    // Wide enough for the pan: the largest srcx tested is 759, and 759 + 400 = 1159 still lies
    // inside the 1200 columns.
    sizes[PIC_LAPINKULTA_JPG] = {1200, 300};
    for (int32_t i = 0; i < 4; i++)
        sizes[PIC_WATER1_JPG + i] = {400, 300};
    sizes[PIC_BEER_JPG] = {170, 300};
    sizes[PIC_PEACEOFMIND_PNG] = {150, 40};
    sizes[PIC_ESCAPINGREALITY_PNG] = {220, 36};
    for (int32_t i = 0; i < 12; i++)
        sizes[PIC_LAPINKULTASMALL1_PNG + i] = i < 3 ? std::make_pair(36, 36) : std::make_pair(40, 40);
    return sizes;
}

} // namespace

TEST(Scene37, ChainAsBuilt)
{
    // The fixture comes before part_37 because the chain is built from the pictures it supplies,
    // in the sizes given here.
    scene_fixture fx(sizes_37());
    part_37();
    buffer *render = renderbuffer();
    auto window = [&](int32_t picture, int32_t mode) {
        return scene_link{copy_new, true, pictures[picture], render,
                          {0, 0, 0, 0, 400, 300, 400, 300, 255, mode, 0}};
    };
    auto pic = [](int32_t i) { return pictures[i]; };
    // These are the values straight after building, before any time has been applied. Both word
    // copies start out identical at 230, 15; the per-frame update later moves them to 240, 30 plus
    // their jitter. Everything up to the thumbnails draws into the render buffer, the blur carries
    // that to the screen, and the flash works on the screen itself.
    scene_expect_chain({
        window(PIC_LAPINKULTA_JPG, 2),
        window(PIC_WATER1_JPG, 1),
        window(PIC_WATER2_JPG, 1),
        scene_copy_link(true, pic(PIC_BEER_JPG), render, 230, 0, 31, 1),
        scene_copy_link(true, pic(PIC_PEACEOFMIND_PNG), render, 230, 15, 31, 0),
        scene_copy_link(true, pic(PIC_PEACEOFMIND_PNG), render, 230, 15, 31, 0),
        scene_copy_link(true, pic(PIC_LAPINKULTASMALL1_PNG), render, 277, 259, 0, 0),
        scene_copy_link(true, pic(PIC_LAPINKULTASMALL2_PNG), render, 318, 259, 0, 0),
        scene_copy_link(true, pic(PIC_LAPINKULTASMALL3_PNG), render, 359, 259, 0, 0),
        {verticalblur_new, true, render, &screenbuffer, {1}},
        scene_flash_link(&screenbuffer),
    });
}

// At t = 0 everything over the background is invisible: the render buffer holds exactly the
// background's left window.
TEST(Scene37, FirstFrameShowsBackgroundWindow)
{
    scene_fixture fx(sizes_37());
    part_37();
    fx.frame(part_37_start);
    buffer *render = renderbuffer();
    // Mismatches are summed so that a wrong picture gives one failure with a count instead of up
    // to 120000 messages.
    int32_t bad = 0;
    for (int32_t y = 0; y < render->height; y++)
        for (int32_t x = 0; x < render->width; x++)
            bad += render->pixels[y * render->width + x] != scene_fixture_pixel(PIC_LAPINKULTA_JPG, x, y);
    EXPECT_EQ(bad, 0);
}

// Checks single moments of the fades by reading the effect records after a parameter update,
// without comparing pixels.
TEST(Scene37, BackgroundWaterAndBeer)
{
    struct fade_case {
        int32_t t;
        int32_t bg_alpha, bg_srcx;
        int32_t water1, water1_alpha, water2, water2_alpha;
        int32_t beer_alpha;
    };
    // Background alpha and srcx follow the square of t / 16000: at 8000 that is 1/4, so srcx is
    // 760 / 4 = 190 and alpha 255 - 63.75, cut to 191. The water advances one picture every 125 ms
    // and wraps after the fourth, as at 375. Within a step the brightness moves from the second
    // copy to the first: 8062 is 62 ms into its step, so both have 63, while 15999 is 124 ms into
    // step 127 and the first has nearly everything.
    const fade_case cases[] = {
        {0, 255, 0, PIC_WATER1_JPG, 0, PIC_WATER2_JPG, 0, 0},
        {125, 254, 0, PIC_WATER2_JPG, 0, PIC_WATER3_JPG, 1, 0},
        {375, 254, 0, PIC_WATER4_JPG, 0, PIC_WATER1_JPG, 5, 0},
        {4000, 239, 47, PIC_WATER1_JPG, 0, PIC_WATER2_JPG, 63, 2},
        {8000, 191, 190, PIC_WATER1_JPG, 0, PIC_WATER2_JPG, 126, 9},
        {8062, 190, 192, PIC_WATER1_JPG, 63, PIC_WATER2_JPG, 63, 9},
        {15999, 0, 759, PIC_WATER4_JPG, 252, PIC_WATER1_JPG, 0, 38},
    };
    scene_fixture fx(sizes_37());
    part_37();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_37_start + c.t);
        EXPECT_EQ(scene_record<copy_data>(lapinkulta_pos)->alpha, c.bg_alpha);
        EXPECT_EQ(scene_record<copy_data>(lapinkulta_pos)->srcx, c.bg_srcx);
        EXPECT_EQ(scene_record<copy_data>(water1_pos)->src, pictures[c.water1]);
        EXPECT_EQ(scene_record<copy_data>(water1_pos)->alpha, c.water1_alpha);
        EXPECT_EQ(scene_record<copy_data>(water2_pos)->src, pictures[c.water2]);
        EXPECT_EQ(scene_record<copy_data>(water2_pos)->alpha, c.water2_alpha);
        EXPECT_EQ(scene_record<copy_data>(beer_pos)->alpha, c.beer_alpha);
    }
}

// Words and blur draw in execution order: copy 5 (x, y), copy 6 (x, y), then the blur only
// after 14000 ms.
TEST(Scene37, JitteringWordsAndGrowingBlur)
{
    struct jitter_case {
        int32_t t;
        int32_t picture, base_x, base_y;
        int32_t n, h, alpha;
        int32_t blur_span; // 0: no draw, size 1
    };
    // An offset is a draw % n - h, so at 4000 x lies between 237 and 240. Alpha rises and falls
    // once per 8000 ms word, peaking at 63 halfway. The blur span is (t - 14000) / 8 + 1 once t is
    // past 14000: 8 ms gives 2, 1999 ms gives 250.
    const jitter_case cases[] = {
        {0, PIC_PEACEOFMIND_PNG, 240, 30, 10, 0, 0, 0},
        {4000, PIC_PEACEOFMIND_PNG, 240, 30, 4, 3, 63, 0},
        {7999, PIC_PEACEOFMIND_PNG, 240, 30, 2, 4, 0, 0},
        {8000, PIC_ESCAPINGREALITY_PNG, 15, 120, 10, 0, 0, 0},
        {12000, PIC_ESCAPINGREALITY_PNG, 15, 120, 4, 3, 63, 0},
        {14000, PIC_ESCAPINGREALITY_PNG, 15, 120, 2, 4, 44, 0},
        {14001, PIC_ESCAPINGREALITY_PNG, 15, 120, 2, 4, 44, 1},
        {14008, PIC_ESCAPINGREALITY_PNG, 15, 120, 2, 4, 44, 2},
        {15999, PIC_ESCAPINGREALITY_PNG, 15, 120, 2, 4, 0, 250},
    };
    scene_fixture fx(sizes_37());
    part_37();
    uint32_t seed = 100;
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        // The same seed is set twice: first to record the six numbers that follow, then to let the
        // scene draw the same ones. Four go to the words, the fifth to the blur if it draws, and
        // the next one shows where the scene stopped.
        srand(++seed);
        int32_t r[6];
        for (int32_t &v : r)
            v = rand();
        srand(seed);
        scene_params(part_37_start + c.t);
        for (size_t copy = 0; copy < 2; copy++) {
            const copy_data *d = scene_record<copy_data>(text_a_pos + copy);
            EXPECT_EQ(d->src, pictures[c.picture]);
            EXPECT_EQ(d->dstx, r[2 * copy] % c.n - c.h + c.base_x);
            EXPECT_EQ(d->dsty, r[2 * copy + 1] % c.n - c.h + c.base_y);
            EXPECT_EQ(d->alpha, c.alpha);
            // Unlike the thumbnails, the words take the size of the current picture, so it changes
            // from 150x40 to 220x36 at 8000.
            EXPECT_EQ(d->srcwidth, pictures[c.picture]->width);
            EXPECT_EQ(d->dstheight, pictures[c.picture]->height);
        }
        const blur_data *blur = scene_record<blur_data>(blur_pos);
        if (c.blur_span == 0) {
            EXPECT_EQ(blur->size, 1);
            // The fifth number is still unused, which proves that the blur made no draw.
            EXPECT_EQ(rand(), r[4]);
        } else {
            EXPECT_EQ(blur->size, r[4] % c.blur_span + 1);
            // At 14001 the span is 1 and the size is 1 whatever is drawn, so only this line shows
            // that a draw took place.
            EXPECT_EQ(rand(), r[5]);
        }
    }
}

TEST(Scene37, ThumbnailsBlinkPerBlock)
{
    struct thumb_case {
        int32_t t;
        int32_t first_picture; // thumbnail 1's picture; 2 and 3 follow it
        int32_t x[3], y;
        int32_t lit; // 1..3, or 0 for none
    };
    // Blocks last 4000 ms and each moves on three pictures. The thumbnails light in turn for 250
    // ms each from 3250 ms into a block: 15500 is 3500 ms into the fourth block, so the second is
    // lit. The pairs such as 3249 and 3250 pin both sides of a switch.
    const thumb_case cases[] = {
        {0, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 0},
        {3249, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 0},
        {3250, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 1},
        {3499, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 1},
        {3500, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 2},
        {3749, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 2},
        {3750, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 3},
        {3999, PIC_LAPINKULTASMALL1_PNG, {277, 318, 359}, 259, 3},
        {4000, PIC_LAPINKULTASMALL4_PNG, {87, 46, 5}, 259, 0},
        {7250, PIC_LAPINKULTASMALL4_PNG, {87, 46, 5}, 259, 1},
        {11999, PIC_LAPINKULTASMALL7_PNG, {359, 318, 277}, 5, 3},
        {12000, PIC_LAPINKULTASMALL10_PNG, {5, 46, 87}, 5, 0},
        {15500, PIC_LAPINKULTASMALL10_PNG, {5, 46, 87}, 5, 2},
    };
    scene_fixture fx(sizes_37());
    part_37();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_37_start + c.t);
        for (int32_t slot = 0; slot < 3; slot++) {
            SCOPED_TRACE("thumbnail " + std::to_string(slot + 1));
            const copy_data *d = scene_record<copy_data>(small1_pos + slot);
            EXPECT_EQ(d->src, pictures[c.first_picture + slot]);
            EXPECT_EQ(d->dstx, c.x[slot]);
            EXPECT_EQ(d->dsty, c.y);
            EXPECT_EQ(d->alpha, c.lit == slot + 1 ? 255 : 0);
            // From the second block on the pictures are 40x40, so 36 here shows that the size from
            // building is kept.
            EXPECT_EQ(d->srcwidth, 36);
            EXPECT_EQ(d->dstheight, 36);
        }
    }
}

