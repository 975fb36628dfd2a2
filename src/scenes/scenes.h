// scenes: the scene functions the timeline calls and the time each one starts. Each builds its
// scene's effect chain; the timeline's rows and the scenes' local times read the same constants.
#pragma once

#include <cstdint>

constexpr int32_t part_01_start = 0; // ms
void part_01();
constexpr int32_t part_03_start = 8000; // ms
void part_03();
constexpr int32_t part_05_start = 16000; // ms
void part_05();
constexpr int32_t part_07_start = 23500; // ms
void part_07();
constexpr int32_t part_09_start = 32000; // ms
void part_09();
constexpr int32_t part_11_start = 40000; // ms
void part_11();
constexpr int32_t part_13_start = 48000; // ms
void part_13();
constexpr int32_t part_14_start = 52000; // ms
void part_14();
constexpr int32_t part_15_start = 56000; // ms
void part_15();
constexpr int32_t part_16_start = 60000; // ms
void part_16();
constexpr int32_t part_17_start = 64000; // ms
void part_17();
constexpr int32_t part_19_start = 72000; // ms
void part_19();
constexpr int32_t part_21_start = 80000; // ms
void part_21();
constexpr int32_t part_22_start = 84000; // ms
void part_22();
constexpr int32_t part_23_start = 88000; // ms
void part_23();
constexpr int32_t part_24_start = 92000; // ms
void part_24();
constexpr int32_t part_25_start = 96000; // ms
void part_25();
constexpr int32_t part_27_start = 104000; // ms
void part_27();
constexpr int32_t part_29_start = 112000; // ms
void part_29();
constexpr int32_t part_31_start = 120000; // ms
void part_31();
constexpr int32_t part_33_start = 128000; // ms
void part_33();
constexpr int32_t part_35_start = 136000; // ms
void part_35();
constexpr int32_t part_37_start = 144000; // ms
void part_37();
constexpr int32_t part_41_start = 160000; // ms
void part_41();
constexpr int32_t part_45_start = 176000; // ms
void part_45();

// The demo ends this long after scene 45 starts, ms.
constexpr int32_t part_45_length = 8375;
