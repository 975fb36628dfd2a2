// pixel: word-wide channel arithmetic on 0xAARRGGBB pixels shared by the effect kinds.
// Each helper works on all colour channels of a word at once and is written for the vectoriser.
#pragma once

#include <cstdint>

constexpr uint32_t pixel_alpha_opaque = 0xFF000000; // alpha byte 255
constexpr uint32_t pixel_red_blue = 0x00FF00FF;     // the two channels one multiply can carry
constexpr uint32_t pixel_green = 0x0000FF00;

// Each colour channel times weight (0..257) >> 8. A channel product stays below 2^16, so red and
// blue share one multiply without reaching into each other.
static inline uint32_t pixel_scale(uint32_t p, uint32_t weight)
{
    return ((((p & pixel_red_blue) * weight) >> 8) & pixel_red_blue) |
           ((((p & pixel_green) * weight) >> 8) & pixel_green);
}

// Saturating add of the colour channels: min(255, (a & 0xFE) + (b & 0xFE) + 1), alpha 0xFF.
// Bits 8, 16 and 24 of the masked sum are the carries out of blue, green and red; the mask word
// turns each into 0xFF for a carried channel and 0x01 for any other.
static inline uint32_t pixel_add(uint32_t a, uint32_t b)
{
    const uint32_t sum = (a & 0xFEFEFE) + (b & 0xFEFEFE);
    const uint32_t m = ((((sum & 0x1010100) | 0x80808000) - 0x1010100) ^ 0xFFFFFFFF) >> 7;
    return sum | m | pixel_alpha_opaque;
}

// Hot loops are compiled for AVX-512, for AVX2 and for any x86-64, and the best one the
// machine supports is picked at load time; every version computes the same words. Code whose
// vector width should follow the machine picks between a wide version (PIXEL_WIDE_TARGET,
// used when pixel_has_wide_vectors()) and a narrow one (PIXEL_NARROW_CLONES).
// Defining PIXEL_VECTOR_CLONES (empty) beforehand builds one plain narrow version for the
// compiler's target instead, so that each version can be tested on any machine. Windows has
// no load-time picking (it needs ELF's ifunc), and GCC cannot keep 32- and 64-byte vectors
// aligned on its stack there, so the Windows build has the plain version only.
#if !defined(PIXEL_VECTOR_CLONES) && defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define PIXEL_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define PIXEL_NARROW_CLONES __attribute__((target_clones("avx2", "default")))
#define PIXEL_WIDE_TARGET __attribute__((target("arch=x86-64-v4")))
static inline bool pixel_has_wide_vectors()
{
    return __builtin_cpu_supports("x86-64-v4");
}
#else
#ifndef PIXEL_VECTOR_CLONES
#define PIXEL_VECTOR_CLONES
#endif
#define PIXEL_NARROW_CLONES
#define PIXEL_WIDE_TARGET
static inline bool pixel_has_wide_vectors()
{
    return false;
}
#endif
