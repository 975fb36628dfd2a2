// Scenes 01 to 11: the chains their scene functions build, the fields their parameter
// functions write at the breakpoints, the random draws in order, and a few whole frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "effects/effect.h"
#include "production/production.h"
#include "runtime/main.h"
#include "scenechain.h"
#include "scenefixture.h"
#include "scenes/parts.h"

namespace {

using picture_sizes = std::map<int32_t, std::pair<int32_t, int32_t>>;

// Tests fill the screen with it before a frame, so a pixel that still holds it afterwards was not
// written by that frame.
constexpr uint32_t marker = 0x12345678; // a screen value no effect of these scenes produces

} // namespace

// ---------------------------------------------------------------------------------------------
// Scene 01.

namespace {

const picture_sizes sizes_01 = {{PIC_ASSEMBLY_PNG, {120, 30}},
                        {PIC_COLON_PNG, {20, 28}},
                        {PIC_2002_PNG, {150, 40}},
                        {PIC_HELSINKI_PNG, {90, 62}}};

// Positions in the executed chain, used as the index for scene_record. They must follow the order
// of the list in BuildsTheChain: an effect added in front shifts all the later ones.
enum { s01_clear, s01_assembly, s01_colon, s01_y2k, s01_helsinki, s01_top, s01_bottom,
       s01_middle, s01_blur };

} // namespace

// The first link copies the render buffer onto itself at alpha 0, which blacks it out. It has to
// come before the pictures and the band, which are drawn into the same buffer; the blur at the end
// then carries the result to the screen.
TEST(Scene01, BuildsTheChain)
{
    scene_fixture f(sizes_01);
    part_01();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    scene_expect_chain({
        {copy_new, false, render, render, {0, 0, 0, 0, 400, 300, 400, 300, 0, 2, 0}},
        scene_copy_link(true, pictures[PIC_ASSEMBLY_PNG], render, 10, 150, 0, 0),
        scene_copy_link(true, pictures[PIC_COLON_PNG], render, 135, 161, 0, 0),
        scene_copy_link(true, pictures[PIC_2002_PNG], render, 165, 151, 0, 0),
        scene_copy_link(true, pictures[PIC_HELSINKI_PNG], render, 320, 188, 0, 0),
        {add_new, true, nullptr, render, {0xfffcf8ecu, 0, 100, 400, 1}},
        {add_new, true, nullptr, render, {0xfffcf8ecu, 0, 185, 400, 1}},
        {add_new, true, nullptr, render, {0xff494335u, 0, 101, 400, 84}},
        {verticalblur_new, true, render, screen, {1}},
    });
}

// The alphas are plain divisions of the time: assembly t / 24, colon t / 48, y2k (t - 500) / 32
// and helsinki (t - 1000) / 24, so 3999 ms gives 166, 83, 109 and 124. Assembly and colon jump at
// 4096 ms from 170 and 85 to 192 and 96; the other two end at 128 and 170.
TEST(Scene01, SlidesFadesAndBand)
{
    struct row {
        int32_t t;
        int32_t asm_alpha, asm_x, colon_alpha, y2k_alpha, y2k_x, hel_alpha, hel_x;
        int32_t top_y, bottom_y, mid_y, mid_h;
    };
    // The middle block fills the gap between the two lines: mid_y is top_y + 1 and mid_h is
    // bottom_y - top_y - 1, at the start 240 - 45 - 1 = 194. If one of the four changes, the
    // others must follow, or the band overlaps a line or leaves a gap.
    const row rows[] = {
        {-100, 0, 158, 0, 0, 66, 0, 219, 45, 240, 46, 194}, // before the start: as at 0
        {0, 0, 158, 0, 0, 66, 0, 219, 45, 240, 46, 194},
        {1000, 41, 51, 20, 15, 89, 0, 219, 84, 200, 85, 115},
        {2999, 124, 8, 62, 78, 134, 83, 302, 104, 180, 105, 75},
        {3000, 125, 8, 62, 78, 134, 83, 302, 104, 180, 105, 75},
        {3499, 145, 8, 72, 93, 138, 104, 314, 104, 180, 105, 75},
        {3500, 145, 8, 72, 93, 138, 104, 314, 105, 180, 106, 74},
        {3999, 166, 8, 83, 109, 139, 124, 324, 105, 180, 106, 74},
        {4000, 166, 8, 83, 109, 140, 125, 324, 105, 180, 106, 74},
        {4095, 170, 8, 85, 112, 140, 128, 326, 105, 180, 106, 74},
        {4096, 192, 8, 96, 112, 140, 129, 326, 105, 180, 106, 74},
        {4595, 192, 8, 96, 127, 140, 149, 333, 105, 180, 106, 74},
        {4596, 192, 8, 96, 128, 140, 149, 333, 105, 180, 106, 74},
        {5095, 192, 8, 96, 128, 140, 170, 338, 105, 180, 106, 74},
        {5096, 192, 8, 96, 128, 140, 170, 338, 105, 180, 106, 74},
        {5999, 192, 8, 96, 128, 140, 170, 341, 105, 180, 106, 74},
        {6000, 192, 8, 96, 128, 140, 170, 342, 105, 180, 106, 74},
    };
    scene_fixture f(sizes_01);
    part_01();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(r.t);
        EXPECT_EQ(scene_record<copy_data>(s01_assembly)->alpha, r.asm_alpha);
        EXPECT_EQ(scene_record<copy_data>(s01_assembly)->dstx, r.asm_x);
        EXPECT_EQ(scene_record<copy_data>(s01_colon)->alpha, r.colon_alpha);
        EXPECT_EQ(scene_record<copy_data>(s01_colon)->dstx, 135);
        EXPECT_EQ(scene_record<copy_data>(s01_y2k)->alpha, r.y2k_alpha);
        EXPECT_EQ(scene_record<copy_data>(s01_y2k)->dstx, r.y2k_x);
        EXPECT_EQ(scene_record<copy_data>(s01_helsinki)->alpha, r.hel_alpha);
        EXPECT_EQ(scene_record<copy_data>(s01_helsinki)->dstx, r.hel_x);
        EXPECT_EQ(scene_record<add_data>(s01_top)->y, r.top_y);
        EXPECT_EQ(scene_record<add_data>(s01_bottom)->y, r.bottom_y);
        EXPECT_EQ(scene_record<add_data>(s01_middle)->y, r.mid_y);
        EXPECT_EQ(scene_record<add_data>(s01_middle)->height, r.mid_h);
        EXPECT_EQ(scene_record<blur_data>(s01_blur)->size, 1);
        // No height is written before the jitter starts.
        EXPECT_EQ(scene_record<copy_data>(s01_assembly)->dsty, 150);
        EXPECT_EQ(scene_record<copy_data>(s01_colon)->dsty, 161);
        EXPECT_EQ(scene_record<copy_data>(s01_y2k)->dsty, 151);
        EXPECT_EQ(scene_record<copy_data>(s01_helsinki)->dsty, 188);
    }
}

// Runs the frames once with a fixed seed and notes the results, then seeds again and draws by hand
// in the expected order. Equal values show both the order of the draws and the bound of each.
TEST(Scene01, JitterAndBlurDrawInOrder)
{
    // The blur's size is draw % bound + 1; bound 0: no draws at all in that frame.
    const std::pair<int32_t, int32_t> rows[] = {{7375, 0}, {7376, 1}, {7377, 1}, {7383, 2},
                                                {7384, 2}, {7700, 41}, {7999, 79}};
    scene_fixture f(sizes_01);
    part_01();
    srand(2002);
    std::vector<int32_t> got_offsets, got_sizes;
    // Past 7375 ms the listed bounds are (t - 7375) / 8 + 1: 7700 ms gives 325 / 8 = 40, so 41.
    for (const auto &[t, bound] : rows) {
        scene_params(t);
        // The three upper pictures share one offset counted from row 130; helsinki uses the same
        // offset from row 150. In a frame without a draw the offset reads 20, as assembly then
        // rests at its own row 150.
        got_offsets.push_back(scene_record<copy_data>(s01_assembly)->dsty - 130);
        got_sizes.push_back(scene_record<blur_data>(s01_blur)->size);
        SCOPED_TRACE(t);
        int32_t offset = got_offsets.back();
        EXPECT_EQ(scene_record<copy_data>(s01_colon)->dsty, bound ? 130 + offset : 161);
        EXPECT_EQ(scene_record<copy_data>(s01_y2k)->dsty, bound ? 130 + offset : 151);
        EXPECT_EQ(scene_record<copy_data>(s01_helsinki)->dsty, bound ? 150 + offset : 188);
    }
    // One draw more, taken after the last frame. The replay must arrive at the same number, which
    // catches a frame that draws too often or too seldom.
    const int32_t next_draw = rand();
    // Replayed: per frame the picture offset first, the blur second.
    srand(2002);
    for (size_t i = 0; i < std::size(rows); i++) {
        const auto &[t, bound] = rows[i];
        SCOPED_TRACE(t);
        if (bound == 0) {
            EXPECT_EQ(got_offsets[i], 150 - 130);
            EXPECT_EQ(got_sizes[i], 1);
            continue;
        }
        EXPECT_EQ(got_offsets[i], rand() % 100);
        // At bound 1 the size is 1 whatever is drawn, yet the draw still uses up a number and has
        // to be made here too.
        EXPECT_EQ(got_sizes[i], rand() % bound + 1);
    }
    EXPECT_EQ(rand(), next_draw); // two draws per frame, no more
}

// At 0 ms the pictures have alpha 0 and the blur size is 1, so just the two lines and the band
// between them are seen, with sharp edges, on black. The black pixels have to be written as well,
// or the marker shows.
TEST(Scene01, FirstFrameIsTheBandOnBlack)
{
    const uint32_t line = 0xfffdf9ed; // 0xfffcf8ec added onto 0: even bytes + 1
    const uint32_t band = 0xff494335; // odd bytes already: unchanged
    scene_fixture f(sizes_01);
    std::fill(f.screen.begin(), f.screen.end(), marker);
    part_01();
    f.frame(0);
    for (int32_t y = 0; y < screenheight; y++) {
        uint32_t want = y == 45 || y == 240 ? line : y > 45 && y < 240 ? band : 0;
        for (int32_t x = 0; x < screenwidth; x++)
            if (f.at(x, y) != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex
                              << f.at(x, y) << ", want " << want;
                return;
            }
    }
}

TEST(Scene01, FramesKeepTheRenderBufferClearOutsideTheBand)
{
    const uint32_t line = 0xfffdf9ed;
    const uint32_t band = 0xff494335;
    scene_fixture f(sizes_01);
    part_01();
    f.frame(2000); // leaves pictures in the render buffer that the next frame must clear
    f.frame(3500);
    // At 3500 ms the top line is at row 105, so row 104 is the nearest row above it that has to be
    // black. Colour left there from the frame before would show that the clearing came too late or
    // not at all.
    for (int32_t x = 0; x < screenwidth; x++) {
        SCOPED_TRACE(x);
        EXPECT_EQ(f.at(x, 0), 0u);
        EXPECT_EQ(f.at(x, 104), 0u);
        EXPECT_EQ(f.at(x, 105), line);
        EXPECT_EQ(f.at(x, 149), band); // the pictures start at row 150
        EXPECT_EQ(f.at(x, 299), 0u);
    }
}

// ---------------------------------------------------------------------------------------------
// Scenes 03 and 05.

namespace {

// The photo is 140 columns wider than the 400 shown, which gives the pan its range: srcx starts at
// 139, one short of the full 140.
const picture_sizes sizes_03 = {{PIC_SHIPYARD1_JPG, {540, 300}},
                        {PIC_ZU_PNG, {30, 20}},
                        {PIC_SYMBOL_PNG, {40, 50}}};

enum { s03_photo, s03_stripes, s03_zu, s03_velkor, s03_present, s03_symbol, s03_blur };

// The mask as the scene describes it by column, from the two edges i0 and e.
std::vector<uint8_t> stripes_03(int32_t i0, int32_t e, int32_t w)
{
    // The columns i0 and e - 1 stay at 255 themselves: for i0 77 and e 380 the value 192 goes to
    // columns 0 to 76, 78, 79, 377, 378 and 380 to 399, while 77 and 379 keep 255.
    std::vector<uint8_t> m(w, 255);
    for (int32_t i = 0; i < w; i++)
        if (i < i0 || i == i0 + 1 || i == i0 + 2 || i == e - 3 || i == e - 2 || i >= e)
            m[i] = 192;
    return m;
}

} // namespace

// Everything is gathered in the render buffer and reaches the screen through the blur. The stripes
// come straight after the photo, so the titles and the symbol drawn later are not touched by the
// mask.
TEST(Scene03, BuildsTheChain)
{
    scene_fixture f(sizes_03);
    part_03();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    scene_expect_chain({
        {copy_new, true, pictures[PIC_SHIPYARD1_JPG], render,
         {0, 0, 0, 0, 400, 300, 400, 300, 0, 2, 0}},
        {verticalstripes_new, true, nullptr, render, {0, 0, 400, 300}},
        scene_copy_link(true, pictures[PIC_ZU_PNG], render, 180, 84, 0, 0),
        scene_copy_link(true, pictures[PIC_VELKOR_PNG], render, 205, 78, 0, 0),
        scene_copy_link(true, pictures[PIC_PRESENT_PNG], render, 265, 103, 0, 0),
        scene_copy_link(true, pictures[PIC_SYMBOL_PNG], render, 8, 237, 0, 0),
        {horizontalblur_new, true, render, screen, {1}},
    });
    // The mask is not among the fields compared in the chain, so it is checked apart: 400 bytes,
    // one for each column, starting at 255.
    const uint8_t *mask = scene_record<stripes_data>(s03_stripes)->mask;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 400), std::vector<uint8_t>(400, 255));
}

TEST(Scene03, FadePanAndFlicker)
{
    struct row {
        int32_t t;
        int32_t fade, srcx, title; // title: alpha of the three flickering pictures
    };
    // The fade rises as t / 32 up to 6000 ms and then falls as 187 - (t - 6000) / 16: 7999 ms
    // gives 187 - 124 = 63. The titles have either the same alpha or 0: the flicker switches them,
    // it does not dim them.
    const row rows[] = {
        {-500, 0, 139, 0}, // before the start: as at 0
        {0, 0, 139, 0},    // sin(0) is not positive
        {1000, 31, 134, 31},
        {1063, 33, 134, 33},
        {1064, 33, 134, 0},
        {1504, 47, 129, 47},
        {1842, 57, 124, 0},
        {3836, 119, 84, 0},
        {4000, 125, 80, 125},
        {4120, 128, 77, 128}, // the sine is negative again, but the flicker has ended
        {6000, 187, 33, 187},
        {6001, 187, 33, 187},
        {7999, 63, 4, 63},
        {8846, 10, 1, 10},
        {8847, 10, 139, 10}, // past half a turn the window holds at the right end
    };
    scene_fixture f(sizes_03);
    part_03();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_03_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s03_photo)->alpha, r.fade);
        EXPECT_EQ(scene_record<copy_data>(s03_photo)->srcx, r.srcx);
        for (int32_t n : {s03_zu, s03_velkor, s03_present})
            EXPECT_EQ(scene_record<copy_data>(n)->alpha, r.title);
        EXPECT_EQ(scene_record<copy_data>(s03_symbol)->alpha, r.fade);
    }
}

TEST(Scene03, StripesMoveInFromTheEdges)
{
    struct row {
        int32_t t, i0, e; // i0 < 0: the mask is still the starting one
    };
    // The mask is first rewritten at 1000 ms. Its edges then lie at 0 and 400, which already sets
    // columns 1, 2, 397 and 398 to 192, so this row is not the same as the starting mask.
    const row rows[] = {
        {999, -1, 0}, {1000, 0, 400}, {2000, 77, 380}, {3000, 134, 365}, {3999, 154, 360},
        {4000, 154, 360}, // held after 4 s
        {7000, 154, 360},
    };
    scene_fixture f(sizes_03);
    part_03();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_03_start + r.t);
        const uint8_t *mask = scene_record<stripes_data>(s03_stripes)->mask;
        std::vector<uint8_t> want = r.i0 < 0 ? std::vector<uint8_t>(400, 255)
                                             : stripes_03(r.i0, r.e, 400);
        EXPECT_EQ(std::vector<uint8_t>(mask, mask + 400), want);
    }
}

// The bound is (t - 6000) / 64 + 1 once 6000 ms have passed: at 7000 ms 1000 / 64 = 15, so the
// bound is 16 and the size lies between 1 and 16.
TEST(Scene03, RandomBlurAfterSixSeconds)
{
    // The size is draw % bound + 1; bound 0: size 1 without a draw.
    const std::pair<int32_t, int32_t> rows[] = {{5000, 0}, {6000, 0}, {6001, 1},
                                                {6064, 2}, {7000, 16}, {7999, 32}};
    scene_fixture f(sizes_03);
    part_03();
    srand(303);
    std::vector<int32_t> got;
    for (const auto &row : rows) {
        scene_params(part_03_start + row.first);
        got.push_back(scene_record<blur_data>(s03_blur)->size);
    }
    const int32_t next_draw = rand();
    srand(303);
    for (size_t i = 0; i < got.size(); i++) {
        const auto &[t, bound] = rows[i];
        SCOPED_TRACE(t);
        // The conditional calls rand() just for rows with a bound, so the replay stays in step
        // with the scene.
        EXPECT_EQ(got[i], bound ? rand() % bound + 1 : 1);
    }
    EXPECT_EQ(rand(), next_draw); // one draw per frame after 6 s, none before
}

// The photo, the titles and the symbol have alpha 0 at this time, but the whole screen must still
// be overwritten, so the marker may not survive anywhere.
TEST(Scene03, FirstFrameIsBlack)
{
    scene_fixture f(sizes_03);
    std::fill(f.screen.begin(), f.screen.end(), marker);
    part_03();
    f.frame(part_03_start);
    EXPECT_EQ(f.screen, std::vector<uint32_t>(f.screen.size(), 0u));
}

namespace {

const picture_sizes sizes_05 = {{PIC_FACTORY1_JPG, {480, 300}},
                        {PIC_DESIGN1_PNG, {300, 40}},
                        {PIC_CROSSPLATFORM_PNG, {150, 30}}};

enum { s05_photo, s05_design1, s05_design2, s05_cross, s05_demo, s05_overlay, s05_blur,
       s05_flash };

} // namespace

// The photo is drawn first and covers all 400x300 of the render buffer in mode 2, so the chain has
// no clearing link. The overlay is a second copy of the same photo, in mode 1, drawn after the
// texts and starting at alpha 0.
TEST(Scene05, BuildsTheChain)
{
    scene_fixture f(sizes_05);
    part_05();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    scene_expect_chain({
        {copy_new, true, pictures[PIC_FACTORY1_JPG], render,
         {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 0}},
        scene_copy_link(true, pictures[PIC_DESIGN1_PNG], render, 0, 28, 32, 0),
        scene_copy_link(true, pictures[PIC_DESIGN2_PNG], render, 0, 78, 32, 0),
        scene_copy_link(true, pictures[PIC_CROSSPLATFORM_PNG], render, 205, 145, 128, 0),
        scene_copy_link(true, pictures[PIC_DEMO_PNG], render, 285, 183, 160, 0),
        {copy_new, true, pictures[PIC_FACTORY1_JPG], render,
         {0, 0, 0, 0, 400, 300, 400, 300, 0, 1, 0}},
        {verticalblur_new, true, render, screen, {1}},
        scene_flash_link(screen),
    });
}

TEST(Scene05, SlidesPanAndFlash)
{
    struct row {
        int32_t t;
        int32_t srcx, design1_y, design2_y, cross_x, demo_x;
        uint32_t flash;
    };
    // srcx is t / 90 held at 79: 7109 ms gives 78 and 7110 ms gives 79. The flash's top byte is
    // 255 - t / 24, so 2000 ms gives 255 - 83 = 172, or 0xac; from 6144 ms the colour is 0
    // altogether, not 0x00ffffff. The texts have reached their places by 4000 ms and stay.
    const row rows[] = {
        {-50, 0, 300, 0, 400, 400, 0xffffffff},
        {0, 0, 300, 0, 400, 400, 0xffffffff},
        {2000, 22, 211, 31, 247, 357, 0xacffffff},
        {3999, 44, 175, 44, 185, 340, 0x59ffffff},
        {4000, 44, 175, 45, 185, 340, 0x59ffffff},
        {6143, 68, 175, 45, 185, 340, 0x00ffffff},
        {6144, 68, 175, 45, 185, 340, 0},
        {7000, 77, 175, 45, 185, 340, 0},
        {7109, 78, 175, 45, 185, 340, 0},
        {7110, 79, 175, 45, 185, 340, 0},
        {9000, 79, 175, 45, 185, 340, 0},
    };
    scene_fixture f(sizes_05);
    part_05();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_05_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s05_photo)->srcx, r.srcx);
        EXPECT_EQ(scene_record<copy_data>(s05_overlay)->srcx, r.srcx);
        EXPECT_EQ(scene_record<copy_data>(s05_design1)->dsty, r.design1_y);
        EXPECT_EQ(scene_record<copy_data>(s05_design2)->dsty, r.design2_y);
        EXPECT_EQ(scene_record<copy_data>(s05_cross)->dstx, r.cross_x);
        EXPECT_EQ(scene_record<copy_data>(s05_demo)->dstx, r.demo_x);
        EXPECT_EQ(scene_record<add_data>(s05_flash)->color, r.flash);
    }
}

TEST(Scene05, PhotoFadesOnlyAfterSevenSeconds)
{
    struct row {
        int32_t t;
        int32_t photo_alpha, overlay_alpha;
    };
    // The photo's alpha is not written until 7 s: it keeps what was there (99 here).
    const row rows[] = {{0, 99, 0}, {7000, 99, 0}, {7001, 255, 16}, {7002, 254, 16},
                        {7499, 6, 16}};
    scene_fixture f(sizes_05);
    part_05();
    // Past 7000 ms the photo's alpha is 255 - (t - 7000) / 2: 7499 ms gives 255 - 249 = 6. The
    // overlay goes to 16 at once and stays there.
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        // Put in before each row, so that a field left alone can be told from one written again
        // with its old number.
        scene_record<copy_data>(s05_photo)->alpha = 99;
        scene_record<copy_data>(s05_overlay)->dsty = -7;
        scene_params(part_05_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s05_photo)->alpha, r.photo_alpha);
        EXPECT_EQ(scene_record<copy_data>(s05_overlay)->alpha, r.overlay_alpha);
        // Later the overlay's row and the blur size are random and this test sets no seed, so they
        // are left to the next one.
        if (r.t <= 7000) {
            EXPECT_EQ(scene_record<copy_data>(s05_overlay)->dsty, -7);
            EXPECT_EQ(scene_record<blur_data>(s05_blur)->size, 1);
        }
    }
}

TEST(Scene05, OverlayJumpsThenBlurDraws)
{
    // The blur's size is draw % bound + 1; bound 0: no draws at all in that frame.
    const std::pair<int32_t, int32_t> rows[] = {{6000, 0}, {7000, 0}, {7001, 1},
                                                {7004, 2}, {7200, 51}, {7499, 125}};
    scene_fixture f(sizes_05);
    part_05();
    srand(505);
    std::vector<std::pair<int32_t, int32_t>> got;
    // The bounds past 7000 ms are (t - 7000) / 4 + 1: 7499 ms gives 124 + 1 = 125.
    for (const auto &row : rows) {
        scene_params(part_05_start + row.first);
        got.push_back({scene_record<copy_data>(s05_overlay)->dsty,
                       scene_record<blur_data>(s05_blur)->size});
    }
    const int32_t next_draw = rand();
    srand(505);
    for (size_t i = 0; i < got.size(); i++) {
        const auto &[t, bound] = rows[i];
        SCOPED_TRACE(t);
        if (bound == 0) {
            EXPECT_EQ(got[i], std::make_pair(0, 1));
            continue;
        }
        // The two draws need statements of their own: C++ does not fix the order in which function
        // arguments are evaluated, so inside make_pair the row and the size could swap numbers.
        int32_t y = rand() % 50;
        int32_t size = rand() % bound + 1;
        EXPECT_EQ(got[i], std::make_pair(y, size));
    }
    EXPECT_EQ(rand(), next_draw); // two draws per frame after 7 s, none before
}

// At 0 ms the flash colour is 0xffffffff and is added last, so it lifts whatever lies below to
// full white.
TEST(Scene05, FirstFrameIsWhite)
{
    scene_fixture f(sizes_05);
    part_05();
    f.frame(part_05_start);
    EXPECT_EQ(f.screen, std::vector<uint32_t>(f.screen.size(), 0xffffffffu));
}

// ---------------------------------------------------------------------------------------------
// Scenes 07 and 09.

namespace {

// An odd title width tells Wd/2 - Wp/2 (140) from (Wd - Wp)/2 (139).
const picture_sizes sizes_07 = {{PIC_FACTORY1_PNG, {400, 300}}, {PIC_OSTREL_PNG, {121, 41}}};

enum { s07_photo, s07_zoom, s07_clear, s07_ostrel };

} // namespace

// The photo goes into the render buffer and the zoom scales it from there to the screen. The clear
// works on the screen after the zoom, and the title comes after the clear, so the growing black
// rectangle covers the photo but not the title.
TEST(Scene07, BuildsTheChain)
{
    scene_fixture f(sizes_07);
    part_07();
    buffer *screen = &screenbuffer;
    buffer *render = renderbuffer();
    scene_expect_chain({
        {copy_new, true, pictures[PIC_FACTORY1_PNG], render,
         {0, 0, 0, 0, 400, 300, 400, 300, 0, 2, 0}},
        {copy_new, true, render, screen, {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 1}},
        {copy_new, true, screen, screen, {0, 0, 200, 150, 1, 1, 1, 1, 0, 2, 0}},
        {copy_new, true, pictures[PIC_OSTREL_PNG], screen,
         {0, 0, 189, 144, 121, 41, 1, 1, 255, 2, 1}},
    });
}

TEST(Scene07, PhotoBlinksForHalfASecond)
{
    const std::pair<int32_t, int32_t> rows[] = {{0, 255},   {49, 255},  {50, 0},   {99, 0},
                                                {100, 255}, {450, 0},   {499, 0},  {500, 255},
                                                {550, 255}, {3000, 255}};
    scene_fixture f(sizes_07);
    part_07();
    // The photo is shown in the even steps of 50 ms and hidden in the odd ones: 450 / 50 = 9 is
    // odd. 550 ms falls into the odd step 11 but is past 500 ms, so the photo is shown.
    for (const auto &[t, alpha] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_07_start + t);
        EXPECT_EQ(scene_record<copy_data>(s07_photo)->alpha, alpha);
    }
}

TEST(Scene07, ZoomRectangleAndTitleGrow)
{
    // Times in order: each row sees what the earlier rows left in fields it does not write.
    // Copy fields: srcx, srcy, dstx, dsty, srcwidth, srcheight, dstwidth, dstheight, alpha,
    // mode, smooth.
    struct row {
        int32_t t;
        std::vector<int64_t> zoom, clear, ostrel;
    };
    // zoom_full is the unzoomed picture. In zoom_last the source has shrunk to 40x30 and alpha is
    // 0, which ends the zoom while the rectangle stays as the 949 ms row has it.
    const std::vector<int64_t> zoom_full = {0, 0, 0, 0, 400, 300, 400, 300, 255, 2, 1};
    const std::vector<int64_t> zoom_last = {180, 135, 0, 0, 40, 30, 400, 300, 0, 2, 1};
    const std::vector<int64_t> clear_pre = {0, 0, 200, 150, 1, 1, 1, 1, 0, 2, 0};
    const std::vector<int64_t> clear_all = {0, 0, 0, 0, 400, 300, 400, 300, 0, 2, 0};
    // Source and black rectangle work against each other: at 700 ms, 200 of 500 ms in, the source
    // is 400 - 160 = 240 wide and the rectangle 160. The title grows by the same share, 121 * 0.4
    // = 48 wide and 41 * 0.4 = 16 high.
    const row rows[] = {
        {0, zoom_full, clear_pre, {0, 0, 189, 144, 121, 41, 1, 1, 255, 2, 1}},
        {500, zoom_full, clear_pre, {0, 0, 189, 144, 121, 41, 1, 1, 255, 2, 1}},
        {501, {0, 0, 0, 0, 399, 299, 400, 300, 255, 2, 1},
         {0, 0, 200, 150, 0, 0, 0, 0, 0, 2, 0},
         {0, 0, 199, 150, 121, 41, 0, 0, 255, 2, 1}},
        {700, {80, 60, 0, 0, 240, 180, 400, 300, 255, 2, 1},
         {0, 0, 120, 90, 160, 120, 160, 120, 0, 2, 0},
         {0, 0, 175, 142, 121, 41, 48, 16, 255, 2, 1}},
        {750, {100, 75, 0, 0, 200, 150, 400, 300, 255, 2, 1},
         {0, 0, 100, 75, 200, 150, 200, 150, 0, 2, 0},
         {0, 0, 169, 140, 121, 41, 60, 20, 255, 2, 1}},
        {949, {180, 135, 0, 0, 40, 30, 400, 300, 255, 2, 1},
         {0, 0, 20, 15, 359, 269, 359, 269, 0, 2, 0},
         {0, 0, 145, 132, 121, 41, 108, 36, 255, 2, 1}},
        {950, zoom_last, {0, 0, 20, 15, 360, 270, 360, 270, 0, 2, 0},
         {0, 0, 145, 132, 121, 41, 108, 36, 255, 2, 1}},
        {999, zoom_last, {0, 0, 0, 0, 399, 299, 399, 299, 0, 2, 0},
         {0, 0, 139, 130, 121, 41, 120, 40, 255, 2, 1}},
        {1000, zoom_last, clear_all, {0, 0, 140, 129, 121, 41, 121, 41, 250, 2, 1}},
        {5000, zoom_last, clear_all, {0, 0, 140, 129, 121, 41, 121, 41, 255, 2, 1}},
    };
    scene_fixture f(sizes_07);
    part_07();
    buffer *screen = &screenbuffer;
    const std::vector<effect *> chain = scene_chain();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_07_start + r.t);
        scene_expect_link(chain[s07_zoom], {copy_new, true, renderbuffer(), screen, r.zoom});
        scene_expect_link(chain[s07_clear], {copy_new, true, screen, screen, r.clear});
        scene_expect_link(chain[s07_ostrel],
                          {copy_new, true, pictures[PIC_OSTREL_PNG], screen, r.ostrel});
    }
}

TEST(Scene07, TitleAlpha)
{
    const std::pair<int32_t, int32_t> rows[] = {
        {1000, 250}, {1249, 1},   {1250, 0},   {1499, 249}, {1500, 255}, {2686, 255},
        {2687, 0},   {2700, 255}, {2750, 0},   {4749, 255}, {4750, 255}, {4799, 255},
        {6999, 255}, {7000, 250}, {7008, 249}, {8499, 62},
    };
    scene_fixture f(sizes_07);
    part_07();
    // From 1000 ms to just before 1500 ms the alpha is the distance from 1250: 1249 gives 1, 1499
    // gives 249. From 7000 ms it is (9000 - t) / 8, so 8499 ms gives 501 / 8 = 62. In between it
    // is 255 or 0, as at 2686 and 2687 ms.
    for (const auto &[t, alpha] : rows) {
        SCOPED_TRACE(t);
        scene_params(part_07_start + t);
        EXPECT_EQ(scene_record<copy_data>(s07_ostrel)->alpha, alpha);
    }
}

// The four stages run on one scene and one screen. The traces stack up in the function's scope, so
// a failure in a later stage names the earlier stages as well.
TEST(Scene07, FramesBlinkZoomAndClear)
{
    const uint32_t title_corner = scene_fixture_pixel(PIC_OSTREL_PNG, 0, 0);
    scene_fixture f(sizes_07);
    part_07();

    SCOPED_TRACE("photo shown: the title is one pixel, the centre pixel cleared");
    f.frame(part_07_start + 20);
    for (int32_t y = 0; y < screenheight; y++)
        for (int32_t x = 0; x < screenwidth; x++) {
            // At 20 ms the title is a 1x1 copy of its own pixel 0,0 placed at 189,144 and the
            // clear is 1x1 at 200,150; in all other places the photo shows unscaled.
            uint32_t want = x == 189 && y == 144   ? title_corner
                            : x == 200 && y == 150 ? 0
                                                   : scene_fixture_pixel(PIC_FACTORY1_PNG, x, y);
            ASSERT_EQ(f.at(x, y), want) << x << "," << y;
        }

    SCOPED_TRACE("photo blinked off: the render buffer is black");
    std::fill(f.screen.begin(), f.screen.end(), marker);
    f.frame(part_07_start + 60);
    for (int32_t y = 0; y < screenheight; y++)
        for (int32_t x = 0; x < screenwidth; x++)
            ASSERT_EQ(f.at(x, y), x == 189 && y == 144 ? title_corner : 0) << x << "," << y;

    SCOPED_TRACE("zoom stopped: outside the rectangle the screen keeps the last frame");
    f.frame(part_07_start + 600);
    f.frame(part_07_start + 949);
    // At 960 ms the zoom has alpha 0 with smooth 1 and leaves the screen alone, while the clear,
    // with alpha 0 and smooth 0, blacks out its rectangle. The marker makes the difference
    // visible.
    std::fill(f.screen.begin(), f.screen.end(), marker);
    f.frame(part_07_start + 960); // rectangle 368x276 at 16,12; title 111x37 at 144,131
    // The rectangle is 460 / 500 of the screen: 368 wide from column 16 ends before column 384,
    // and 276 high from row 12 ends before row 288.
    EXPECT_EQ(f.at(0, 0), marker);
    EXPECT_EQ(f.at(15, 150), marker);
    EXPECT_EQ(f.at(16, 150), 0u);
    EXPECT_EQ(f.at(200, 12), 0u);
    EXPECT_EQ(f.at(383, 287), 0u);
    EXPECT_EQ(f.at(384, 287), marker);

    SCOPED_TRACE("full size: the title alone on a cleared screen");
    std::fill(f.screen.begin(), f.screen.end(), marker);
    f.frame(part_07_start + 1500);
    for (int32_t y = 0; y < screenheight; y++)
        for (int32_t x = 0; x < screenwidth; x++) {
            bool inside = x >= 140 && x < 140 + 121 && y >= 129 && y < 129 + 41;
            uint32_t want = inside ? scene_fixture_pixel(PIC_OSTREL_PNG, x - 140, y - 129) : 0;
            ASSERT_EQ(f.at(x, y), want) << x << "," << y;
        }
}

namespace {

const picture_sizes sizes_09 = {
    {PIC_TRAFFIC1_JPG, {320, 240}}, {PIC_TRAFFIC2_JPG, {320, 240}}, {PIC_TRAFFIC3_JPG, {320, 240}},
    {PIC_TRAFFIC4_JPG, {320, 240}}, {PIC_TRAFFIC5_JPG, {320, 240}}, {PIC_TRAFFIC6_JPG, {320, 240}},
    {PIC_TRAFFIC7_JPG, {320, 240}}, {PIC_TRAFFIC8_JPG, {320, 240}}, {PIC_JAM_PNG, {80, 20}}};

enum { s09_photo, s09_stretch, s09_traffic, s09_jam, s09_instant, s09_mobility, s09_bullshit1,
       s09_bullshit2, s09_white1, s09_white2, s09_flash };

} // namespace

// The stretch comes second, before the words, so it smears the photo and not the text. The flash
// closes the chain and lies over everything.
TEST(Scene09, BuildsTheChain)
{
    scene_fixture f(sizes_09);
    part_09();
    buffer *screen = &screenbuffer;
    scene_expect_chain({
        {copy_new, true, pictures[PIC_TRAFFIC1_JPG], screen,
         {0, 0, 0, 0, 320, 240, 400, 300, 255, 2, 0}},
        {horizontalstretch_new, true, nullptr, screen, {0, 0}},
        scene_copy_link(true, pictures[PIC_TRAFFIC_PNG], screen, 200, 154, 0, 0),
        scene_copy_link(true, pictures[PIC_JAM_PNG], screen, 286, 154, 0, 0),
        scene_copy_link(true, pictures[PIC_INSTANT_PNG], screen, 24, 267, 0, 0),
        scene_copy_link(true, pictures[PIC_MOBILITY_PNG], screen, 96, 267, 0, 0),
        scene_copy_link(true, pictures[PIC_TRAFFICBULLSHIT1_PNG], screen, 201, 181, 0, 0),
        scene_copy_link(true, pictures[PIC_TRAFFICBULLSHIT2_PNG], screen, 258, 243, 0, 0),
        scene_copy_link(true, pictures[PIC_BULLSHITWHITE_PNG], screen, 6, 36, 0, 0),
        scene_copy_link(true, pictures[PIC_BULLSHITWHITE_PNG], screen, 6, 234, 0, 0),
        scene_flash_link(screen),
    });
    // Both copies have the same params, yet each has a record of its own: dsty is 36 in one and
    // 234 in the other. That is why the next test reads the alpha from both.
    EXPECT_EQ(scene_chain()[s09_white1]->params, scene_chain()[s09_white2]->params);
}

TEST(Scene09, SlideShowSmearsWordsAndFlash)
{
    struct row {
        int32_t t, picture, position, length;
        int32_t left, right, white; // alphas: the 2-4 s words, the 6-8 s words, bullshitwhite
        uint32_t flash;
    };
    // The smear runs from position to a screen edge. From 2 to 4 s the length is minus the
    // position, so it reaches column 0; from 6 to 8 s the two add up to 400, as in 254 + 146, so
    // it reaches the right edge.
    const row rows[] = {
        {-10, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0xffffffff}, // before the start: as at 0
        {0, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0xffffffff},
        {61, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0xc2ffffff},
        {62, PIC_TRAFFIC1_JPG, 0, 0, 0, 0, 0, 0xc1ffffff},
        {249, PIC_TRAFFIC1_JPG, 0, 0, 0, 0, 0, 0x06ffffff},
        {250, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0x05ffffff},
        {255, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0x00ffffff},
        {256, PIC_TRAFFIC2_JPG, 0, 0, 0, 0, 0, 0},
        {1999, PIC_TRAFFIC1_JPG, 0, 0, 0, 0, 0, 0},
        {2000, PIC_TRAFFIC1_JPG, 153, -153, 255, 0, 0, 0xffffffff},
        {2008, PIC_TRAFFIC1_JPG, 152, -152, 255, 0, 1, 0xf7ffffff},
        {2500, PIC_TRAFFIC1_JPG, 151, -151, 255, 0, 62, 0},
        {3016, PIC_TRAFFIC1_JPG, 145, -145, 255, 0, 127, 0},
        {3024, PIC_TRAFFIC1_JPG, 145, -145, 255, 0, 128, 0},
        {3249, PIC_TRAFFIC1_JPG, 142, -142, 255, 0, 128, 0},
        {3250, PIC_TRAFFIC2_JPG, 142, -142, 255, 0, 128, 0},
        {3500, PIC_TRAFFIC3_JPG, 137, -137, 255, 0, 128, 0},
        {3750, PIC_TRAFFIC4_JPG, 132, -132, 255, 0, 128, 0},
        {3999, PIC_TRAFFIC4_JPG, 126, -126, 255, 0, 128, 0},
        {4000, PIC_TRAFFIC6_JPG, 0, 0, 0, 0, 0, 0xffffffff},
        {4061, PIC_TRAFFIC6_JPG, 0, 0, 0, 0, 0, 0xc2ffffff},
        {4062, PIC_TRAFFIC5_JPG, 0, 0, 0, 0, 0, 0xc1ffffff},
        {5999, PIC_TRAFFIC5_JPG, 0, 0, 0, 0, 0, 0},
        {6000, PIC_TRAFFIC5_JPG, 247, 153, 0, 255, 0, 0xffffffff},
        {7000, PIC_TRAFFIC5_JPG, 254, 146, 0, 255, 0, 0},
        {7250, PIC_TRAFFIC6_JPG, 257, 143, 0, 255, 0, 0},
        {7500, PIC_TRAFFIC7_JPG, 262, 138, 0, 255, 0, 0},
        {7750, PIC_TRAFFIC8_JPG, 267, 133, 0, 255, 0, 0},
        {7999, PIC_TRAFFIC8_JPG, 273, 127, 0, 255, 0, 0},
    };
    scene_fixture f(sizes_09);
    part_09();
    // The flash starts again at multiples of 2000 ms with 255 minus the time since: 4061 ms gives
    // 255 - 61 = 194, or 0xc2. The white copies rise by 1 in 8 ms and stop at 128: 3016 ms gives
    // 1016 / 8 = 127.
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_09_start + r.t);
        const copy_data *photo = scene_record<copy_data>(s09_photo);
        EXPECT_EQ(photo->src, pictures[r.picture]);
        EXPECT_EQ(photo->srcwidth, 320);
        EXPECT_EQ(scene_record<stretch_data>(s09_stretch)->position, r.position);
        EXPECT_EQ(scene_record<stretch_data>(s09_stretch)->length, r.length);
        for (int32_t n : {s09_traffic, s09_jam, s09_bullshit1})
            EXPECT_EQ(scene_record<copy_data>(n)->alpha, r.left);
        for (int32_t n : {s09_instant, s09_mobility, s09_bullshit2})
            EXPECT_EQ(scene_record<copy_data>(n)->alpha, r.right);
        EXPECT_EQ(scene_record<copy_data>(s09_white1)->alpha, r.white);
        EXPECT_EQ(scene_record<copy_data>(s09_white2)->alpha, r.white);
        EXPECT_EQ(scene_record<add_data>(s09_flash)->color, r.flash);
    }
}

TEST(Scene09, PhotoAndSmearHoldAfterEightSeconds)
{
    scene_fixture f(sizes_09);
    part_09();
    // The call at 7999 ms has to come first: at 8000 ms the photo and the smear are not written
    // and show what it left. The words and the flash are still written, so they change to 0 and
    // full white.
    scene_params(part_09_start + 7999);
    scene_params(part_09_start + 8000);
    EXPECT_EQ(scene_record<copy_data>(s09_photo)->src, pictures[PIC_TRAFFIC8_JPG]);
    EXPECT_EQ(scene_record<stretch_data>(s09_stretch)->position, 273);
    EXPECT_EQ(scene_record<stretch_data>(s09_stretch)->length, 127);
    EXPECT_EQ(scene_record<copy_data>(s09_instant)->alpha, 0);
    EXPECT_EQ(scene_record<add_data>(s09_flash)->color, 0xffffffffu);
}

TEST(Scene09, Frames)
{
    scene_fixture f(sizes_09);
    part_09();

    SCOPED_TRACE("each segment opens with a full white flash");
    f.frame(part_09_start);
    EXPECT_EQ(f.screen, std::vector<uint32_t>(f.screen.size(), 0xffffffffu));

    SCOPED_TRACE("left of the swinging column the photo is smeared");
    f.frame(part_09_start + 2500);
    const int32_t p = 151;
    for (int32_t y = 0; y < 36; y++) // above the first bullshitwhite copy
        for (int32_t x = 0; x < p; x++)
            ASSERT_EQ(f.at(x, y), f.at(p, y)) << x << "," << y;
    EXPECT_NE(f.at(0, 0), f.at(0, 20)); // rows keep their own colours
}

namespace {

// The photo is doubled to fill the screen. The train is 250 wide, so at dstx -199 its last 51
// columns are still visible.
const picture_sizes sizes_11 = {{PIC_TRAIN_JPG, {200, 150}}, {PIC_TRAIN_PNG, {250, 100}}};

enum { s11_photo, s11_train, s11_stretch, s11_white, s11_electric, s11_locomotives, s11_take,
       s11_you, s11_there, s11_but, s11_where, s11_clear1, s11_clear2, s11_flash };

} // namespace

// The train stands before the stretch and the words after it, so the smear takes in the train but
// not the words. The two copies of the screen onto itself cover rows 0 to 99 and 200 to 299 and
// come after the words, so that they can black those out too.
TEST(Scene11, BuildsTheChain)
{
    scene_fixture f(sizes_11);
    part_11();
    buffer *screen = &screenbuffer;
    scene_expect_chain({
        {copy_new, false, pictures[PIC_TRAIN_JPG], screen,
         {0, 0, 0, 0, 200, 150, 400, 300, 255, 2, 0}},
        scene_copy_link(true, pictures[PIC_TRAIN_PNG], screen, 400, 65, 255, 0),
        {horizontalstretch_new, true, nullptr, screen, {0, 0}},
        scene_copy_link(true, pictures[PIC_BULLSHITWHITE_PNG], screen, 6, 250, 0, 0),
        scene_copy_link(true, pictures[PIC_STRAIGHTELECTRIC_PNG], screen, 92, 32, 0, 0),
        scene_copy_link(true, pictures[PIC_LOCOMOTIVES_PNG], screen, 248, 32, 0, 0),
        scene_copy_link(true, pictures[PIC_TAKE_PNG], screen, 66, 167, 0, 0),
        scene_copy_link(true, pictures[PIC_YOU_PNG], screen, 66, 190, 0, 0),
        scene_copy_link(true, pictures[PIC_THERE_PNG], screen, 60, 215, 0, 0),
        scene_copy_link(true, pictures[PIC_BUT_PNG], screen, 25, 207, 0, 0),
        scene_copy_link(true, pictures[PIC_WHERE_PNG], screen, 55, 206, 0, 0),
        {copy_new, true, screen, screen, {0, 0, 0, 0, 400, 100, 400, 100, 0, 2, 0}},
        {copy_new, true, screen, screen, {0, 0, 0, 200, 400, 100, 400, 100, 0, 2, 0}},
        {add_new, true, nullptr, screen, {0x00ffffffu, 0, 0, 400, 300}},
    });
}

TEST(Scene11, TrainSmearWordsAndFlash)
{
    struct row {
        int32_t t, train_x, position, length;
        int32_t white, electric, take, you, there, but; // alphas
        uint32_t flash;
    };
    // The train moves one column in 8 ms: 400 - t / 8 up to 2000 ms, and 50 - (t - 4000) / 8 from
    // 4000 ms, where 5999 ms gives 50 - 249 = -199. In the first 2 s white is t / 8 and electric t
    // / 16. After a restart the flash falls by 1 in 2 ms: 6008 ms gives 255 - 4 = 251, or 0xfb.
    const row rows[] = {
        {-10, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0xffffffff}, // before the start: as at 0
        {0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0xffffffff},
        {1, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0xffffffff},
        {2, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0xfeffffff},
        {511, 337, 0, 0, 63, 31, 0, 0, 0, 0, 0x00ffffff},
        {512, 336, 0, 0, 64, 32, 0, 0, 0, 0, 0},
        {1999, 151, 0, 0, 249, 124, 0, 0, 0, 0, 0},
        {2000, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0xffffffff},
        {2002, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0xfeffffff},
        {3249, 150, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {3250, 150, 0, 0, 0, 0, 255, 0, 0, 0, 0},
        {3499, 150, 0, 0, 0, 0, 255, 0, 0, 0, 0},
        {3500, 150, 0, 0, 0, 0, 255, 255, 0, 0, 0},
        {3749, 150, 0, 0, 0, 0, 255, 255, 0, 0, 0},
        {3750, 150, 0, 0, 0, 0, 255, 255, 255, 0, 0},
        {3999, 150, 0, 0, 0, 0, 255, 255, 255, 0, 0},
        {4000, 50, 300, 100, 0, 0, 0, 0, 0, 0, 0xffffffff},
        {5000, -75, 242, 158, 0, 0, 0, 0, 0, 0, 0},
        {5999, -199, 193, 207, 0, 0, 0, 0, 0, 0, 0},
        {6000, 0, 153, -153, 0, 0, 0, 0, 0, 0, 0xffffffff},
        {6008, 0, 152, -152, 0, 0, 0, 0, 0, 1, 0xfbffffff},
        {7999, 0, 126, -126, 0, 0, 0, 0, 0, 249, 0},
    };
    scene_fixture f(sizes_11);
    part_11();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_11_start + r.t);
        EXPECT_EQ(scene_record<copy_data>(s11_train)->dstx, r.train_x);
        EXPECT_EQ(scene_record<stretch_data>(s11_stretch)->position, r.position);
        EXPECT_EQ(scene_record<stretch_data>(s11_stretch)->length, r.length);
        EXPECT_EQ(scene_record<copy_data>(s11_white)->alpha, r.white);
        EXPECT_EQ(scene_record<copy_data>(s11_locomotives)->alpha, r.white);
        EXPECT_EQ(scene_record<copy_data>(s11_electric)->alpha, r.electric);
        EXPECT_EQ(scene_record<copy_data>(s11_take)->alpha, r.take);
        EXPECT_EQ(scene_record<copy_data>(s11_you)->alpha, r.you);
        EXPECT_EQ(scene_record<copy_data>(s11_there)->alpha, r.there);
        EXPECT_EQ(scene_record<copy_data>(s11_but)->alpha, r.but);
        EXPECT_EQ(scene_record<copy_data>(s11_where)->alpha, r.but);
        EXPECT_EQ(scene_record<add_data>(s11_flash)->color, r.flash);
    }
}

TEST(Scene11, BlackBandsClose)
{
    // Times in order: the band heights are written only in some branches.
    struct row {
        int32_t t, mode1, height1, mode2;
    };
    // Mode 1 with alpha 0 leaves the screen as it is and mode 2 blacks it out, so switching the
    // mode turns a band on. The upper band goes on at 7250 ms, the lower at 7500 ms, and at 7750
    // ms the upper one doubles to 200 rows and closes the gap.
    const row rows[] = {
        {0, 1, 100, 1},    {7249, 1, 100, 1}, {7250, 2, 100, 1}, {7499, 2, 100, 1},
        {7500, 2, 100, 2}, {7749, 2, 100, 2}, {7750, 2, 200, 2}, {7999, 2, 200, 2},
        {8000, 2, 200, 2}, // only the mode is written from here on
    };
    scene_fixture f(sizes_11);
    part_11();
    for (const row &r : rows) {
        SCOPED_TRACE(r.t);
        scene_params(part_11_start + r.t);
        const copy_data *c1 = scene_record<copy_data>(s11_clear1);
        EXPECT_EQ(c1->mode, r.mode1);
        EXPECT_EQ(c1->srcheight, r.height1);
        EXPECT_EQ(c1->dstheight, r.height1);
        EXPECT_EQ(c1->dsty, 0);
        EXPECT_EQ(scene_record<copy_data>(s11_clear2)->mode, r.mode2);
        EXPECT_EQ(scene_record<copy_data>(s11_clear2)->dstheight, 100);
    }
}

// Past 8000 ms the train, the smear and the band height are not written, so they stay as the call
// at 7999 ms left them, while the alpha of s11_but goes on from 249 to its limit of 255.
TEST(Scene11, MovingPartsHoldAfterEightSeconds)
{
    scene_fixture f(sizes_11);
    part_11();
    scene_params(part_11_start + 7999);
    scene_record<copy_data>(s11_clear1)->srcheight = 123; // poisoned: must stay
    scene_params(part_11_start + 9000);
    EXPECT_EQ(scene_record<copy_data>(s11_train)->dstx, 0);
    EXPECT_EQ(scene_record<stretch_data>(s11_stretch)->position, 126);
    EXPECT_EQ(scene_record<stretch_data>(s11_stretch)->length, -126);
    EXPECT_EQ(scene_record<copy_data>(s11_clear1)->srcheight, 123);
    EXPECT_EQ(scene_record<copy_data>(s11_clear1)->mode, 2);
    EXPECT_EQ(scene_record<copy_data>(s11_but)->alpha, 255); // (9000 - 6000) / 8 capped
}

TEST(Scene11, Frames)
{
    const uint32_t black = after_empty_add(0); // a cleared pixel after the flash's colour 0
    scene_fixture f(sizes_11);
    part_11();

    SCOPED_TRACE("the first frame is a full white flash");
    f.frame(part_11_start);
    EXPECT_EQ(f.screen, std::vector<uint32_t>(f.screen.size(), 0xffffffffu));

    SCOPED_TRACE("the train left of column 0 is cut at the left edge");
    f.frame(part_11_start + 5999); // dstx -199: columns 199..249 of the picture at 0..50
    // The smear starts at column 193 at this time, so columns 0 to 50 show the train itself.
    for (int32_t y = 65; y < 165; y++)
        for (int32_t x = 0; x <= 50; x++)
            ASSERT_EQ(f.at(x, y),
                      after_empty_add(scene_fixture_pixel(PIC_TRAIN_PNG, 199 + x, y - 65)))
                << x << "," << y;

    struct band {
        int32_t t, first, last; // rows black after the frame
    };
    // For 7250 and 7500 ms the range is the upper band alone; the condition on 7500 ms below adds
    // the lower one. At 7750 ms it is the full screen, since the upper 200 rows and the lower 100
    // meet.
    const band bands[] = {{7250, 0, 99}, {7500, 0, 99}, {7750, 0, 299}};
    for (const band &b : bands) {
        SCOPED_TRACE(b.t);
        f.frame(part_11_start + b.t);
        for (int32_t y = 0; y < screenheight; y++) {
            bool cleared = (y >= b.first && y <= b.last) || (b.t >= 7500 && y >= 200);
            int32_t black_pixels = 0;
            for (int32_t x = 0; x < screenwidth; x++)
                black_pixels += f.at(x, y) == black;
            // A row outside the bands may contain some black pixels of its own, so one pixel of
            // another colour is enough there, while a cleared row must be black throughout.
            if (cleared)
                ASSERT_EQ(black_pixels, screenwidth) << "row " << y;
            else
                ASSERT_LT(black_pixels, screenwidth) << "row " << y;
        }
    }
}
