// blur: the running-sum arithmetic shared by verticalblur and horizontalblur.
// Sums are kept in float with a bias of one half, so a window sum n (an integer below 2^23)
// is held exactly as n + 0.5, and the quotient n / size comes from one multiply.
#pragma once

#include <cstdint>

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
constexpr int blur_magic_shift = 24;

static inline uint32_t blur_magic(int32_t size)
{
    return ((1u << blur_magic_shift) + static_cast<uint32_t>(size) - 1) / static_cast<uint32_t>(size);
}

// The same quotient by integer division, for any size.
static inline int32_t blur_quotient_exact(float s, int32_t size)
{
    return static_cast<int32_t>(s - blur_bias) / size;
}
