// blur: the running-sum arithmetic shared by verticalblur and horizontalblur.
// Sums are kept in float with a bias of one half, so a window sum n (an integer below 2^23)
// is held exactly as n + 0.5, and the quotient n / size comes from one multiply.
#pragma once

#include <cstdint>
#include <type_traits>

#include "effects/pixel.h" // its vectors, and GCC's note on passing them, for blur_divided_step
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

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
// divide them with one multiply-high and a shift (blur_divisor).
constexpr int32_t blur_max_packed_size = 256;
// Bytes that a 16-bit partial sum holds: 257 * 255 = 65535.
constexpr int32_t blur_packed_terms = 257;

// n / size = ((n + bias) * magic) >> (16 + shift) for every window sum n <= 255 * size, with
// magic below 2^16: a reciprocal of size rounded up (bias 0) or down (bias 1). The sums carry
// the bias from their start, so a quotient costs a multiply-high and a shift.
struct blur_divisor {
    uint16_t magic;
    uint16_t shift;
    uint16_t bias;
};

// Within the window sums n = q * size + r of one remainder r, ((n + bias) * magic) / 2^(16 +
// shift) - q is linear in q, so it lies in [0, 1), and the floor is q, for every such n when it
// does for the least and the greatest.
constexpr bool blur_divisor_exact(const blur_divisor &d, int32_t size)
{
    const int64_t most = 255 * static_cast<int64_t>(size), one = int64_t{1} << (16 + d.shift);
    for (int64_t r = 0; r < size; r++)
        for (const int64_t n : {r, most - (most - r) % size}) {
            const int64_t scaled = (n + d.bias) * d.magic, q = n / size;
            if (scaled < q * one || scaled >= (q + 1) * one)
                return false;
        }
    return true;
}

// The first exact divisor, trying the largest shifts first, then rounding up before down.
constexpr blur_divisor blur_divisor_find(int32_t size)
{
    for (int shift = 8; shift >= 0; shift--)
        for (uint16_t bias = 0; bias <= 1; bias++) {
            const int64_t one = int64_t{1} << (16 + shift);
            const int64_t magic = bias ? one / size : (one + size - 1) / size;
            const blur_divisor d = {static_cast<uint16_t>(magic), static_cast<uint16_t>(shift), bias};
            if (magic < (1 << 16) && blur_divisor_exact(d, size))
                return d;
        }
    return {};
}

// A divisor for each size from 3 to last, found by find while compiling (of[size]).
template <typename divisor, int32_t last>
struct blur_divisor_table {
    divisor of[last + 1];
};

template <typename divisor, int32_t last>
constexpr blur_divisor_table<divisor, last> blur_divisor_table_make(divisor (*find)(int32_t))
{
    blur_divisor_table<divisor, last> t = {};
    for (int32_t size = blur_copy_size + 1; size <= last; size++)
        t.of[size] = find(size);
    return t;
}

// The divisors of sizes 3 .. blur_max_packed_size.
constexpr auto blur_divisors = blur_divisor_table_make<blur_divisor, blur_max_packed_size>(blur_divisor_find);

// A size without an exact divisor keeps a magic of 0.
constexpr bool blur_divisors_complete()
{
    for (int32_t size = blur_copy_size + 1; size <= blur_max_packed_size; size++)
        if (blur_divisors.of[size].magic == 0)
            return false;
    return true;
}
static_assert(blur_divisors_complete(), "every packed size has an exact divisor");

// n / size for a window sum carrying its divisor's bias.
static inline uint16_t blur_divide16(uint16_t biased, const blur_divisor &d)
{
    const uint16_t high = static_cast<uint16_t>((static_cast<uint32_t>(biased) * d.magic) >> 16);
    return static_cast<uint16_t>(high >> d.shift);
}

// The same quotient from a 32-bit product and a fixed shift, ((n + bias) * blur_magic24(d)) >>
// 24, for vectors without a 16-bit multiply-high whose compilers shift lanes one at a time by a
// count held in a variable (the page's). The product stays below 2^32: n * magic is below
// 256 * 2^(16 + shift), and the shift is at most 8.
constexpr int blur_magic24_shift = 24;

static inline uint32_t blur_magic24(const blur_divisor &d)
{
    return static_cast<uint32_t>(d.magic) << (blur_magic24_shift - 16 - d.shift);
}

// The page's quotient. WebAssembly's rounding Q15 multiply takes signed 16-bit lanes x and m to
// (x * m + 2^14) >> 15 in one instruction, so a window sum n below 2^15 (sizes up to
// blur_max_q15_size) divides as ((n * magic + 2^14) >> 15) >> shift, with no bias, wherever
// such a magic below 2^15 exists. Sizes without one keep the 32-bit product (magic 0 here).
constexpr int32_t blur_max_q15_size = 128; // 255 * 128 < 2^15
constexpr int64_t blur_q15_round = 1 << 14;
constexpr int64_t blur_q15_most = (1 << 15) - 1; // of a signed 16-bit lane
// Shifts tried: a magic below 2^15 for sizes up to 128 allows at most 6.
constexpr int blur_max_q15_shift = 6;

struct blur_divisor15 {
    uint16_t magic;
    uint16_t shift;
};

// The least magic that divides every window sum exactly, trying the largest shifts first. As
// in blur_divisor_exact, within the sums of one remainder (n * magic + 2^14) / 2^(15 + shift)
// - q is linear in q, so the least and the greatest such sum bound magic from below and above.
constexpr blur_divisor15 blur_divisor15_find(int32_t size)
{
    const int64_t most = 255 * static_cast<int64_t>(size);
    for (int shift = blur_max_q15_shift; shift >= 1; shift--) {
        const int64_t one = int64_t{1} << (15 + shift);
        int64_t least = 1, greatest = blur_q15_most;
        for (int64_t r = 0; r < size; r++)
            for (const int64_t n : {r, most - (most - r) % size}) {
                if (n == 0)
                    continue; // 2^14 / 2^(15 + shift) floors to 0 for any magic
                const int64_t q = n / size, below = q * one - blur_q15_round;
                const int64_t lower = below <= 0 ? 0 : (below + n - 1) / n;
                const int64_t upper = ((q + 1) * one - blur_q15_round - 1) / n;
                least = lower > least ? lower : least;
                greatest = upper < greatest ? upper : greatest;
            }
        if (least <= greatest)
            return {static_cast<uint16_t>(least), static_cast<uint16_t>(shift)};
    }
    return {};
}

// The Q15 divisors of sizes 3 .. blur_max_q15_size.
constexpr auto blur_divisors15 = blur_divisor_table_make<blur_divisor15, blur_max_q15_size>(blur_divisor15_find);

// Whether the page divides sums of this size by the rounding multiply.
constexpr bool blur_has_divisor15(int32_t size)
{
    return size <= blur_max_q15_size && blur_divisors15.of[size].magic != 0;
}

// n / size for a window sum below 2^15 with no bias, as the rounding multiply computes it.
static inline uint16_t blur_divide15(uint16_t n, const blur_divisor15 &d)
{
    const int64_t rounded = (static_cast<int64_t>(n) * d.magic + blur_q15_round) >> 15;
    return static_cast<uint16_t>(rounded >> d.shift);
}

// Calls f with d's shift as a constant (a std::integral_constant). The page's compiler shifts
// each lane on its own by a count held in a register; by a constant, a vector shifts in one
// instruction.
template <int shift = blur_max_q15_shift, typename F>
static inline __attribute__((always_inline)) void blur_with_shift15(const blur_divisor15 &d, const F &f)
{
    if constexpr (shift > 1) {
        if (d.shift != shift) {
            blur_with_shift15<shift - 1>(d, f);
            return;
        }
    }
    f(std::integral_constant<int, shift>{});
}

#if defined(__wasm_simd128__)
// Eight sums below 2^15 divided as blur_divide15 does, for a divisor of this shift.
template <int shift>
static inline __attribute__((always_inline)) v128_t blur_divide15_lanes(v128_t sums, const blur_divisor15 &d)
{
    return wasm_u16x8_shr(wasm_i16x8_q15mulr_sat(sums, wasm_i16x8_splat(static_cast<int16_t>(d.magic))), shift);
}
#endif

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

// How blur_divided_step_lanes takes signs where the target has no instruction for them:
// sign(a, b) is a negated where b is negative and a elsewhere, clamp(m) is m's sign.
struct blur_sign_by_mask {
    template <typename S, typename U>
    static inline __attribute__((always_inline)) U sign(U a, U b)
    {
        const U negative = (U)((S)b >> 15);
        return static_cast<U>((a ^ negative) - negative);
    }
    template <typename S>
    static inline __attribute__((always_inline)) S clamp(S m)
    {
        m = m < -1 ? -1 : m;
        return m > 1 ? 1 : m;
    }
    template <typename B>
    static inline __attribute__((always_inline)) B clamp_bytes(B m)
    {
        return clamp(m);
    }
};

#if PIXEL_WIDE_LEVELS
// The same by psignw, at the widths x86 has it for (16 and 32 bytes), in functions whose target
// has SSSE3.
template <int bytes>
struct blur_sign_by_psign {
    typedef typename pixel_vector<bytes>::halves halves;
    template <typename S, typename U>
    static inline __attribute__((always_inline)) U sign(U a, U b)
    {
        return (U)pixel_vector<bytes>::sign((halves)a, (halves)b);
    }
    template <typename S>
    static inline __attribute__((always_inline)) S clamp(S m)
    {
        return (S)pixel_vector<bytes>::sign(halves{} + 1, (halves)m);
    }
    // The same for a vector of signed bytes.
    template <typename B>
    static inline __attribute__((always_inline)) B clamp_bytes(B m)
    {
        typedef typename pixel_vector<bytes>::octets octets;
        return (B)pixel_vector<bytes>::sign_bytes(octets{} + 1, (octets)m);
    }
};
#endif

// The same step for vectors that the caller writes out itself (in a loop that the compiler
// vectorizes, blur_divided_step measured faster than this). A delta of 0 or more can only take
// the remainder to size or above, one below 0 only below 0, so the new remainder is the least,
// as unsigned, of t = rem + delta and rem + (delta - sign(size, delta)). With the offset worked
// out from delta alone, one remainder follows another in an add and a minimum, two cycles,
// which the horizontal blur's single run of windows waits on; where many remainders step side
// by side (the vertical blur), fewer instructions pay instead (chained is false): t plus
// sign(-size, delta), one instruction less. signer gives sign as blur_sign_by_mask does (where
// b is 0, sign may give 0 or a). Returns how far the remainder moved back: 0, size or -size.
template <typename S, typename signer, bool chained = true, typename U>
static inline __attribute__((always_inline)) S blur_divided_remainder(U &rem, U delta, uint16_t size)
{
    const U t = rem + delta;
    S other;
    if constexpr (chained) {
        U other_delta = delta - signer::template sign<S>(U{} + size, delta);
#if PIXEL_WIDE_LEVELS
        // Left free, GCC adds the parts of the offset to t one after another.
        asm("" : "+x"(other_delta));
#endif
        other = (S)(rem + other_delta);
    } else {
        other = (S)(t + signer::template sign<S>(U{} + static_cast<uint16_t>(-size), delta));
    }
    const S kept = (S)t;
    rem = (U)(kept < other ? kept : other);
    return (S)(t - rem);
}

// The step of blur_divided_remainder with how the quotient moves, -1, 0 or 1.
template <typename S, typename signer, bool chained = true, typename U>
static inline __attribute__((always_inline)) S blur_divided_step_lanes(U &rem, U delta, uint16_t size)
{
    return signer::clamp(blur_divided_remainder<S, signer, chained>(rem, delta, size));
}

// The same quotient by integer division, for any size.
static inline int32_t blur_quotient_exact(float s, int32_t size)
{
    return static_cast<int32_t>(s - blur_bias) / size;
}
