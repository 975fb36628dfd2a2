// Flicker scenes 29, 31, 33 and 35: their chains, the eye frame in the render buffer, the photo
// and blur span of every step, the stretch swing, the sliding words with their double and the
// mixer and synth photos, all reached through part_NN and the effect list.

#include <algorithm>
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

using size_map = std::map<int32_t, std::pair<int32_t, int32_t>>;

// Sizes the scenes assume: full-screen photos for the blur, words and overlays of their own
// sizes, later mixer and synth photos larger than the first ones whose sizes the copies keep.
size_map flicker_sizes(int32_t eye_w = 400, int32_t eye_h = 300)
{
    size_map sizes;
    // The loops count up from the first photo of a group, so the PIC_ constants of a group must be
    // consecutive: 13 stairs, 13 basement, 9 elevator and 8 harvik photos.
    for (int32_t i = 0; i < 13; i++) {
        sizes[PIC_STAIRS1_JPG + i] = {400, 300};
        sizes[PIC_BASEMENT1_JPG + i] = {400, 300};
    }
    for (int32_t i = 0; i < 9; i++)
        sizes[PIC_ELEVATOR1_JPG + i] = {400, 300};
    for (int32_t i = 0; i < 8; i++)
        sizes[PIC_HARVIK1_JPG + i] = {400, 300};
    // The one size a test can choose. The default equals the full-screen photos, and
    // EyeFrameInRenderBuffer passes 200x150 and 800x600 to reach the scaled path as well.
    sizes[PIC_EYE_JPG] = {eye_w, eye_h};
    sizes[PIC_DESIGN3_PNG] = {400, 300};
    sizes[PIC_DESIGN4_PNG] = {380, 290};
    // The four words differ in both width and height, so a copy that changes its word but keeps
    // the old size fails the size checks in SlidingWord.
    sizes[PIC_FEAR_PNG] = {120, 30};
    sizes[PIC_INSECURITY_PNG] = {200, 32};
    sizes[PIC_LONELINESS_PNG] = {180, 28};
    sizes[PIC_INSANITY_PNG] = {150, 26};
    sizes[PIC_MIXER1_JPG] = {160, 120};
    for (int32_t i = 1; i < 4; i++)
        sizes[PIC_MIXER1_JPG + i] = {200, 150};
    sizes[PIC_EPS_JPG] = {140, 100};
    sizes[PIC_X51_JPG] = {200, 150};
    sizes[PIC_X52_JPG] = {200, 150};
    return sizes;
}

// One flicker scene as the tests drive it: part builds its chain, and start turns a scene-local
// time into the timeline time the frame calls take, so local 868 becomes start + 868.
struct flicker_scene {
    const char *name;
    void (*part)();
    int32_t start; // the scene's row in the timeline, ms
};

// Named objects rather than bare table rows, because the case tables hold references to them and
// two tests compare addresses to notice when the scene changes.
const flicker_scene s29 = {"29", part_29, part_29_start};
const flicker_scene s31 = {"31", part_31, part_31_start};
const flicker_scene s33 = {"33", part_33, part_33_start};
const flicker_scene s35 = {"35", part_35, part_35_start};
// Holds copies, so &scenes[0] is not &s29. It suits plain loops over the scenes, not the address
// comparisons of the swing and word tests.
const flicker_scene scenes[] = {s29, s31, s33, s35};

// Execution positions shared by all four chains.
constexpr size_t blur_pos = 0, stretch_pos = 2, text1_pos = 3, text2_pos = 4, extra_pos = 5;

} // namespace

TEST(FlickerScenes, ChainsAsBuilt)
{
    // Must exist before the case table below, which reads pictures[] through pic while it is being
    // initialised.
    scene_fixture fx(flicker_sizes());
    buffer *screen = &screenbuffer;
    auto pic = [](int32_t i) { return pictures[i]; };
    struct chain_case {
        const char *name;
        void (*part)();
        std::vector<scene_link> chain;
    };
    // Values as part leaves them, before any frame has run. They can differ from what is shown
    // first: scene 35 is built with the first stairs photo, yet at local time 0 its blur reads the
    // first harvik photo, and the word copies are built at row 135 but scene 29 rests its word at
    // row 152.
    const chain_case cases[] = {
        {"29", part_29,
         {{horizontalblur_new, true, pic(PIC_STAIRS1_JPG), screen, {1}},
          scene_copy_link(false, pic(PIC_DESIGN3_PNG), screen, 0, 0, 31, 0),
          {verticalstretch_new, true, nullptr, screen, {0, 0}},
          scene_copy_link(true, pic(PIC_FEAR_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_FEAR_PNG), screen, 0, 135, 0, 0),
          scene_flash_link(screen)}},
        {"31", part_31,
         {{verticalblur_new, true, pic(PIC_BASEMENT1_JPG), screen, {1}},
          scene_copy_link(false, pic(PIC_DESIGN4_PNG), screen, 0, 0, 63, 0),
          {horizontalstretch_new, true, nullptr, screen, {0, 0}},
          scene_copy_link(true, pic(PIC_LONELINESS_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_LONELINESS_PNG), screen, 0, 135, 0, 0),
          scene_flash_link(screen)}},
        {"33", part_33,
         {{verticalblur_new, true, pic(PIC_ELEVATOR1_JPG), screen, {1}},
          scene_copy_link(false, pic(PIC_DESIGN3_PNG), screen, 0, 0, 15, 0),
          {horizontalstretch_new, true, nullptr, screen, {0, 0}},
          scene_copy_link(true, pic(PIC_FEAR_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_FEAR_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_MIXER1_JPG), screen, 0, 0, 63, 1),
          scene_flash_link(screen)}},
        {"35", part_35,
         {{horizontalblur_new, true, pic(PIC_STAIRS1_JPG), screen, {1}},
          scene_copy_link(false, pic(PIC_DESIGN4_PNG), screen, 0, 0, 63, 0),
          {verticalstretch_new, true, nullptr, screen, {0, 0}},
          scene_copy_link(true, pic(PIC_LONELINESS_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_LONELINESS_PNG), screen, 0, 135, 0, 0),
          scene_copy_link(true, pic(PIC_MIXER1_JPG), screen, 0, 0, 63, 1),
          scene_copy_link(true, pic(PIC_EPS_JPG), screen, 0, 0, 63, 1),
          scene_flash_link(screen)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The four parts run one after another under the same fixture, so a scene has to replace
        // the chain of the one before it to match its own list.
        c.part();
        scene_expect_chain(c.chain);
    }
}

// The eye frame: a replace at alpha 128 when the eye has the render buffer's size, otherwise a
// nearest-sampled scaled copy over the whole render buffer.
TEST(FlickerScenes, EyeFrameInRenderBuffer)
{
    struct eye_case {
        const char *name;
        int32_t w, h;
    };
    // The eyes share the 4:3 shape of the render buffer, which is why comparing widths is enough
    // below to tell the replace from the scaled copy.
    const eye_case cases[] = {{"same size", 400, 300}, {"half size", 200, 150}, {"double size", 800, 600}};
    for (const auto &c : cases) {
        for (const auto &s : scenes) {
            SCOPED_TRACE(std::string(c.name) + ", scene " + s.name);
            // A new fixture for each pair, since the eye's size is fixed when the fixture is made
            // and part draws the eye as it builds the scene.
            scene_fixture fx(flicker_sizes(c.w, c.h));
            buffer *render = renderbuffer();
            // Fills the buffer with a known value before part runs, so that pixels left untouched,
            // or blended with the old contents instead of replaced, count as bad.
            for (int32_t i = 0; i < render->width * render->height; i++)
                render->pixels[i] = 0x12345678;
            s.part();
            int32_t bad = 0;
            for (int32_t y = 0; y < render->height; y++) {
                for (int32_t x = 0; x < render->width; x++) {
                    // The expected pixel is computed here independently of the effect. For x = 7
                    // in a 400 pixel wide buffer, the half-size eye is sampled at column 7 * 200 /
                    // 400 = 3 and the double-size eye at column 14.
                    uint32_t want;
                    if (c.w == render->width) {
                        uint32_t src = scene_fixture_pixel(PIC_EYE_JPG, x, y);
                        // The factor combines the pixel's own alpha with the copy's alpha of 128.
                        // An opaque pixel gives (256 * 129) >> 8 = 129, so a channel of 200
                        // becomes (200 * 129) >> 8 = 100.
                        uint32_t k = (((src >> 24) + 1) * (128 + 1)) >> 8;
                        // The result is opaque whatever the source alpha was; the loop then adds
                        // the three scaled colour bytes, and the old buffer contents play no part.
                        want = 0xff000000u;
                        for (int32_t shift = 0; shift < 24; shift += 8)
                            want |= ((((src >> shift) & 0xff) * k) >> 8) << shift;
                    } else {
                        // Steps of 0.5 and 2 are exact, so the sample is x * w / 400.
                        want = scene_fixture_pixel(PIC_EYE_JPG, x * c.w / render->width,
                                                   y * c.h / render->height);
                    }
                    // Counted instead of expected one by one, so a wrong copy gives a single
                    // failure with a total rather than one message per pixel.
                    bad += render->pixels[y * render->width + x] != want;
                }
            }
            EXPECT_EQ(bad, 0);
            // The chain never writes to the render buffer.
            std::vector<uint32_t> before(render->pixels, render->pixels + render->width * render->height);
            fx.frame(868);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), render->pixels));
        }
    }
}

// Photo and blur span per 62 ms step; one random draw per frame.
TEST(FlickerScenes, FlickerBlurPhotoAndSpan)
{
    // Stands for the render buffer in the picture column; being negative it cannot collide with an
    // index into pictures[].
    constexpr int32_t eye = -1;
    struct step_case {
        const flicker_scene &scene;
        int32_t t;
        int32_t picture; // index, or eye for the render buffer
        int32_t span;
    };
    // The step is t / 62, and the rows sit on both sides of its edges: 868 = 14 * 62 opens an eye
    // step, 929 is its last millisecond and 930 opens step 15. The pattern has 128 steps, so 7936
    // = 128 * 62 shows step 0 again.
    const step_case cases[] = {
        {s29, 0, PIC_STAIRS2_JPG, 1},
        {s29, 61, PIC_STAIRS2_JPG, 1},
        {s29, 62, PIC_STAIRS1_JPG, 1},
        {s29, 12 * 62, PIC_STAIRS2_JPG, 160},
        {s29, 13 * 62, PIC_STAIRS2_JPG, 120},
        {s29, 868, eye, 160},
        {s29, 929, eye, 160},
        {s29, 930, PIC_STAIRS2_JPG, 120},
        {s29, 17 * 62, PIC_STAIRS2_JPG, 40},
        {s29, 26 * 62, PIC_STAIRS4_JPG, 1},
        {s29, 2852, eye, 1},
        {s29, 62 * 62, PIC_STAIRS9_JPG, 80},
        {s29, 88 * 62, PIC_STAIRS11_JPG, 80},
        {s29, 6820, eye, 1},
        {s29, 120 * 62, PIC_STAIRS13_JPG, 160},
        {s29, 127 * 62, PIC_STAIRS6_JPG, 40},
        {s29, 7936, PIC_STAIRS2_JPG, 1},
        {s29, 7997, PIC_STAIRS2_JPG, 1},
        {s29, 7998, PIC_STAIRS1_JPG, 1}, // 7998 / 62 = 129: step 1 again
        {s31, 62, PIC_BASEMENT1_JPG, 1},
        {s31, 4836, eye, 160},
        {s31, 120 * 62, PIC_BASEMENT13_JPG, 160},
        {s33, 0, PIC_ELEVATOR1_JPG, 1},
        {s33, 868, eye, 160},
        {s33, 26 * 62, PIC_ELEVATOR9_JPG, 1},
        {s33, 2852, eye, 1},
        {s33, 57 * 62, PIC_ELEVATOR8_JPG, 120},
        {s33, 127 * 62, PIC_ELEVATOR2_JPG, 40},
        {s35, 0, PIC_HARVIK1_JPG, 1},
        {s35, 868, eye, 160},
        {s35, 930, PIC_HARVIK4_JPG, 120},
        {s35, 31 * 62, PIC_HARVIK8_JPG, 1},
        {s35, 1984, PIC_HARVIK1_JPG, 1},
        {s35, 108 * 62, PIC_HARVIK4_JPG, 1},
        {s35, 6820, eye, 1},
        {s35, 116 * 62, PIC_HARVIK6_JPG, 160},
    };
    scene_fixture fx(flicker_sizes());
    uint32_t seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scene.name) + " at t = " + std::to_string(c.t));
        // Rebuilt for every row, unlike in the swing and word tests: photo and span follow from
        // the local time alone, so the rows need no history.
        c.scene.part();
        // Seeding comes after part, so that draws made while building cannot shift the sequence.
        // The first two values are read ahead, then the same seed is set again for the frame to
        // draw from.
        srand(++seed);
        int32_t first = rand();
        int32_t second = rand();
        srand(seed);
        fx.frame(c.scene.start + c.t);
        const blur_data *blur = scene_record<blur_data>(blur_pos);
        // The eye test has to come first, because -1 must not be used to index pictures[].
        EXPECT_EQ(blur->src, c.picture == eye ? renderbuffer() : pictures[c.picture]);
        // The size is drawn from 1 to span: a span of 160 gives 1 to 160, while a span of 1 gives
        // 1 for any draw.
        EXPECT_EQ(blur->size, first % c.span + 1);
        // The next value must be the second of the sequence. A frame that drew nothing would leave
        // the first one here, and one that drew twice would leave the third.
        EXPECT_EQ(rand(), second);
    }
}

// The swing's bands, walked forward in time per scene; past 8000 ms nothing is written.
TEST(FlickerScenes, StretchSwing)
{
    struct swing_case {
        const flicker_scene &scene;
        int32_t t;
        int32_t position, length;
    };
    // From 2000 to 3999 length is minus position, so the band reaches back to 0. From 6000 to 7999
    // the two add up to the far edge: 185 + 115 = 300 for the vertical stretch, 247 + 153 = 400
    // for the horizontal one. Outside both bands, up to 8000, they are zero.
    const swing_case cases[] = {
        {s29, 0, 0, 0},       {s29, 1999, 0, 0},     {s29, 2000, 115, -115}, {s29, 3000, 106, -106},
        {s29, 3999, 82, -82}, {s29, 4000, 0, 0},     {s29, 5999, 0, 0},      {s29, 6000, 185, 115},
        {s29, 7000, 193, 107}, {s29, 7999, 217, 83}, {s29, 8100, 217, 83},
        {s31, 2000, 143, -143}, {s31, 3999, 116, -116}, {s31, 6000, 247, 153}, {s31, 7999, 273, 127},
        {s33, 2000, 153, -153}, {s33, 3000, 145, -145}, {s33, 3999, 126, -126},
        {s33, 6000, 247, 153}, {s33, 7000, 254, 146}, {s33, 7999, 273, 127},
        {s35, 2000, 115, -115}, {s35, 3999, 82, -82}, {s35, 6000, 185, 115}, {s35, 7999, 217, 83},
    };
    scene_fixture fx(flicker_sizes());
    const flicker_scene *current = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scene.name) + " at t = " + std::to_string(c.t));
        // Builds the chain once per run of rows of the same scene, so rows must stay grouped by
        // scene and ascend in time. The row at 8100 depends on it: it expects the 217 and 83 left
        // by 7999, where a fresh chain would hold zeros.
        if (current != &c.scene) {
            c.scene.part();
            current = &c.scene;
        }
        scene_params(c.scene.start + c.t);
        const stretch_data *d = scene_record<stretch_data>(stretch_pos);
        EXPECT_EQ(d->position, c.position);
        EXPECT_EQ(d->length, c.length);
    }
}

// The first word copy, walked forward per scene as the frames would (a rest frame before every
// slide): rests invisible at its row, slides in while fading in and out, keeps its column while
// the next word rests.
TEST(FlickerScenes, SlidingWord)
{
    struct word_case {
        const flicker_scene &scene;
        int32_t t;
        int32_t picture;
        int32_t dstx, dsty, alpha;
    };
    // A slide lasts 2250 ms and slows towards its end. At 2875 scene 29 is halfway in time, but
    // its column fits a quarter sine: 400 - 250 * 0.707 = 223.2, cut to 223, where a straight line
    // would give 275. Alpha is 63 there and 0 at both ends.
    const word_case cases[] = {
        {s29, 0, PIC_FEAR_PNG, 0, 152, 0},
        {s29, 1749, PIC_FEAR_PNG, 0, 152, 0},
        {s29, 1750, PIC_FEAR_PNG, 400, 152, 0},
        {s29, 2875, PIC_FEAR_PNG, 223, 152, 63},
        {s29, 3999, PIC_FEAR_PNG, 150, 152, 0},
        {s29, 4000, PIC_INSECURITY_PNG, 150, 137, 0},
        {s29, 5750, PIC_INSECURITY_PNG, 400, 137, 0},
        {s29, 6875, PIC_INSECURITY_PNG, 258, 137, 63},
        {s29, 7999, PIC_INSECURITY_PNG, 200, 137, 0},
        {s31, 0, PIC_LONELINESS_PNG, 0, 120, 0},
        {s31, 1750, PIC_LONELINESS_PNG, 0, 120, 0},
        {s31, 2875, PIC_LONELINESS_PNG, 141, 120, 63},
        {s31, 3999, PIC_LONELINESS_PNG, 199, 120, 0},
        {s31, 4000, PIC_INSANITY_PNG, 199, 200, 0},
        {s31, 5750, PIC_INSANITY_PNG, 0, 200, 0},
        {s31, 6875, PIC_INSANITY_PNG, 70, 200, 63},
        {s31, 7999, PIC_INSANITY_PNG, 99, 200, 0},
        {s33, 0, PIC_FEAR_PNG, 0, 190, 0},
        {s33, 1750, PIC_FEAR_PNG, 0, 190, 0},
        {s33, 2875, PIC_FEAR_PNG, 155, 190, 63},
        {s33, 3999, PIC_FEAR_PNG, 219, 190, 0},
        {s33, 4000, PIC_INSECURITY_PNG, 219, 152, 0},
        {s33, 5750, PIC_INSECURITY_PNG, 400, 152, 0},
        {s33, 7999, PIC_INSECURITY_PNG, 150, 152, 0},
        {s35, 0, PIC_LONELINESS_PNG, 0, 200, 0},
        {s35, 3999, PIC_LONELINESS_PNG, 99, 200, 0},
        {s35, 4000, PIC_INSANITY_PNG, 99, 120, 0},
        {s35, 6875, PIC_INSANITY_PNG, 223, 120, 63},
        {s35, 7999, PIC_INSANITY_PNG, 150, 120, 0},
    };
    scene_fixture fx(flicker_sizes());
    const flicker_scene *current = nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scene.name) + " at t = " + std::to_string(c.t));
        // As with the swing, the chain must survive between rows: at 4000 scene 29 already holds
        // the next word but still has column 150 from the slide before. Rebuilding would put it
        // back at 0.
        if (current != &c.scene) {
            c.scene.part();
            current = &c.scene;
        }
        scene_params(c.scene.start + c.t);
        const copy_data *d = scene_record<copy_data>(text1_pos);
        EXPECT_EQ(d->src, pictures[c.picture]);
        EXPECT_EQ(d->dstx, c.dstx);
        EXPECT_EQ(d->dsty, c.dsty);
        EXPECT_EQ(d->alpha, c.alpha);
        // Source and destination sizes both follow the word now shown, so it is drawn unscaled;
        // the mixer and synth copies, in contrast, keep the sizes they were built with.
        EXPECT_EQ(d->srcwidth, pictures[c.picture]->width);
        EXPECT_EQ(d->dstwidth, pictures[c.picture]->width);
        EXPECT_EQ(d->srcheight, pictures[c.picture]->height);
        EXPECT_EQ(d->dstheight, pictures[c.picture]->height);
    }
}

// The second word copy holds, at every millisecond, what the first held 62 ms earlier.
TEST(FlickerScenes, WordDoubleTrails62ms)
{
    scene_fixture fx(flicker_sizes());
    for (const auto &s : scenes) {
        SCOPED_TRACE(s.name);
        s.part();
        // Declared inside the scene loop, so it starts empty for each scene and an entry's index
        // is its local time in milliseconds.
        std::vector<copy_data> first;
        int32_t mismatches = 0;
        for (int32_t t = 0; t < 8000; t++) {
            scene_params(s.start + t);
            // Stored by value, because the next call changes the record in place. Pushing before
            // the lookup below also makes entry t exist and keeps the reference to an older entry
            // valid until the comparison is done.
            first.push_back(*scene_record<copy_data>(text1_pos));
            // During the first 62 ms there is no earlier state, so the double is held to the state
            // at 0. Later, t = 1812 looks at entry 1750, the moment scene 29's first word jumps to
            // column 400.
            const copy_data &want = first[std::max(t - 62, 0)];
            const copy_data *got = scene_record<copy_data>(text2_pos);
            mismatches += got->src != want.src || got->dstx != want.dstx || got->dsty != want.dsty ||
                          got->alpha != want.alpha || got->srcwidth != want.srcwidth ||
                          got->srcheight != want.srcheight;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// The added photos: the mixer per step, the synth by time; sizes, alpha and mode stay.
TEST(FlickerScenes, MixerAndSynthPhotos)
{
    struct photo_case {
        const flicker_scene &scene;
        // Position 5 is the mixer in scenes 33 and 35, and position 6 is the synth in 35. Scenes
        // 29 and 31 have their flash at position 5, so they have no rows here.
        size_t position; // in execution order
        int32_t t;
        int32_t picture;
    };
    // The mixer repeats after 32 steps, 1984 ms: 7999 is step 129, which falls on step 1 and the
    // second mixer photo. The synth swaps two photos every 250 ms from 4000 on: at 7999, 3999 /
    // 250 = 15 is odd, giving PIC_X51_JPG.
    const photo_case cases[] = {
        {s33, extra_pos, 0, PIC_MIXER1_JPG},
        {s33, extra_pos, 62, PIC_MIXER2_JPG},
        {s33, extra_pos, 6 * 62, PIC_MIXER3_JPG},
        {s33, extra_pos, 7 * 62, PIC_MIXER4_JPG},
        {s33, extra_pos, 16 * 62, PIC_MIXER4_JPG},
        {s33, extra_pos, 1984, PIC_MIXER1_JPG},
        {s33, extra_pos, 1984 + 62, PIC_MIXER2_JPG},
        {s35, extra_pos, 7 * 62, PIC_MIXER4_JPG},
        {s35, extra_pos, 7999, PIC_MIXER2_JPG},
        {s35, extra_pos + 1, 0, PIC_EPS_JPG},
        {s35, extra_pos + 1, 3999, PIC_EPS_JPG},
        {s35, extra_pos + 1, 4000, PIC_X52_JPG},
        {s35, extra_pos + 1, 4249, PIC_X52_JPG},
        {s35, extra_pos + 1, 4250, PIC_X51_JPG},
        {s35, extra_pos + 1, 4499, PIC_X51_JPG},
        {s35, extra_pos + 1, 4500, PIC_X52_JPG},
        {s35, extra_pos + 1, 7999, PIC_X51_JPG},
    };
    scene_fixture fx(flicker_sizes());
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.scene.name) + " at t = " + std::to_string(c.t));
        c.scene.part();
        // A copy of the record taken between building and the first update, as the record itself
        // is about to change.
        const copy_data before = *scene_record<copy_data>(c.position);
        scene_params(c.scene.start + c.t);
        const copy_data *d = scene_record<copy_data>(c.position);
        EXPECT_EQ(d->src, pictures[c.picture]);
        // Compared with the built record and not with the new picture: after the switch from the
        // first mixer photo to the second, the width stays 160 although the new photo is 200 wide.
        EXPECT_EQ(d->srcwidth, before.srcwidth);
        EXPECT_EQ(d->srcheight, before.srcheight);
        EXPECT_EQ(d->dstwidth, before.dstwidth);
        EXPECT_EQ(d->dstheight, before.dstheight);
        EXPECT_EQ(d->alpha, 63);
        EXPECT_EQ(d->mode, 1);
    }
}
