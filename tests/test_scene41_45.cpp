// Credits scene 41 and end scene 45 through part_NN and the effect list: the chains, the
// swinging blurs, the headings and the credit lines per block, the flashes, and the end
// picture's fade with the band of one repeated row growing from the bottom.

#include <algorithm>
#include <cstdint>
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

// Full-size photos and end picture; every text picture a size of its own.
std::map<int32_t, std::pair<int32_t, int32_t>> sizes_41_45()
{
    std::map<int32_t, std::pair<int32_t, int32_t>> sizes;
    for (int32_t i = 0; i < 4; i++)
        sizes[PIC_HELP1_JPG + i] = {400, 300};
    sizes[PIC_ENDSCREEN_PNG] = {400, 300};
    // The width rises by 7 per picture, so no two text pictures share one: the list runs from 67
    // to 158. The height is 20 plus the remainder by 13, so 67 gives 20 + 2 = 22 and 74 gives 20 +
    // 9 = 29. Heights can repeat, which is why the width carries the difference.
    int32_t w = 60;
    for (int32_t pic : {PIC_PEACEOFMIND_PNG, PIC_CREDITS_PNG, PIC_THANKS_PNG, PIC_KODE_PNG, PIC_GFX_PNG,
                        PIC_MUSIK_PNG, PIC_DESIGN_PNG, PIC_INSPIRATION_PNG, PIC_SUPPORT_PNG, PIC_HARVIK_PNG,
                        PIC_PLARN_PNG, PIC_DORWELLE_PNG, PIC_QUELBO_PNG, PIC_VKR_PNG}) {
        w += 7;
        sizes[pic] = {w, 20 + w % 13};
    }
    return sizes;
}

// Execution positions in scene 41's chain.
enum : size_t { hblur_pos, vblur_pos, heading1_pos, heading2_pos, line1_pos };

// Execution positions in scene 45's chain.
enum : size_t { picture_pos, stretch_pos, flash45_pos };

// Checks the sizes beside the pointer, since the scene swaps pictures inside a running copy
// effect. A swap that changed src but left the old width, say 74 of PIC_CREDITS_PNG after the
// change to PIC_THANKS_PNG with 81, would fail here.
void expect_picture(const copy_data *d, int32_t picture)
{
    EXPECT_EQ(d->src, pictures[picture]);
    EXPECT_EQ(d->srcwidth, pictures[picture]->width);
    EXPECT_EQ(d->dstwidth, pictures[picture]->width);
    EXPECT_EQ(d->srcheight, pictures[picture]->height);
    EXPECT_EQ(d->dstheight, pictures[picture]->height);
}

} // namespace

// Looks at the chain before scene_params has run, so the text copies still hold what part_41 gave
// them: the one picture PIC_PEACEOFMIND_PNG at column 230. The pictures and places of the blocks
// come with the parameter calls that the later tests make.
TEST(Scene41, ChainAsBuilt)
{
    scene_fixture fx(sizes_41_45());
    part_41();
    buffer *render = renderbuffer();
    buffer *screen = &screenbuffer;
    const buffer *peace = pictures[PIC_PEACEOFMIND_PNG];
    std::vector<scene_link> chain = {
        {horizontalblur_new, true, pictures[PIC_HELP1_JPG], render, {50}},
        {verticalblur_new, true, render, screen, {50}},
        scene_copy_link(true, peace, screen, 230, 70, 31, 0),
        scene_copy_link(true, peace, screen, 230, 70, 31, 0),
    };
    // Three credit lines with two copies each make six links, at positions line1_pos to line1_pos
    // + 5; the flash then lands at position 10.
    for (int32_t i = 0; i < 6; i++)
        chain.push_back(scene_copy_link(true, peace, screen, 230, 15, 31, 0));
    chain.push_back(scene_flash_link(screen));
    scene_expect_chain(chain);
}

// The photo changes at multiples of 4000 ms, while the blur sizes swing on across the change: 3999
// and 4000 ms both give 28 and 13, with just the picture different.
TEST(Scene41, SwingingBlursAndPhotos)
{
    struct blur_case {
        int32_t t;
        int32_t hsize, photo, vsize;
    };
    const blur_case cases[] = {
        {0, 50, PIC_HELP1_JPG, 99},     {1750, 99, PIC_HELP1_JPG, 44}, {3000, 71, PIC_HELP1_JPG, 2},
        {3999, 28, PIC_HELP1_JPG, 13},  {4000, 28, PIC_HELP2_JPG, 13}, {5250, 1, PIC_HELP2_JPG, 67},
        {8000, 88, PIC_HELP3_JPG, 55},  {15999, 97, PIC_HELP4_JPG, 2},
    };
    scene_fixture fx(sizes_41_45());
    part_41();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_41_start + c.t);
        EXPECT_EQ(scene_record<blur_data>(hblur_pos)->size, c.hsize);
        EXPECT_EQ(scene_record<blur_data>(hblur_pos)->src, pictures[c.photo]);
        EXPECT_EQ(scene_record<blur_data>(vblur_pos)->size, c.vsize);
    }
}

// The two copies close in on column 170 from 70 columns to either side within 2000 ms. The rows
// fit an offset of 70 * (1 - sin) over a quarter turn: at 1000 ms it is 20.5, so the copies stand
// at 149.5 and 190.5, cut to 149 and 190. Alpha fits 63 * sin over half a turn in the 8000 ms
// block, with 63 in the middle.
TEST(Scene41, HeadingsMeetAndFade)
{
    struct heading_case {
        int32_t t;
        int32_t picture, x_left, x_right, alpha;
    };
    const heading_case cases[] = {
        {0, PIC_CREDITS_PNG, 100, 240, 0},    {1000, PIC_CREDITS_PNG, 149, 190, 24},
        {2000, PIC_CREDITS_PNG, 170, 170, 44}, {4000, PIC_CREDITS_PNG, 170, 170, 63},
        {7999, PIC_CREDITS_PNG, 170, 170, 0}, {8000, PIC_THANKS_PNG, 100, 240, 0},
        {9000, PIC_THANKS_PNG, 149, 190, 24}, {15999, PIC_THANKS_PNG, 170, 170, 0},
    };
    scene_fixture fx(sizes_41_45());
    part_41();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_41_start + c.t);
        for (size_t copy = 0; copy < 2; copy++) {
            const copy_data *d = scene_record<copy_data>(heading1_pos + copy);
            expect_picture(d, c.picture);
            EXPECT_EQ(d->dstx, copy == 0 ? c.x_left : c.x_right);
            EXPECT_EQ(d->dsty, 70);
            EXPECT_EQ(d->alpha, c.alpha);
        }
    }
}

// Each block gives every line a picture, a meeting column X and a row; the pair comes from
// X - 80 and X + 80.
TEST(Scene41, CreditLinesPerBlock)
{
    struct line_place {
        int32_t picture, x, y;
    };
    struct line_case {
        int32_t t;
        line_place lines[3];
        int32_t left_offset, right_offset; // dstx - X of the two copies
        int32_t alpha;
    };
    // The order inside a block is that of the chain, not from top to bottom: here the rows run
    // 135, 190, 155. PIC_HARVIK_PNG has the same place in block0 and block1, so that line starts
    // its move again at 4000 ms with an unchanged picture.
    const line_place block0[3] = {{PIC_KODE_PNG, 115, 135}, {PIC_MUSIK_PNG, 155, 190}, {PIC_HARVIK_PNG, 225, 155}};
    const line_place block1[3] = {{PIC_GFX_PNG, 165, 135}, {PIC_DESIGN_PNG, 115, 180}, {PIC_HARVIK_PNG, 225, 155}};
    const line_place block2[3] = {
        {PIC_INSPIRATION_PNG, 45, 165}, {PIC_PLARN_PNG, 170, 125}, {PIC_DORWELLE_PNG, 230, 185}};
    const line_place block3[3] = {{PIC_SUPPORT_PNG, 45, 165}, {PIC_QUELBO_PNG, 230, 125}, {PIC_VKR_PNG, 150, 185}};
    auto at = [](int32_t t, const line_place (&b)[3], int32_t left, int32_t right, int32_t alpha) {
        return line_case{t, {b[0], b[1], b[2]}, left, right, alpha};
    };
    const line_case cases[] = {
        at(0, block0, -80, 80, 0),      at(1000, block0, -24, 23, 44),   at(2000, block0, 0, 0, 63),
        at(3999, block0, 0, 0, 0),      at(4000, block1, -80, 80, 0),    at(6000, block1, 0, 0, 63),
        at(8000, block2, -80, 80, 0),   at(9000, block2, -24, 23, 44),   at(12000, block3, -80, 80, 0),
        at(15999, block3, 0, 0, 0),
    };
    scene_fixture fx(sizes_41_45());
    part_41();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_41_start + c.t);
        for (size_t line = 0; line < 3; line++) {
            for (size_t copy = 0; copy < 2; copy++) {
                SCOPED_TRACE("line " + std::to_string(line + 1) + ", copy " + std::to_string(copy + 1));
                const copy_data *d = scene_record<copy_data>(line1_pos + 2 * line + copy);
                expect_picture(d, c.lines[line].picture);
                // PIC_KODE_PNG with X 115 stands at 91 and 138 at 1000 ms. The offsets -24 and 23
                // differ because 80 * (1 - sin) is 23.4 there and the sum, not the offset, is cut
                // to a whole number.
                EXPECT_EQ(d->dstx, c.lines[line].x + (copy == 0 ? c.left_offset : c.right_offset));
                EXPECT_EQ(d->dsty, c.lines[line].y);
                EXPECT_EQ(d->alpha, c.alpha);
            }
        }
    }
}

// The line that meets at column 45 starts left of the screen and is passed on as it is.
TEST(Scene41, LineFromLeftEdgeGoesNegative)
{
    // The cut to a whole number goes towards zero: at 8559 ms the place works out at about -0.99
    // and becomes 0, not -1. At 12000 ms the next block's picture starts again from 45 - 80 = -35.
    const std::pair<int32_t, int32_t> cases[] = {{8000, -35}, {8558, -1}, {8559, 0}, {12000, -35}};
    scene_fixture fx(sizes_41_45());
    part_41();
    for (const auto &[t, x] : cases) {
        SCOPED_TRACE("t = " + std::to_string(t));
        scene_params(part_41_start + t);
        EXPECT_EQ(scene_record<copy_data>(line1_pos)->dstx, x);
    }
}

TEST(Scene45, ChainAsBuilt)
{
    scene_fixture fx(sizes_41_45());
    part_45();
    buffer *screen = &screenbuffer;
    const buffer *end = pictures[PIC_ENDSCREEN_PNG];
    scene_expect_chain({
        {copy_new, true, end, screen,
         {0, 0, 0, 0, end->width, end->height, screen->width, screen->height, 191, 2, 0}},
        {verticalstretch_new, true, nullptr, screen, {0, 0}},
        scene_flash_link(screen),
    });
}

// Walked forward: before 6000 ms the picture and the stretch keep what the scene stored.
TEST(Scene45, FadeBandAndFlash)
{
    struct end_case {
        int32_t t;
        int32_t alpha, position, length;
        uint32_t flash;
    };
    // Once the band exists, position + length is 300, the screen height: 299 + 1, 212 + 88, 0 +
    // 300. The flash's top byte is 255 - t / 24, so 5999 ms gives 255 - 249 = 6; from 6144 ms,
    // where the quotient reaches 256, the whole colour is 0 and not 0x00ffffff.
    const end_case cases[] = {
        {0, 191, 0, 0, 0xffffffffu},      {24, 191, 0, 0, 0xfeffffffu},
        {5999, 191, 0, 0, 0x06ffffffu},   {6000, 191, 300, 0, 0x05ffffffu},
        {6001, 190, 299, 1, 0x05ffffffu}, {6143, 179, 298, 2, 0x00ffffffu},
        {6144, 179, 298, 2, 0},           {7188, 95, 212, 88, 0},
        {8374, 0, 0, 300, 0},
    };
    scene_fixture fx(sizes_41_45());
    part_45();
    for (const auto &c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        scene_params(part_45_start + c.t);
        EXPECT_EQ(scene_record<copy_data>(picture_pos)->alpha, c.alpha);
        EXPECT_EQ(scene_record<stretch_data>(stretch_pos)->position, c.position);
        EXPECT_EQ(scene_record<stretch_data>(stretch_pos)->length, c.length);
        EXPECT_EQ(scene_record<add_data>(flash45_pos)->color, c.flash);
    }
}

// A whole frame late in the fade: the picture replaced at alpha 95, rows from the band's start
// down all copies of that row, then the colour-0 flash makes every channel odd.
TEST(Scene45, FrameShowsDimmedPictureAndBand)
{
    scene_fixture fx(sizes_41_45());
    part_45();
    fx.frame(part_45_start + 7188);
    constexpr int32_t band = 212;
    // 256 * 96 >> 8 is 96, so a channel of 200 becomes 200 * 96 >> 8 = 75.
    const uint32_t k = ((255 + 1) * (95 + 1)) >> 8; // opaque source pixels
    int32_t bad = 0;
    for (int32_t y = 0; y < screenheight; y++) {
        for (int32_t x = 0; x < screenwidth; x++) {
            uint32_t src = scene_fixture_pixel(PIC_ENDSCREEN_PNG, x, std::min(y, band));
            uint32_t want = 0xff000000u;
            for (int32_t shift = 0; shift < 24; shift += 8)
                want |= (((((src >> shift) & 0xff) * k) >> 8) | 1) << shift;
            // Mismatches are counted rather than asserted singly, so a wrong frame gives one
            // failure instead of up to 120000.
            bad += fx.screen[y * screenwidth + x] != want;
        }
    }
    EXPECT_EQ(bad, 0);
}
