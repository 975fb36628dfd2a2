// verticalblur: box-filters a buffer down its columns into another (or the same) buffer.
// Owns only its parameter record; each call allocates its running sums and frees them, and a
// blur in place reads from a copy of the source kept between calls (it draws nothing, setting
// effect_allocationfailed, when that storage cannot be had).
// All columns advance together, one row at a time, with one running sum per byte of a row.

#include "effects/blur.h"
#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>
#include <cstring>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// sums = weight * row + bias, byte by byte.
PIXEL_BODY void verticalblur_start(float *sums, const uint8_t *row, size_t n, float weight)
{
    for (size_t j = 0; j < n; j++)
        sums[j] = weight * static_cast<float>(row[j]) + blur_bias;
}

PIXEL_BODY void verticalblur_add(float *sums, const uint8_t *row, size_t n)
{
    for (size_t j = 0; j < n; j++)
        sums[j] += static_cast<float>(row[j]);
}

#if PIXEL_WIDE_LEVELS
// Bytes in and out of the 16-bit lanes of a vector of the level's width. GCC's own conversions
// take two to four instructions where one does. Every lane packed is at most 255, which the
// packing's saturation keeps.
template <int bytes>
struct verticalblur_lanes {
    typedef typename pixel_vector<bytes>::halves halves;
    typedef typename pixel_vector<bytes>::octets octets;
    typedef uint8_t half_octets __attribute__((vector_size(bytes / 2)));

    // The bytes bytes from p, the first half in low's lanes and the second in high's.
    static inline __attribute__((always_inline)) void widen(const uint8_t *p, halves &low, halves &high)
    {
        if constexpr (bytes == pixel_avx512_bytes) {
            pixel_chars32 first, second;
            memcpy(&first, p, sizeof(first));
            memcpy(&second, p + sizeof(first), sizeof(second));
            low = (halves)__builtin_ia32_pmovzxbw512_mask(first, pixel_shorts64{}, ~0u);
            high = (halves)__builtin_ia32_pmovzxbw512_mask(second, pixel_shorts64{}, ~0u);
        } else if constexpr (bytes == pixel_avx2_bytes) {
            pixel_chars16 first, second;
            memcpy(&first, p, sizeof(first));
            memcpy(&second, p + sizeof(first), sizeof(second));
            low = (halves)__builtin_ia32_pmovzxbw256(first);
            high = (halves)__builtin_ia32_pmovzxbw256(second);
        } else {
            octets c;
            memcpy(&c, p, sizeof(c));
            low = (halves)__builtin_shufflevector(c, octets{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
            high = (halves)__builtin_shufflevector(c, octets{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30,
                                                   15, 31);
        }
    }

    // low's lanes, then high's, as bytes at p.
    static inline __attribute__((always_inline)) void narrow(uint8_t *p, const halves &low, const halves &high)
    {
        if constexpr (bytes == pixel_avx512_bytes) {
            const half_octets first = __builtin_convertvector(low, half_octets);
            const half_octets second = __builtin_convertvector(high, half_octets);
            memcpy(p, &first, sizeof(first));
            memcpy(p + sizeof(first), &second, sizeof(second));
        } else if constexpr (bytes == pixel_avx2_bytes) {
            typedef int64_t quads __attribute__((vector_size(32)));
            const quads q = (quads)pixel_vector<bytes>::pack(low, high);
            const quads ordered = __builtin_shufflevector(q, q, 0, 2, 1, 3); // packing works per 128 bits
            memcpy(p, &ordered, sizeof(ordered));
        } else {
            const octets c = pixel_vector<bytes>::pack(low, high);
            memcpy(p, &c, sizeof(c));
        }
    }
};
#endif

#if defined(__wasm_simd128__)
// The page's step, sixteen bytes at a time: the sums moved by the bytes of add in and of sub
// out, and the quotients of each eight sums by quotient. Returns the bytes done.
template <typename divider>
static inline __attribute__((always_inline)) size_t verticalblur_page_step(uint16_t *sums, const uint8_t *add,
                                                                          const uint8_t *sub, uint8_t *out, size_t n,
                                                                          const divider &quotient)
{
    size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        const v128_t a = wasm_v128_load(add + j), b = wasm_v128_load(sub + j);
        v128_t q[2];
        for (int half = 0; half < 2; half++) {
            const v128_t wa = half ? wasm_u16x8_extend_high_u8x16(a) : wasm_u16x8_extend_low_u8x16(a);
            const v128_t wb = half ? wasm_u16x8_extend_high_u8x16(b) : wasm_u16x8_extend_low_u8x16(b);
            const v128_t s = wasm_i16x8_sub(wasm_i16x8_add(wasm_v128_load(sums + j + 8 * half), wa), wb);
            wasm_v128_store(sums + j + 8 * half, s);
            q[half] = quotient(s);
        }
        wasm_v128_store(out + j, wasm_u8x16_narrow_i16x8(q[0], q[1]));
    }
    return j;
}
#endif

// Moves the window one row down (adds one row, drops another) and writes the averages, for
// sizes up to blur_max_packed_size, whose sums (at most 65280, plus the divisor's bias) fit 16
// bits and divide in 16-bit lanes, twice as many to a vector as 32-bit products would allow.
template <int bytes>
struct verticalblur_step_packed {
    static inline __attribute__((always_inline)) void run(uint16_t *sums, const uint8_t *add, const uint8_t *sub,
                                                          uint8_t *out, size_t n, blur_divisor divisor)
    {
        size_t j = 0;
#if PIXEL_WIDE_LEVELS
        // Written out in vectors, as many bytes a step as the level's width: left to itself,
        // GCC folds the two shifts of the quotient into one, widens the product to 32 bits for
        // it, and takes several instructions for each widening of bytes to 16 bits.
        typedef verticalblur_lanes<bytes> L;
        typedef typename L::halves halves;
        constexpr size_t lanes = bytes / 2; // of halves
        // Broadcast as words: from the divisor passed in a register, GCC builds halves{} + magic
        // lane by lane.
        const halves magic = (halves)(typename pixel_vector<bytes>::words{} + divisor.magic * 0x10001u);
        // The lanes sums from at on, moved by the bytes a in and b out, and their quotients.
        auto part = [&](size_t at, const halves &a, const halves &b) __attribute__((always_inline)) {
            halves s;
            memcpy(&s, sums + at, sizeof(s));
            s += a - b;
            memcpy(sums + at, &s, sizeof(s));
            return pixel_vector<bytes>::mulhi(s, magic) >> divisor.shift;
        };
        for (; j + bytes <= n; j += bytes) {
            halves a_low, a_high, b_low, b_high;
            L::widen(add + j, a_low, a_high);
            L::widen(sub + j, b_low, b_high);
            const halves low = part(j, a_low, b_low);
            L::narrow(out + j, low, part(j + lanes, a_high, b_high));
        }
#elif defined(__wasm_simd128__)
        // The page's compiler widens the loop below to 32-bit products, eight bytes a step, and
        // shifts each lane on its own by the divisor's shift; here sixteen bytes a step, the
        // 32-bit products by blur_magic24, whose shift is fixed.
        const v128_t m = wasm_i32x4_splat(static_cast<int32_t>(blur_magic24(divisor)));
        j = verticalblur_page_step(sums, add, sub, out, n, [&](v128_t s) __attribute__((always_inline)) {
            const v128_t low = wasm_i32x4_mul(wasm_u32x4_extend_low_u16x8(s), m);
            const v128_t high = wasm_i32x4_mul(wasm_u32x4_extend_high_u16x8(s), m);
            return wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(low, blur_magic24_shift),
                                           wasm_u32x4_shr(high, blur_magic24_shift));
        });
#endif
        for (; j < n; j++) {
            const uint16_t s = static_cast<uint16_t>(sums[j] + add[j] - sub[j]);
            sums[j] = s;
            out[j] = static_cast<uint8_t>(blur_divide16(s, divisor));
        }
    }
};

#if defined(__wasm_simd128__)
// The page's step for a size with a Q15 divisor (blur.h) of this shift: sums with no bias, each
// quotient one rounding multiply and a shift. Kept out of line, as the other steps are reached
// through their tables: inlined into verticalblur_run, it ran half as slow again under Node.js.
template <int shift>
static __attribute__((noinline)) void verticalblur_step_q15(uint16_t *sums, const uint8_t *add, const uint8_t *sub,
                                                            uint8_t *out, size_t n, const blur_divisor15 &divisor)
{
    size_t j = verticalblur_page_step(sums, add, sub, out, n, [&](v128_t s) __attribute__((always_inline)) {
        return blur_divide15_lanes<shift>(s, divisor);
    });
    for (; j < n; j++) {
        const uint16_t s = static_cast<uint16_t>(sums[j] + add[j] - sub[j]);
        sums[j] = s;
        out[j] = static_cast<uint8_t>(blur_divide15(s, divisor));
    }
}
#endif

// sums = weight * row + bias, and the following rows added, in 16 bits.
PIXEL_BODY void verticalblur_start_packed(uint16_t *sums, const uint8_t *row, size_t n, uint16_t weight,
                                          uint16_t bias)
{
    for (size_t j = 0; j < n; j++)
        sums[j] = static_cast<uint16_t>(row[j] * weight + bias);
}

PIXEL_BODY void verticalblur_add_packed(uint16_t *sums, const uint8_t *row, size_t n)
{
    for (size_t j = 0; j < n; j++)
        sums[j] = static_cast<uint16_t>(sums[j] + row[j]);
}

// The step for sizes above blur_max_packed_size, whose sums outgrow 16 bits: quotients and
// remainders (blur.h), the quotients being the previous row of averages.
template <int bytes, bool ssse3>
struct verticalblur_step_divided {
    static inline __attribute__((always_inline)) void run(const uint8_t *quotients, uint16_t *remainders,
                                                          const uint8_t *add, const uint8_t *sub, uint8_t *out,
                                                          size_t n, uint16_t size)
    {
        size_t j = 0;
#if PIXEL_WIDE_LEVELS
        // At SSE4 and AVX2, written out in vectors with psignw (blur_divided_step_lanes).
        // Plain x86-64 and AVX-512 lack it, and there the loop below, as GCC vectorizes it,
        // measured as fast or faster than the same by masks.
        if constexpr (ssse3 && bytes != pixel_avx512_bytes) {
            typedef verticalblur_lanes<bytes> L;
            typedef typename L::halves halves;
            typedef int16_t shorts __attribute__((vector_size(bytes)));
            constexpr size_t lanes = bytes / 2; // of halves
            // The lanes' remainders from at on, moved by the bytes a in and b out, and their
            // quotients from q.
            auto part = [&](size_t at, const halves &q, const halves &a, const halves &b)
                            __attribute__((always_inline)) {
                halves r;
                memcpy(&r, remainders + at, sizeof(r));
                const shorts moved = blur_divided_step_lanes<shorts, blur_sign_by_psign<bytes>, false>(r, a - b, size);
                memcpy(remainders + at, &r, sizeof(r));
                return q + (halves)moved;
            };
            for (; j + bytes <= n; j += bytes) {
                halves q_low, q_high, a_low, a_high, b_low, b_high;
                L::widen(quotients + j, q_low, q_high);
                L::widen(add + j, a_low, a_high);
                L::widen(sub + j, b_low, b_high);
                const halves low = part(j, q_low, a_low, b_low);
                L::narrow(out + j, low, part(j + lanes, q_high, a_high, b_high));
            }
        }
#endif
        for (; j < n; j++) {
            const uint16_t delta = static_cast<uint16_t>(add[j] - sub[j]);
            out[j] = static_cast<uint8_t>(quotients[j] + blur_divided_step<int16_t>(remainders[j], delta, size));
        }
    }
};

// Window sums for sizes above blur_max_packed_size: weight times a row, then 16-bit partial sums
// of up to blur_packed_terms rows each added in.
PIXEL_BODY void verticalblur_start_totals(int32_t *totals, const uint8_t *row, size_t n, int32_t weight)
{
    for (size_t j = 0; j < n; j++)
        totals[j] = weight * row[j];
}

PIXEL_BODY void verticalblur_add_partial(int32_t *totals, const uint16_t *partial, size_t n)
{
    for (size_t j = 0; j < n; j++)
        totals[j] += partial[j];
}

// Splits the window sums into quotients and remainders (plus blur_remainder_bias). The float
// reciprocal's quotient is exact up to blur_max_reciprocal_size.
PIXEL_BODY void verticalblur_divide(const int32_t *totals, uint8_t *quotients, uint16_t *remainders, size_t n,
                                    float recip, int32_t size)
{
    for (size_t j = 0; j < n; j++) {
        const int32_t q = blur_quotient(static_cast<float>(totals[j]) + blur_bias, recip);
        quotients[j] = static_cast<uint8_t>(q);
        remainders[j] = static_cast<uint16_t>((totals[j] - q * size) ^ blur_remainder_bias);
    }
}

// The float step for sizes too large for the float reciprocal.
static void verticalblur_step_exact(float *sums, const uint8_t *add, const uint8_t *sub, uint8_t *out,
                                    size_t n, int32_t size)
{
    for (size_t j = 0; j < n; j++) {
        sums[j] += static_cast<float>(static_cast<int32_t>(add[j]) - static_cast<int32_t>(sub[j]));
        out[j] = static_cast<uint8_t>(blur_quotient_exact(sums[j], size));
    }
}

// A step asks the caches for the source row this far below the one it adds. The processor's
// own prefetchers follow that single run of rows poorly: a picture no frame had read for a
// while took the blur two to three times as long as one in the caches. Asked ahead, it takes
// from a fiftieth to two fifths longer (the most at AVX-512, the fastest level); from the
// caches, asking costs nothing measurable.
constexpr int32_t verticalblur_ahead_rows = 4;

// The copy of the source that a blur in place reads from, kept between calls and grown to the
// largest frame asked for. A frame-sized block allocated at every call costs more than the blur
// where the C library returns such blocks to the system at once (Windows maps and faults in a
// fresh one each time). Effects run on the thread that draws the frames, one at a time.
static uint8_t *verticalblur_copy;
static size_t verticalblur_copy_size;

static uint8_t *verticalblur_copy_for(size_t frame)
{
    if (frame > verticalblur_copy_size) {
        pixel_lines_free(verticalblur_copy);
        verticalblur_copy = static_cast<uint8_t *>(pixel_lines_alloc(frame));
        verticalblur_copy_size = verticalblur_copy ? frame : 0;
    }
    return verticalblur_copy;
}

void verticalblur_new(effect *e)
{
    e->run = verticalblur_run;
    e->create = verticalblur_new;
    e->destroy = verticalblur_free;
    e->data = calloc(1, sizeof(blur_data));
}

// out(y) = sum of the rows y - before .. y + after, each clamped to the buffer, / size.
// Row y's window is row y - 1's plus row y + after minus row y - before - 1.
void verticalblur_run(void *data, int32_t)
{
    const blur_data *d = static_cast<const blur_data *>(data);
    const int32_t w = d->dst->width, h = d->dst->height;
    const size_t frame = static_cast<size_t>(w) * h * sizeof(uint32_t);
    if (d->size <= blur_copy_size) {
        memmove(d->dst->pixels, d->src->pixels, frame);
        return;
    }
    if (w <= 0 || h <= 0)
        return;
    const int32_t size = d->size;
    const int32_t after = size / 2, before = (size - 1) / 2;
    const size_t n = static_cast<size_t>(w) * sizeof(uint32_t); // bytes per row, one sum each
    // Float sums, or 16-bit sums in the same block for sizes up to blur_max_packed_size. The
    // larger sizes up to blur_max_reciprocal_size use the block for 32-bit sums and follow it
    // with 16-bit partial sums (later the first row's quotients) and 16-bit remainders.
    const bool divided = size > blur_max_packed_size && size <= blur_max_reciprocal_size;
    float *sums = static_cast<float *>(pixel_lines_alloc(n * (sizeof(float) + (divided ? 2 * sizeof(uint16_t) : 0))));
    // Blurring in place would overwrite rows that are still to be dropped from the window.
    const bool in_place = d->src->pixels == d->dst->pixels;
    uint8_t *copy = sums && in_place ? verticalblur_copy_for(frame) : nullptr;
    if (!sums || (in_place && !copy)) {
        pixel_lines_free(sums);
        effect_allocationfailed = true;
        return;
    }
    const uint8_t *src = reinterpret_cast<const uint8_t *>(d->src->pixels);
    if (in_place) {
        memcpy(copy, src, frame);
        src = copy;
    }
    uint8_t *dst = reinterpret_cast<uint8_t *>(d->dst->pixels);
    auto row = [&](int32_t y) { return src + static_cast<size_t>(y < 0 ? 0 : y < h ? y : h - 1) * n; };
    // Called as row y is added: asks for the row verticalblur_ahead_rows below it. Always
    // inlined: GCC finds a function that only asks the caches free of effects, and drops the
    // calls of such a function before it would inline them.
    auto ask = [&](int32_t y) __attribute__((always_inline)) {
        pixel_ask_ahead(row(y + verticalblur_ahead_rows), n);
    };
    for (int32_t y = 0; y <= verticalblur_ahead_rows; y++)
        pixel_ask_ahead(row(y), n);

    if (size <= blur_max_packed_size) {
        uint16_t *packed = reinterpret_cast<uint16_t *>(sums);
        const blur_divisor &divisor = blur_divisors.of[size];
#if defined(__wasm_simd128__)
        const bool q15 = blur_has_divisor15(size);
#else
        constexpr bool q15 = false;
#endif
        pixel_call<verticalblur_start_packed>(packed, row(0), n, static_cast<uint16_t>(before + 1),
                                              q15 ? uint16_t{0} : divisor.bias);
        for (int32_t y = 1; y <= after; y++) {
            ask(y);
            pixel_call<verticalblur_add_packed>(packed, row(y), n);
        }
        for (int32_t y = 0; y < h; y++) {
            // Row 0's window is already summed: adding and dropping row 0 leaves it as it is.
            const uint8_t *add = y == 0 ? row(0) : row(y + after);
            const uint8_t *sub = y == 0 ? row(0) : row(y - before - 1);
            uint8_t *out = dst + static_cast<size_t>(y) * n;
            ask(y + after);
#if defined(__wasm_simd128__)
            if (q15) {
                const blur_divisor15 &d = blur_divisors15.of[size];
                blur_with_shift15(d, [&](auto shift) { verticalblur_step_q15<shift>(packed, add, sub, out, n, d); });
                continue;
            }
#endif
            pixel_vector_call<verticalblur_step_packed>(packed, add, sub, out, n, divisor);
        }
    } else if (divided) {
        int32_t *totals = reinterpret_cast<int32_t *>(sums);
        uint16_t *const partial = reinterpret_cast<uint16_t *>(totals + n);
        uint16_t *const remainders = partial + n;
        pixel_call<verticalblur_start_totals>(totals, row(0), n, before + 1);
        for (int32_t y = 1; y <= after; y += blur_packed_terms) {
            const int32_t last = after - y < blur_packed_terms ? after : y + blur_packed_terms - 1;
            pixel_call<verticalblur_start_packed>(partial, row(y), n, static_cast<uint16_t>(1),
                                                  static_cast<uint16_t>(0));
            ask(y);
            for (int32_t k = y + 1; k <= last; k++) {
                ask(k);
                pixel_call<verticalblur_add_packed>(partial, row(k), n);
            }
            pixel_call<verticalblur_add_partial>(totals, partial, n);
        }
        // Row 0's quotients go where the partial sums were; each later row's are the row above.
        uint8_t *const first = reinterpret_cast<uint8_t *>(partial);
        pixel_call<verticalblur_divide>(totals, first, remainders, n, 1.0f / static_cast<float>(size), size);
        for (int32_t y = 0; y < h; y++) {
            uint8_t *out = dst + static_cast<size_t>(y) * n;
            const uint8_t *add = y == 0 ? row(0) : row(y + after);
            const uint8_t *sub = y == 0 ? row(0) : row(y - before - 1);
            ask(y + after);
            pixel_ssse3_call<verticalblur_step_divided>(y == 0 ? first : out - n, remainders, add, sub, out, n,
                                                        static_cast<uint16_t>(size));
        }
    } else {
        pixel_call<verticalblur_start>(sums, row(0), n, static_cast<float>(before + 1));
        for (int32_t y = 1; y <= after; y++) {
            ask(y);
            pixel_call<verticalblur_add>(sums, row(y), n);
        }
        for (int32_t y = 0; y < h; y++) {
            const uint8_t *add = y == 0 ? row(0) : row(y + after);
            const uint8_t *sub = y == 0 ? row(0) : row(y - before - 1);
            ask(y + after);
            verticalblur_step_exact(sums, add, sub, dst + static_cast<size_t>(y) * n, n, size);
        }
    }
    pixel_lines_free(sums);
}

void verticalblur_free(effect *e)
{
    free(e->data);
}
