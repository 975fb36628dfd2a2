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

void part_01();
void part_03();
void part_05();
void part_07();
void part_09();
void part_11();
void part_13();
void part_14();
void part_15();
void part_16();
void part_17();
void part_19();
void part_21();
void part_22();
void part_23();
void part_24();
void part_25();
void part_27();
void part_29();
void part_31();
void part_33();
void part_35();
void part_37();
void part_41();
void part_45();
