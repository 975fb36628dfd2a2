// The start-up size check: a fixture of picture sizes that fits every scene, then one picture
// at a time changed to just past what a scene reads (a pan, a blur source, a switched copy)
// or to the largest size still allowed. The boundaries of the pans are worked out here from
// the scenes' own formulas, not copied from the table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "production/production.h"
#include "production/sizecheck.h"

namespace {

struct size2 {
    int32_t w, h;
};

// Sizes a real data folder may have: photos 400 x 300 unless a pan needs more, thumbnails
// 40 x 30, the scroller strip 73 rows. Pixels are never read by the check.
struct sizes_fixture {
    sizes_fixture()
    {
        std::map<int32_t, size2> special = {
            {PIC_SHIPYARD1_JPG, {640, 300}}, {PIC_FACTORY1_JPG, {560, 300}}, {PIC_LAPINKULTA_JPG, {1200, 300}},
            {PIC_BINARY_PNG, {90, 73}},      {PIC_OSTREL_PNG, {267, 89}},    {PIC_BULLSHITBLACK_PNG, {388, 18}},
            {PIC_BULLSHITWHITE_PNG, {388, 18}},
        };
        for (int32_t i = 0; i < PIC_COUNT; i++) {
            size2 s = strstr(picture_filenames[i], "small") ? size2{40, 30} : size2{400, 300};
            if (special.count(i))
                s = special[i];
            records[i] = {nullptr, s.w, s.h};
            pointers[i] = &records[i];
        }
    }
    void resize(int32_t picture, int32_t w, int32_t h) { records[picture].width = w, records[picture].height = h; }
    buffer records[PIC_COUNT];
    buffer *pointers[PIC_COUNT];
};

std::string refusal(int32_t picture, int32_t w, int32_t h, const char *needed)
{
    char line[sizecheck_message_size];
    snprintf(line, sizeof line, "Couldn't use data/%s: it is %dx%d, the demo needs %s\n", picture_filenames[picture], w, h,
             needed);
    return line;
}

// The largest srcx a scene's pan reaches over its local times 0 .. length - 1.
template <typename F> int32_t widest_pan(int32_t length, F srcx)
{
    int32_t widest = 0;
    for (int32_t t = 0; t < length; t++)
        widest = std::max(widest, srcx(t));
    return widest;
}

} // namespace

TEST(SizeCheck, FittingPicturesPass)
{
    sizes_fixture f;
    sizeviolation v;
    EXPECT_TRUE(production_findsizeviolation(f.pointers, &v));
    EXPECT_EQ(v.picture, -1);
}

// Each pan must find its 400-column window inside the photo at its widest srcx: that width
// passes, one column less is refused.
TEST(SizeCheck, PansNeedTheirWidestWindow)
{
    struct pan {
        const char *name;
        int32_t picture;
        int32_t widest;
    };
    const pan pans[] = {
        {"scene 03 shipyard", PIC_SHIPYARD1_JPG, widest_pan(8000, [](int32_t t) {
             double a = t / 2816.0;
             return a <= 3.141592653589793 ? static_cast<int32_t>(std::cos(a) * 69 + 70) : 139;
         })},
        {"scene 05 factory", PIC_FACTORY1_JPG, widest_pan(7500, [](int32_t t) { return std::min(t / 90, 79); })},
        {"scene 37 lapinkulta", PIC_LAPINKULTA_JPG, widest_pan(16000, [](int32_t t) {
             double x = t / 16000.0;
             return static_cast<int32_t>(std::pow(x, 2) * 760);
         })},
    };
    for (const pan &p : pans) {
        SCOPED_TRACE(p.name);
        sizes_fixture f;
        sizeviolation v;
        int32_t need = renderwidth + p.widest;
        f.resize(p.picture, need, renderheight);
        EXPECT_TRUE(production_findsizeviolation(f.pointers, &v)) << v.message;
        f.resize(p.picture, need - 1, renderheight);
        ASSERT_FALSE(production_findsizeviolation(f.pointers, &v));
        EXPECT_EQ(v.picture, p.picture);
        char words[64];
        snprintf(words, sizeof words, "at least %dx%d", need, renderheight);
        EXPECT_EQ(v.message, refusal(p.picture, need - 1, renderheight, words));
    }
}

TEST(SizeCheck, RefusesEachKindOfMisfitWithOneLine)
{
    struct misfit {
        int32_t picture;
        int32_t w, h;
        const char *needed;
    };
    const misfit cases[] = {
        // Blur sources: the screen's width exactly, at least its height.
        {PIC_FUEL8_JPG, 401, 300, "exactly 400 wide and at least 300 high"},
        {PIC_STAIRS13_JPG, 400, 299, "exactly 400 wide and at least 300 high"},
        {PIC_GLOBALCOVERAGE_PNG, 399, 300, "exactly 400 wide and at least 300 high"},
        {PIC_HELP4_JPG, 400, 299, "exactly 400 wide and at least 300 high"},
        // Copies that need an unscaled path for their alpha.
        {PIC_LAPTOP16_JPG, 400, 301, "exactly 400x300"},
        {PIC_ENDSCREEN_PNG, 399, 300, "exactly 400x300"},
        // Windows from the top-left corner.
        {PIC_FACTORY1_PNG, 400, 299, "at least 400x300"},
        {PIC_TRAFFIC10_JPG, 399, 300, "at least 400x300"},
        {PIC_WATER3_JPG, 400, 299, "at least 400x300"},
        // Switched sources keep the first picture's size.
        {PIC_TRAFFIC5_JPG, 399, 300, "the size of traffic1.jpg (400x300)"},
        {PIC_TRAFFIC8_JPG, 401, 300, "the size of traffic1.jpg (400x300)"},
        {PIC_MIXER3_JPG, 400, 299, "at least the size of mixer1.jpg (400x300)"},
        {PIC_X52_JPG, 399, 300, "at least the size of eps.jpg (400x300)"},
        {PIC_DESIGN8_JPG, 399, 300, "at least the size of design5.jpg (400x300)"},
        {PIC_LAPINKULTASMALL10_PNG, 39, 30, "at least the size of lapinkultasmall1.png (40x30)"},
        {PIC_LAPINKULTASMALL12_PNG, 40, 29, "at least the size of lapinkultasmall3.png (40x30)"},
        // Within the screen and within their slots.
        {PIC_OSTREL_PNG, 401, 100, "at most 400x300"},
        {PIC_CRANE2SMALL1_PNG, 42, 30, "at most 41x41"},
        {PIC_POWERSTATIONSMALL3_PNG, 40, 42, "at most 41x41"},
        // The scroller strip and the 100-column overlays.
        {PIC_BINARY_PNG, 90, 72, "exactly 73 high"},
        {PIC_BULLSHITBLACK_PNG, 99, 18, "at least 100 wide"},
    };
    for (const misfit &c : cases) {
        SCOPED_TRACE(picture_filenames[c.picture]);
        sizes_fixture f;
        f.resize(c.picture, c.w, c.h);
        sizeviolation v;
        ASSERT_FALSE(production_findsizeviolation(f.pointers, &v));
        EXPECT_EQ(v.picture, c.picture);
        EXPECT_EQ(v.message, refusal(c.picture, c.w, c.h, c.needed));
    }
}

TEST(SizeCheck, AcceptsLargerWhereOnlyAMinimumApplies)
{
    struct fits {
        int32_t picture;
        int32_t w, h;
    };
    const fits cases[] = {
        {PIC_LAPINKULTA_JPG, 2000, 400}, {PIC_FUEL1_JPG, 400, 600},   {PIC_MIXER2_JPG, 800, 600},
        {PIC_CRANE1SMALL1_PNG, 41, 41}, {PIC_OSTREL_PNG, 400, 300},  {PIC_BINARY_PNG, 125, 73},
        {PIC_EYE_JPG, 37, 1000},          {PIC_BEER_JPG, 170, 300},
    };
    for (const fits &c : cases) {
        SCOPED_TRACE(picture_filenames[c.picture]);
        sizes_fixture f;
        f.resize(c.picture, c.w, c.h);
        sizeviolation v;
        EXPECT_TRUE(production_findsizeviolation(f.pointers, &v)) << v.message;
    }
}

// A wider traffic1.jpg is fine for its own rule; the other traffic photos must follow it.
TEST(SizeCheck, SwitchedCopiesFollowTheFirstPicture)
{
    sizes_fixture f;
    f.resize(PIC_TRAFFIC1_JPG, 500, 300);
    sizeviolation v;
    ASSERT_FALSE(production_findsizeviolation(f.pointers, &v));
    EXPECT_EQ(v.picture, PIC_TRAFFIC2_JPG);
    EXPECT_EQ(v.message, refusal(PIC_TRAFFIC2_JPG, 400, 300, "the size of traffic1.jpg (500x300)"));
    for (int32_t p = PIC_TRAFFIC2_JPG; p <= PIC_TRAFFIC8_JPG; p++)
        f.resize(p, 500, 300);
    EXPECT_TRUE(production_findsizeviolation(f.pointers, &v)) << v.message;
}

TEST(SizeCheck, ReportsTheFirstMisfitInPictureOrder)
{
    sizes_fixture f;
    f.resize(PIC_ENDSCREEN_PNG, 10, 10);
    f.resize(PIC_FACTORY1_JPG, 10, 10);
    sizeviolation v;
    ASSERT_FALSE(production_findsizeviolation(f.pointers, &v));
    EXPECT_EQ(v.picture, PIC_FACTORY1_JPG);
}

TEST(SizeCheckDeathTest, ExitsWithStatusOneAndTheLine)
{
    sizes_fixture f;
    f.resize(PIC_LAPINKULTA_JPG, 1158, 300);
    buffer **saved = pictures;
    pictures = f.pointers;
    EXPECT_EXIT(production_checksizes(), ::testing::ExitedWithCode(1),
                "^Couldn't use data/lapinkulta\\.jpg: it is 1158x300, the demo needs at least 1159x300\n$");
    pictures = saved;
}
