// The start-up size check: a fixture of picture sizes that fits every scene, then one picture
// at a time changed to just past what a scene reads (a pan, a blur source, a switched copy)
// or to the largest size still allowed. The pans' widest windows are the largest srcx each
// scene reaches, written here as values rather than read from the size table under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datakit.h"
#include "imagefiles.h"
#include "kitfolder.h"
#include "production/production.h"
#include "production/sizecheck.h"
#include "runtime/main.h"
#include "runtime/platform.h"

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
        int32_t widest; // the largest srcx the scene's pan reaches
    };
    const pan pans[] = {
        {"scene 03 shipyard", PIC_SHIPYARD1_JPG, 139},
        {"scene 05 factory", PIC_FACTORY1_JPG, 79},
        {"scene 37 lapinkulta", PIC_LAPINKULTA_JPG, 759},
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
        // Blur sources: as many pixels as the screen, in any shape.
        {PIC_STAIRS13_JPG, 400, 299, "at least as many pixels as 400x300"},
        {PIC_GLOBALCOVERAGE_PNG, 399, 300, "at least as many pixels as 400x300"},
        {PIC_HELP4_JPG, 300, 399, "at least as many pixels as 400x300"},
        // Windows from the top-left corner, also of blur sources and of a montage laptop.
        {PIC_FACTORY1_PNG, 400, 299, "at least 400x300"},
        {PIC_TRAFFIC10_JPG, 399, 300, "at least 400x300"},
        {PIC_WATER3_JPG, 400, 299, "at least 400x300"},
        {PIC_FUEL8_JPG, 399, 400, "at least 400x300"},
        {PIC_FUEL1_JPG, 300, 400, "at least 400x300"},
        {PIC_LAPTOP9_JPG, 399, 300, "at least 400x300"},
        // Switched sources keep the first picture's size.
        {PIC_TRAFFIC5_JPG, 399, 300, "at least the size of traffic1.jpg (400x300)"},
        {PIC_MIXER3_JPG, 400, 299, "at least the size of mixer1.jpg (400x300)"},
        {PIC_X52_JPG, 399, 300, "at least the size of eps.jpg (400x300)"},
        {PIC_DESIGN8_JPG, 399, 300, "at least the size of design5.jpg (400x300)"},
        {PIC_LAPINKULTASMALL10_PNG, 39, 30, "at least the size of lapinkultasmall1.png (40x30)"},
        {PIC_LAPINKULTASMALL12_PNG, 40, 29, "at least the size of lapinkultasmall3.png (40x30)"},
        // The scroller strip and the 100-column overlays.
        {PIC_BINARY_PNG, 90, 65, "at least 66 high"},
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
    // Besides minimums, sizes that only change how a scene looks: a blur source of another
    // shape, a title or end picture of any size (scaled copies cut at the screen's edges),
    // thumbnails larger than their slots, laptop photos of any size (each is shown whole), a
    // scroller strip of another length.
    const fits cases[] = {
        {PIC_LAPINKULTA_JPG, 2000, 400}, {PIC_FUEL1_JPG, 400, 600},         {PIC_MIXER2_JPG, 800, 600},
        {PIC_EYE_JPG, 37, 1000},          {PIC_BEER_JPG, 170, 300},          {PIC_STAIRS5_JPG, 300, 400},
        {PIC_GLOBALCOVERAGE_PNG, 600, 200}, {PIC_FUEL8_JPG, 640, 480},      {PIC_OSTREL_PNG, 800, 600},
        {PIC_ENDSCREEN_PNG, 1, 1},        {PIC_ENDSCREEN_PNG, 1024, 768},   {PIC_CRANE1SMALL1_PNG, 200, 150},
        {PIC_LAPINKULTASMALL12_PNG, 100, 80}, {PIC_LAPTOP1_JPG, 640, 480},  {PIC_LAPTOP3_JPG, 200, 150},
        {PIC_TRAFFIC8_JPG, 401, 300},     {PIC_BINARY_PNG, 125, 66},         {PIC_BINARY_PNG, 90, 200},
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
    EXPECT_EQ(v.message, refusal(PIC_TRAFFIC2_JPG, 400, 300, "at least the size of traffic1.jpg (500x300)"));
    for (int32_t p = PIC_TRAFFIC2_JPG; p <= PIC_TRAFFIC8_JPG; p++)
        f.resize(p, 500, 300);
    EXPECT_TRUE(production_findsizeviolation(f.pointers, &v)) << v.message;
}

TEST(SizeCheck, ReportsTheFirstMisfitInPictureOrder)
{
    sizes_fixture f;
    f.resize(PIC_WATER1_JPG, 10, 10);
    f.resize(PIC_FACTORY1_JPG, 10, 10);
    sizeviolation v;
    ASSERT_FALSE(production_findsizeviolation(f.pointers, &v));
    EXPECT_EQ(v.picture, PIC_FACTORY1_JPG);
}

// Start-up returns the misfit with its line; the program's start-up prints the line and ends
// with status 1.
TEST(SizeCheckDeathTest, StartupRefusesAMisfitWithStatusOneAndTheLine)
{
    const char *const line = "Couldn't use data/lapinkulta.jpg: it is 1158x300, the demo needs at least 1159x300\n";
    temp_dir dir;
    copy_kit(dir.path, false);
    buffer *picture = buffer_new(1158, 300);
    ASSERT_NE(picture, nullptr);
    std::fill(picture->pixels, picture->pixels + 1158 * 300, 0xff808080u);
    ASSERT_EQ(datakit_save(picture, (dir.path + "/data/lapinkulta.jpg").c_str()), 0);
    buffer_free(picture);

    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    startupfailure failure;
    EXPECT_FALSE(production_startup(platform_data_places, &failure));
    production_shutdown();
    EXPECT_FALSE(failure.outofmemory);
    EXPECT_EQ(failure.unloaded, -1);
    EXPECT_EQ(failure.misfit.picture, PIC_LAPINKULTA_JPG);
    EXPECT_STREQ(failure.misfit.message, line);
    EXPECT_EXIT(program_startup(), ::testing::ExitedWithCode(1),
                "^Couldn't use data/lapinkulta\\.jpg: it is 1158x300, the demo needs at least 1159x300\n$");
    std::filesystem::current_path(cwd);
}

// Pictures larger, or of another shape, than the kit's wherever the check only asks for a
// minimum or nothing: the whole demo plays to its end with them, frame by frame as the offline
// program plays it (under AddressSanitizer in the sanitizer build, which catches any read or
// write outside a picture).
TEST(SizeCheck, RelaxedSizesPlayTheWholeDemo)
{
    struct bigger {
        int32_t first, last;
        int32_t w, h;
    };
    const bigger pictures_changed[] = {
        {PIC_OSTREL_PNG, PIC_OSTREL_PNG, 801, 601},               // the title, past the screen
        {PIC_ENDSCREEN_PNG, PIC_ENDSCREEN_PNG, 640, 480},         // the end picture
        {PIC_LAPTOP1_JPG, PIC_LAPTOP1_JPG, 640, 480},             // laptop photos of mixed sizes
        {PIC_LAPTOP5_JPG, PIC_LAPTOP5_JPG, 800, 600},
        {PIC_LAPTOP12_JPG, PIC_LAPTOP12_JPG, 200, 150},
        {PIC_TRAFFIC8_JPG, PIC_TRAFFIC8_JPG, 480, 360},           // larger than traffic1.jpg
        {PIC_FACTORY2SMALL1_PNG, PIC_FACTORY2SMALL3_PNG, 120, 90}, // thumbnails over their slots
        {PIC_CRANE1SMALL1_PNG, PIC_CRANE1SMALL3_PNG, 120, 90},
        {PIC_FACTORY3SMALL1_PNG, PIC_FACTORY3SMALL3_PNG, 120, 90},
        {PIC_TRAFFIC9SMALL1_PNG, PIC_TRAFFIC9SMALL3_PNG, 120, 90},
        {PIC_FACTORY4SMALL1_PNG, PIC_FACTORY4SMALL3_PNG, 120, 90},
        {PIC_CRANE2SMALL1_PNG, PIC_CRANE2SMALL3_PNG, 120, 90},
        {PIC_POWERSTATIONSMALL1_PNG, PIC_POWERSTATIONSMALL3_PNG, 120, 90},
        {PIC_TRAFFIC10SMALL1_PNG, PIC_TRAFFIC10SMALL3_PNG, 120, 90},
        {PIC_LAPINKULTASMALL1_PNG, PIC_LAPINKULTASMALL12_PNG, 120, 90},
        {PIC_GLOBALCOVERAGE_PNG, PIC_GLOBALCOVERAGE_PNG, 800, 600}, // blur sources of other shapes
        {PIC_FUEL1_JPG, PIC_FUEL9_JPG, 500, 400},
        {PIC_STAIRS1_JPG, PIC_STAIRS13_JPG, 500, 300},
        {PIC_BASEMENT1_JPG, PIC_BASEMENT13_JPG, 300, 400},
        {PIC_ELEVATOR1_JPG, PIC_ELEVATOR9_JPG, 640, 480},
        {PIC_HARVIK1_JPG, PIC_HARVIK8_JPG, 401, 300},
        {PIC_HELP1_JPG, PIC_HELP4_JPG, 240, 500},
        {PIC_BINARY_PNG, PIC_BINARY_PNG, 90, 100},                // a longer scroller strip
    };
    temp_dir dir;
    copy_kit(dir.path, false);
    for (const bigger &b : pictures_changed)
        for (int32_t p = b.first; p <= b.last; p++) {
            buffer *picture = buffer_new(b.w, b.h);
            for (int32_t i = 0; i < b.w * b.h; i++)
                picture->pixels[i] = static_cast<uint32_t>(i * 2654435761u) | (i % 3 ? 0xff000000u : 0);
            ASSERT_EQ(datakit_save(picture, (dir.path + "/data/" + picture_filenames[p]).c_str()), 0);
            buffer_free(picture);
        }

    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    program_startup();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(pictures[PIC_LAPTOP1_JPG]->width, 640);
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    effectlist = nullptr;
    quit = 0;
    timelinepos = 0;
    srand(1);
    constexpr int32_t last_frame_ms = 184400; // the first frame time past the demo's end
    for (curtime = reference_offline_step_ms; !quit && curtime <= last_frame_ms;
         curtime += reference_offline_step_ms) {
        timeline_walk(timeline, &timelinepos, curtime);
        effectlist_run(effectlist, curtime);
    }
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(curtime, last_frame_ms + reference_offline_step_ms);
    production_shutdown();
    screenbuffer = buffer{};
    curtime = 0;
    quit = 0;
    timelinepos = 0;
}
