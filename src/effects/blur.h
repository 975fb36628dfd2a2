// blur: the running-sum arithmetic shared by verticalblur and horizontalblur.
// Sums are kept in float with a bias of one half, so a window sum n (an integer below 2^23)
// is held exactly as n + 0.5, and the quotient n / size comes from one multiply.
#pragma once

#include <cstdint>

#include "effects/pixel.h" // its vectors, and GCC's note on passing them, for blur_divided_step

// Largest size that is still a plain copy rather than an average.
constexpr int32_t blur_copy_size = 2;
// Sizes up to this divide by multiplying with a float reciprocal. (n + 0.5) / size lies at
// least 0.5 / size away from every integer, and the two float roundings move it by at most
// 256 * 2^-23 = 2^-15, so truncation is exact while 0.5 / size > 2^-15, i.e. size < 16384.
// Larger sizes divide the integer sum directly.
constexpr int32_t blur_max_reciprocal_size = 8192;
constexpr float blur_bias = 0.5f;

// n / size for a biased sum s = n + 0.5, with recip = 1.0f / size.
static inline int32_t blur_quotient(float s, float recip)
{
    return static_cast<int32_t>(s * recip);
}

// Sizes up to this keep their window sums below 2^16 (256 * 255 = 65280), two to a word, and
// divide with an integer reciprocal: n / size = (n * blur_magic(size)) >> 24 for every
// n <= 255 * size, since the rounding excess of the reciprocal, less than size, times n stays
// below 2^24, and n * blur_magic(size) below 2^32.
constexpr int32_t blur_max_packed_size = 256;
// Bytes that a 16-bit partial sum holds: 257 * 255 = 65535.
constexpr int32_t blur_packed_terms = 257;
constexpr int blur_magic_shift = 24;

static inline uint32_t blur_magic(int32_t size)
{
    return ((1u << blur_magic_shift) + static_cast<uint32_t>(size) - 1) / static_cast<uint32_t>(size);
}

// The same quotient in 16-bit lanes, for sizes 3 .. blur_max_packed_size and any n < 2^16:
// magic = floor(2^16 / size) falls short of 2^16 / size by less than 1, so (n * magic) >> 16
// falls short of n / size by less than n / 2^16 < 1. That q is n / size or one less, and the
// remainder n - q * size (below 2 * size <= 512) tells which.
static inline uint16_t blur_magic16(int32_t size)
{
    return static_cast<uint16_t>((1u << 16) / static_cast<uint32_t>(size));
}

static inline uint16_t blur_divide16(uint16_t n, uint16_t magic, uint16_t size)
{
    const uint16_t q = static_cast<uint16_t>((static_cast<uint32_t>(n) * magic) >> 16);
    const int16_t r = static_cast<int16_t>(n - q * size);
    return static_cast<uint16_t>(q + (r >= static_cast<int16_t>(size)));
}

// Sizes above blur_max_packed_size keep, for each window, its quotient and remainder by size
// instead of its sum. A step changes the sum by less than size, so the quotient moves by at
// most one; the new remainder r is the one of r, r - size and r + size that lies in
// 0 .. size - 1, the least of them taken as unsigned. Remainders are kept in 16 bits plus
// blur_remainder_bias, which turns that unsigned order into the signed one that every level's
// instructions compare in.
constexpr uint16_t blur_remainder_bias = 0x8000;

// One such step: rem (plus the bias) takes delta, the byte difference; returns how the quotient
// moves, -1, 0 or 1. U is uint16_t or a vector of them, S the signed type of the same shape;
// the arithmetic wraps in U, only the comparisons are signed.
template <typename S, typename U>
static inline __attribute__((always_inline)) S blur_divided_step(U &rem, U delta, uint16_t size)
{
    const U t = static_cast<U>(rem + delta);
    const S kept = (S)t, down = (S)(U)(t - size), up = (S)(U)(t + size);
    S least = kept < down ? kept : down;
    least = least < up ? least : up;
    rem = (U)least;
    // The remainder moved by size, 0 or -size; the quotient by one the other way.
    S moved = (S)(U)(t - rem);
    moved = moved < -1 ? -1 : moved;
    return moved > 1 ? 1 : moved;
}

// The same quotient by integer division, for any size.
static inline int32_t blur_quotient_exact(float s, int32_t size)
{
    return static_cast<int32_t>(s - blur_bias) / size;
}
