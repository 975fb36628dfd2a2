// The scenes' full-screen white flashes, through part_NN and the effect list: the flash's colour
// at local times, walked forward. A flicker scene's beat index is a never-reset static of its
// file, so this program walks every scene exactly once.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effect.h"
#include "scenechain.h"
#include "scenefixture.h"
#include "scenes/parts.h"

namespace {

struct flash_row {
    int32_t t; // ms since the scene's start
    uint32_t color;
};

// The beats shared by the flicker scenes; 7000 skips the beat at 6750 in one frame.
const std::vector<flash_row> flicker_beats = {
    {0, 0xffffffffu},    {1, 0xfeffffffu},    {255, 0x00ffffffu}, {256, 0},
    {2749, 0},           {2750, 0x7fffffffu}, {2752, 0x7effffffu}, {2999, 0x03ffffffu},
    {3000, 0x7fffffffu}, {3255, 0x00ffffffu}, {3256, 0},          {3374, 0},
    {3375, 0x7fffffffu}, {3625, 0x7fffffffu}, {3875, 0x7fffffffu}, {6000, 0},
    {7000, 0x7fffffffu}, {7374, 0},           {7375, 0x7fffffffu}, {7625, 0x7fffffffu},
    {7875, 0x7fffffffu}, {7999, 0x41ffffffu},
};

struct flash_case {
    const char *scene;
    void (*part)();
    int32_t start;
    std::vector<flash_row> rows;
};

const flash_case flash_cases[] = {
    // Opens each 4 s half, one alpha step per ms.
    {"17", part_17, part_17_start,
     {{0, 0xffffffffu}, {100, 0x9bffffffu}, {255, 0x00ffffffu}, {256, 0},
      {3999, 0}, {4000, 0xffffffffu}, {4255, 0x00ffffffu}, {4256, 0}}},
    // Opens each half, one alpha step per 2 ms.
    {"25", part_25, part_25_start,
     {{0, 0xffffffffu}, {1, 0xffffffffu}, {2, 0xfeffffffu}, {511, 0x00ffffffu}, {512, 0},
      {3999, 0}, {4000, 0xffffffffu}, {4511, 0x00ffffffu}, {4512, 0}}},
    // Fades once over two seconds.
    {"27", part_27, part_27_start,
     {{0, 0xffffffffu}, {8, 0xfeffffffu}, {1000, 0x82ffffffu}, {2047, 0x00ffffffu},
      {2048, 0}, {7999, 0}}},
    {"29", part_29, part_29_start, flicker_beats},
    {"31", part_31, part_31_start, flicker_beats},
    {"33", part_33, part_33_start, flicker_beats},
    {"35", part_35, part_35_start, flicker_beats},
    // Opens the scene, one alpha step per 4 ms.
    {"37", part_37, part_37_start,
     {{0, 0xffffffffu}, {4, 0xfeffffffu}, {1023, 0x00ffffffu}, {1024, 0}, {15999, 0}}},
    // Opens every 4 s block, one alpha step per 8 ms.
    {"41", part_41, part_41_start,
     {{0, 0xffffffffu}, {8, 0xfeffffffu}, {2047, 0x00ffffffu}, {2048, 0}, {3999, 0},
      {4000, 0xffffffffu}, {6047, 0x00ffffffu}, {6048, 0}, {12008, 0xfeffffffu}, {15999, 0}}},
};

} // namespace

TEST(Flashes, ColourOverTimePerScene)
{
    scene_fixture fx;
    for (const flash_case &c : flash_cases) {
        c.part();
        // The flash is created first, so it runs last.
        const add_data *flash = scene_record<add_data>(scene_chain().size() - 1);
        for (const flash_row &row : c.rows) {
            SCOPED_TRACE("scene " + std::string(c.scene) + " at t = " + std::to_string(row.t));
            scene_params(c.start + row.t);
            EXPECT_EQ(flash->color, row.color);
        }
    }
}
