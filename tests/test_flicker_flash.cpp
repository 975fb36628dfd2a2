// Beat flash of the flicker scenes, through part_NN and the effect list. Each scene's beat index
// is a never-reset static of its file, so this program walks every scene exactly once, forward.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "effects/effect.h"
#include "production/production.h"
#include "scenechain.h"
#include "scenefixture.h"
#include "scenes/scenes.h"

TEST(FlickerFlash, BeatSequencePerScene)
{
    struct scene_case {
        const char *name;
        void (*part)();
        int32_t start; // ms
    };
    const scene_case scenes[] = {
        {"29", part_29, 112000}, {"31", part_31, 120000}, {"33", part_33, 128000}, {"35", part_35, 136000}};
    struct beat_case {
        int32_t t;
        uint32_t color;
    };
    // Local times in the order the frames see them; 7000 skips the beat at 6750 in one frame.
    const beat_case beats[] = {
        {0, 0xffffffffu},    {1, 0xfeffffffu},    {255, 0x00ffffffu}, {256, 0},
        {2749, 0},           {2750, 0x7fffffffu}, {2752, 0x7effffffu}, {2999, 0x03ffffffu},
        {3000, 0x7fffffffu}, {3255, 0x00ffffffu}, {3256, 0},          {3374, 0},
        {3375, 0x7fffffffu}, {3625, 0x7fffffffu}, {3875, 0x7fffffffu}, {6000, 0},
        {7000, 0x7fffffffu}, {7374, 0},           {7375, 0x7fffffffu}, {7625, 0x7fffffffu},
        {7875, 0x7fffffffu}, {7999, 0x41ffffffu},
    };
    scene_fixture fx;
    for (const auto &s : scenes) {
        s.part();
        const add_data *flash = static_cast<const add_data *>(scene_chain().back()->data);
        for (const auto &b : beats) {
            SCOPED_TRACE(std::string(s.name) + " at t = " + std::to_string(b.t));
            scene_params(s.start + b.t);
            EXPECT_EQ(flash->color, b.color);
        }
    }
}
