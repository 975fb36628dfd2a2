// parts: the scene functions the timeline calls and the time each one starts. Each builds its
// scene's effect chain; the timeline's rows and the scenes' local times read the same constants.
#pragma once

#include <cstdint>

// When each scene starts on the demo's clock, ms: the timeline's rows.
constexpr int32_t part_01_start = 0;
constexpr int32_t part_03_start = 8000;
constexpr int32_t part_05_start = 16000;
constexpr int32_t part_07_start = 23500;
constexpr int32_t part_09_start = 32000;
constexpr int32_t part_11_start = 40000;
constexpr int32_t part_13_start = 48000;
constexpr int32_t part_14_start = 52000;
constexpr int32_t part_15_start = 56000;
constexpr int32_t part_16_start = 60000;
constexpr int32_t part_17_start = 64000;
constexpr int32_t part_19_start = 72000;
constexpr int32_t part_21_start = 80000;
constexpr int32_t part_22_start = 84000;
constexpr int32_t part_23_start = 88000;
constexpr int32_t part_24_start = 92000;
constexpr int32_t part_25_start = 96000;
constexpr int32_t part_27_start = 104000;
constexpr int32_t part_29_start = 112000;
constexpr int32_t part_31_start = 120000;
constexpr int32_t part_33_start = 128000;
constexpr int32_t part_35_start = 136000;
constexpr int32_t part_37_start = 144000;
constexpr int32_t part_41_start = 160000;
constexpr int32_t part_45_start = 176000;

// The demo ends this long after scene 45 starts, ms.
constexpr int32_t part_45_length = 8375;

// Every scene by number, in the timeline's order: X(NN) for each. The declarations below, the
// timeline's rows and the table of scene names are all expanded from this one list.
#define VKR_PARTS(X) \
    X(01) X(03) X(05) X(07) X(09) X(11) X(13) X(14) X(15) X(16) X(17) X(19) X(21) X(22) \
    X(23) X(24) X(25) X(27) X(29) X(31) X(33) X(35) X(37) X(41) X(45)

#define VKR_PART_DECLARE(nn) void part_##nn();
VKR_PARTS(VKR_PART_DECLARE)
#undef VKR_PART_DECLARE

// A scene function and the name it has in the source ("part_01"), for tools that report on the
// timeline.
struct partname {
    void (*function)();
    const char *name;
};
extern const partname partnames[];  // every scene, in the timeline's order, then a null row

// The name of a scene function, or null when fn is none of them.
const char *part_name(void (*fn)());
