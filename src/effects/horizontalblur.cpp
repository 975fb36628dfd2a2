// horizontalblur: box-filters a buffer along its rows into another (or the same) buffer.
// Owns only its parameter record; each call allocates its working storage and frees it (and
// draws nothing, setting effect_allocationfailed, when that storage cannot be had).
// Rows are filtered side by side, one vector lane each (four, eight or sixteen by level):
// their pixels are interleaved into one line, extended at both ends by copies of the end
// pixels, so that every window is a plain run of that line.

#include "effects/blur.h"
#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

constexpr int32_t blur_block = 8;          // largest side of the pixel blocks that are transposed

// Vector types with one lane per row. Pixel vectors are loaded and stored with no more than
// word alignment.
template <int32_t rows>
struct blur_lanes {
    typedef uint32_t pixels __attribute__((vector_size(rows * 4), aligned(4)));
    typedef int32_t ints __attribute__((vector_size(rows * 4)));
    typedef float floats __attribute__((vector_size(rows * 4)));
};

// The helpers are always inlined, so that they are compiled for the instruction set of the
// level's function that calls them rather than for the plain target.
#define BLUR_INLINE static inline __attribute__((always_inline))
// Loops over the rows or lanes of a block (at most eight) are unrolled with #pragma GCC unroll 8:
// left as loops, they keep the block in memory on the stack instead of in registers.

// Transposes a side x side block of pixels (side 4 or 8): out[j][r] = in[r][j]. Pairs of
// lanes, then quads, are interleaved, so each step is one shuffle per pair of vectors.
template <int32_t side>
BLUR_INLINE void horizontalblur_transpose(const typename blur_lanes<side>::pixels in[side],
                                          typename blur_lanes<side>::pixels out[side])
{
    typename blur_lanes<side>::pixels pairs[side];
    if constexpr (side == 4) {
        #pragma GCC unroll 8
        for (int i = 0; i < 4; i += 2) {
            pairs[i] = __builtin_shufflevector(in[i], in[i + 1], 0, 4, 1, 5);
            pairs[i + 1] = __builtin_shufflevector(in[i], in[i + 1], 2, 6, 3, 7);
        }
        #pragma GCC unroll 8
        for (int k = 0; k < 2; k++) {
            out[2 * k] = __builtin_shufflevector(pairs[k], pairs[k + 2], 0, 1, 4, 5);
            out[2 * k + 1] = __builtin_shufflevector(pairs[k], pairs[k + 2], 2, 3, 6, 7);
        }
    } else {
        static_assert(side == 8, "blocks of four or eight");
        typename blur_lanes<side>::pixels quads[8];
        #pragma GCC unroll 8
        for (int i = 0; i < 8; i += 2) {
            pairs[i] = __builtin_shufflevector(in[i], in[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            pairs[i + 1] = __builtin_shufflevector(in[i], in[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        #pragma GCC unroll 8
        for (int i = 0; i < 8; i += 4) {
            #pragma GCC unroll 8
            for (int k = 0; k < 2; k++) {
                quads[i + 2 * k] = __builtin_shufflevector(pairs[i + k], pairs[i + k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
                quads[i + 2 * k + 1] =
                    __builtin_shufflevector(pairs[i + k], pairs[i + k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            }
        }
        #pragma GCC unroll 8
        for (int k = 0; k < 4; k++) {
            out[k] = __builtin_shufflevector(quads[k], quads[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            out[k + 4] = __builtin_shufflevector(quads[k], quads[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
}

// The next group's source rows, asked of the caches a few lines at a time while the current
// group's filter computes, so that they arrive meanwhile. Read side by side, up to sixteen
// rows at a time, they are more streams than the processor's own prefetchers follow: from
// memory, asking ahead took about a sixth off a blur. Asked all at once, before the filter,
// they cost time even from the caches. The rows follow one another in the buffer, so the
// lines are one run of addresses (integers: the last ask may reach past the rows, which a
// prefetch may, but a pointer may not). A block's asks are a fixed number of prefetches, not
// pixel_ask_ahead's loop: trimming the last ask to the rows took 128-bit blurs 3 to 5% longer.
struct horizontalblur_ahead {
    uintptr_t at;  // the next line to ask for
    uintptr_t end; // just past the rows
};

template <int32_t lines>
BLUR_INLINE void horizontalblur_ask(horizontalblur_ahead &a)
{
    if (!pixel_asks_ahead || a.at >= a.end)
        return;
    #pragma GCC unroll 8
    for (int32_t k = 0; k < lines; k++)
        __builtin_prefetch(reinterpret_cast<const void *>(a.at + k * pixel_cache_line));
    a.at += lines * pixel_cache_line;
}

// Byte c of every pixel of v, as integers.
template <int32_t rows>
BLUR_INLINE void horizontalblur_byte(const typename blur_lanes<rows>::pixels &v, int c,
                                     typename blur_lanes<rows>::ints &out)
{
    out = __builtin_convertvector((v >> (8 * c)) & 0xFF, typename blur_lanes<rows>::ints);
}

// Which of x86's instructions a level's filters take: pmaddubsw (madd, described below),
// psignw and psignb (psign: blur_divided_step_lanes; SSSE3 has them, AVX-512 not at its width)
// and a clamp of signed bytes, by psignb or their minimum and maximum (byte_clamp: SSE4.1 on;
// plain x86-64 would build each from three instructions).
template <bool with_madd, bool with_psign, bool with_byte_clamp>
struct horizontalblur_isa {
    static constexpr bool madd = with_madd, psign = with_psign, byte_clamp = with_byte_clamp;
};

// The filters keep one 16-bit lane per byte of the group's pixels, in two vectors, the parts.
// On x86, in each 128 bits of a pixel vector the bytes of its first two rows widen into part 0
// and those of its last two into part 1, as the byte interleaving and packing instructions
// work within 128 bits. With pmaddubsw (madd, at AVX2 and AVX-512) the difference of two
// pixels' bytes takes one interleaving and one multiply-add per part; at SSE4 that measured no
// faster than widening both. Elsewhere (the page, ARM), part 0 holds bytes 0 and 2 of each
// pixel and part 1 bytes 1 and 3, which masks and shifts reach where the page's compiler would
// build each interleaving from shuffles.
template <int32_t rows, typename isa>
struct horizontalblur_channels {
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename pixel_vector<rows * 4>::halves halves;
    typedef typename pixel_vector<rows * 4>::octets octets;
    static constexpr int32_t lanes = rows * 2; // of a part

#if PIXEL_WIDE_LEVELS
    typedef pixel_vector<rows * 4> V;
    typedef typename V::words words;

    template <int part>
    static inline __attribute__((always_inline)) halves widen(const pixels &v)
    {
        return (halves)V::template interleave<part>((words)v, words{});
    }

    // The bytes of add less those of sub, one part, wrapped to 16 bits.
    template <int part>
    static inline __attribute__((always_inline)) halves difference(const pixels &add, const pixels &sub)
    {
        if constexpr (isa::madd) {
            // add's byte times 1 plus sub's times -1, lane by lane.
            const octets ones = (octets)(halves{} + 0xFF01);
            return V::madd(V::template interleave<part>((words)add, (words)sub), ones);
        }
        return widen<part>(add) - widen<part>(sub);
    }

    // The pixels whose bytes are the lanes of both parts, each at most 255.
    static inline __attribute__((always_inline)) pixels narrow(const halves &low, const halves &high)
    {
        return (pixels)V::pack(low, high);
    }

    // How blur_divided_step_lanes takes signs.
    typedef std::conditional_t<isa::psign, blur_sign_by_psign<rows * 4>, blur_sign_by_mask> signer;

    // Where byte c of row r of the group lies: its part and its lane there.
    static constexpr int part_of(int32_t r, int)
    {
        return r % 4 / 2;
    }
    static constexpr int32_t lane_of(int32_t r, int c)
    {
        return r / 4 * 8 + r % 2 * 4 + c;
    }
#else
    template <int part>
    static inline __attribute__((always_inline)) halves widen(const pixels &v)
    {
        return part ? (halves)v >> 8 : (halves)v & 0xFF;
    }

    template <int part>
    static inline __attribute__((always_inline)) halves difference(const pixels &add, const pixels &sub)
    {
        return widen<part>(add) - widen<part>(sub);
    }

    static inline __attribute__((always_inline)) pixels narrow(const halves &low, const halves &high)
    {
        return (pixels)(low | high << 8);
    }

    typedef blur_sign_by_mask signer;

    static constexpr int part_of(int32_t, int c)
    {
        return c % 2;
    }
    static constexpr int32_t lane_of(int32_t r, int c)
    {
        return r * 2 + c / 2;
    }
#endif
};

// The biased float sums of position 0's window, byte by byte: before + 1 copies of the first
// pixel, then positions 1 .. after of the interleaved line (see horizontalblur_divided).
template <int32_t rows>
BLUR_INLINE void horizontalblur_first_sums(const typename blur_lanes<rows>::pixels *line, int32_t size,
                                           typename blur_lanes<rows>::floats s[4])
{
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename blur_lanes<rows>::ints ints;
    typedef typename blur_lanes<rows>::floats floats;
    typedef typename pixel_vector<rows * 4>::halves halves;
    const int32_t before = (size - 1) / 2;
    const float copies = static_cast<float>(before + 1);
    for (int c = 0; c < 4; c++) {
        ints first;
        horizontalblur_byte<rows>(line[0], c, first);
        s[c] = __builtin_convertvector(first, floats) * copies + blur_bias;
    }
    // The rest is summed two bytes to a word, bytes 0 and 2 in one, 1 and 3 in the other, and
    // added to the float sums before a 16-bit half could overflow.
    for (int32_t k = before + 2; k <= size;) {
        const int32_t end = size - k < blur_packed_terms ? size + 1 : k + blur_packed_terms;
        halves even_halves = {}, odd_halves = {};
        for (; k < end; k++) {
            even_halves += (halves)line[k] & 0xFF;
            odd_halves += (halves)line[k] >> 8;
        }
        const pixels even = (pixels)even_halves, odd = (pixels)odd_halves;
        s[0] += __builtin_convertvector(__builtin_convertvector(even & 0xFFFF, ints), floats);
        s[1] += __builtin_convertvector(__builtin_convertvector(odd & 0xFFFF, ints), floats);
        s[2] += __builtin_convertvector(__builtin_convertvector(even >> 16, ints), floats);
        s[3] += __builtin_convertvector(__builtin_convertvector(odd >> 16, ints), floats);
    }
}

// The filters below keep the window of one position of an interleaved line: line[k] holds,
// for each row of the group, the pixel at position k - before - 1 clamped to the row, for
// k = 0 .. n + size - 1. Each starts at position 0's window and gives its average (average)
// and moves it one position on (move: the pixel that enters, the one that leaves).
//
// This one is for sizes above blur_max_packed_size, whose sums outgrow 16 bits: quotients and
// remainders (blur.h, blur_divided_step_lanes) in 16-bit lanes, arranged as
// horizontalblur_channels keeps them.
template <int32_t rows, typename isa>
struct horizontalblur_divided {
    typedef horizontalblur_channels<rows, isa> C;
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename C::halves halves;
    typedef int16_t shorts __attribute__((vector_size(rows * 4)));
    static constexpr bool in_registers = true; // averages held in registers (horizontalblur_walk)
#if PIXEL_WIDE_LEVELS
    // x86 keeps the quotients as bytes, laid out as the averages: both parts' moves reach them
    // in one saturating pack (a move of size saturates, keeping its sign), a clamp to -1 .. 1
    // and one add, and the average is the quotients themselves.
    typedef int8_t signed_octets __attribute__((vector_size(rows * 4)));
    pixels q;
#else
    halves q_low, q_high;
#endif
    halves r_low, r_high;
    uint16_t d;

    __attribute__((always_inline)) horizontalblur_divided(const pixels *line, int32_t size)
        : d(static_cast<uint16_t>(size))
    {
        typename blur_lanes<rows>::floats s[4];
        horizontalblur_first_sums<rows>(line, size, s);
        const float recip = 1.0f / static_cast<float>(size);
        uint16_t q[2][C::lanes], r[2][C::lanes];
        for (int32_t row = 0; row < rows; row++)
            for (int c = 0; c < 4; c++) {
                const int32_t quotient = blur_quotient(s[c][row], recip);
                const int32_t sum = static_cast<int32_t>(s[c][row] - blur_bias);
                q[C::part_of(row, c)][C::lane_of(row, c)] = static_cast<uint16_t>(quotient);
                const int32_t remainder = sum - quotient * size;
                r[C::part_of(row, c)][C::lane_of(row, c)] = static_cast<uint16_t>(remainder ^ blur_remainder_bias);
            }
        memcpy(&r_low, r[0], sizeof(r_low));
        memcpy(&r_high, r[1], sizeof(r_high));
#if PIXEL_WIDE_LEVELS
        halves low, high;
        memcpy(&low, q[0], sizeof(low));
        memcpy(&high, q[1], sizeof(high));
        this->q = C::narrow(low, high);
#else
        memcpy(&q_low, q[0], sizeof(q_low));
        memcpy(&q_high, q[1], sizeof(q_high));
#endif
    }

    inline __attribute__((always_inline)) pixels average() const
    {
#if PIXEL_WIDE_LEVELS
        return q;
#else
        return C::narrow(q_low, q_high);
#endif
    }

    inline __attribute__((always_inline)) void move(const pixels &add, const pixels &sub)
    {
        typedef typename C::signer signer;
#if PIXEL_WIDE_LEVELS
        const shorts low = blur_divided_remainder<shorts, signer>(r_low, C::template difference<0>(add, sub), d);
        const shorts high = blur_divided_remainder<shorts, signer>(r_high, C::template difference<1>(add, sub), d);
        signed_octets moved;
        if constexpr (isa::byte_clamp)
            moved = signer::clamp_bytes((signed_octets)C::V::pack_signed((halves)low, (halves)high));
        else
            moved = (signed_octets)C::V::pack_signed((halves)signer::clamp(low), (halves)signer::clamp(high));
        // Added as unsigned bytes: as signed ones, a quotient of 127 moving up would overflow.
        q = (pixels)((typename C::octets)q + (typename C::octets)moved);
#else
        q_low += (halves)blur_divided_step_lanes<shorts, signer>(r_low, C::template difference<0>(add, sub), d);
        q_high += (halves)blur_divided_step_lanes<shorts, signer>(r_high, C::template difference<1>(add, sub), d);
#endif
    }
};

// The same filter with biased float sums, dividing exactly, for sizes too large for the float
// reciprocal.
template <int32_t rows>
struct horizontalblur_exact {
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename blur_lanes<rows>::ints ints;
    typedef typename blur_lanes<rows>::floats floats;
    // Its averages are put together lane by lane in memory: the walk leaves them in the line.
    static constexpr bool in_registers = false;
    floats s[4];
    int32_t size;

    __attribute__((always_inline)) horizontalblur_exact(const pixels *line, int32_t window) : size(window)
    {
        horizontalblur_first_sums<rows>(line, size, s);
    }

    inline __attribute__((always_inline)) pixels average() const
    {
        pixels out = {};
        for (int c = 0; c < 4; c++)
            for (int32_t r = 0; r < rows; r++)
                out[r] |= static_cast<uint32_t>(blur_quotient_exact(s[c][r], size)) << (8 * c);
        return out;
    }

    inline __attribute__((always_inline)) void move(const pixels &add, const pixels &sub)
    {
        for (int c = 0; c < 4; c++) {
            ints in, gone;
            horizontalblur_byte<rows>(add, c, in);
            horizontalblur_byte<rows>(sub, c, gone);
            s[c] += __builtin_convertvector(in - gone, floats);
        }
    }
};

// How the packed filter divides: the bias its sums start with, and each 16-bit lane of sums (at
// most 255 * size, plus that bias) divided by size, for sizes up to blur_max_packed_size.
template <int32_t rows>
struct horizontalblur_by_magic {
    typedef typename pixel_vector<rows * 4>::halves halves;
    const blur_divisor &d;

    uint16_t bias() const
    {
        return d.bias;
    }

    inline __attribute__((always_inline)) halves operator()(const halves &sums) const
    {
#if PIXEL_WIDE_LEVELS
        return pixel_vector<rows * 4>::mulhi(sums, halves{} + d.magic) >> d.shift;
#else
        // Without x86's multiply-high, a 32-bit product with a fixed shift, for each word's halves.
        typedef typename blur_lanes<rows>::pixels pixels;
        const pixels w = (pixels)sums;
        const uint32_t magic = blur_magic24(d);
        const pixels low = ((w & 0xFFFF) * magic) >> blur_magic24_shift;
        const pixels high = ((w >> 16) * magic) >> blur_magic24_shift;
        return (halves)(low | high << 16);
#endif
    }
};

#if defined(__wasm_simd128__)
// The page's division where the size has a Q15 divisor (blur.h) of this shift: one rounding
// multiply and a shift, in place of two 32-bit products and their shifts.
template <int32_t rows, int shift>
struct horizontalblur_by_q15 {
    typedef typename pixel_vector<rows * 4>::halves halves;
    static_assert(sizeof(halves) == sizeof(v128_t), "one WebAssembly vector of sums");
    const blur_divisor15 &d;

    uint16_t bias() const
    {
        return 0;
    }

    inline __attribute__((always_inline)) halves operator()(const halves &sums) const
    {
        return (halves)blur_divide15_lanes<shift>((v128_t)sums, d);
    }
};
#endif

// The same filter for sizes up to blur_max_packed_size, whose sums fit 16-bit lanes, arranged
// as horizontalblur_channels keeps them and divided by divider. Each lane stays within 0 ..
// 65281 (the sum and its divisor's bias), so the wrapped differences move it exactly.
template <int32_t rows, typename isa, typename divider>
struct horizontalblur_packed {
    typedef horizontalblur_channels<rows, isa> C;
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename C::halves halves;
    static constexpr bool in_registers = true;
    const divider &divide;
    halves low, high;

    // Position 0's window: before + 1 copies of the first pixel, then positions 1 .. after.
    __attribute__((always_inline)) horizontalblur_packed(const pixels *line, int32_t size, const divider &by)
        : divide(by)
    {
        const int32_t before = (size - 1) / 2;
        const uint16_t copies = static_cast<uint16_t>(before + 1);
        low = C::template widen<0>(line[0]) * copies + divide.bias();
        high = C::template widen<1>(line[0]) * copies + divide.bias();
        for (int32_t k = before + 2; k <= size; k++) {
            low += C::template widen<0>(line[k]);
            high += C::template widen<1>(line[k]);
        }
    }

    inline __attribute__((always_inline)) pixels average() const
    {
        return C::narrow(divide(low), divide(high));
    }

    inline __attribute__((always_inline)) void move(const pixels &add, const pixels &sub)
    {
        low += C::template difference<0>(add, sub);
        high += C::template difference<1>(add, sub);
    }
};

// The side of the pixel blocks a group of rows is transposed in.
template <int32_t rows>
constexpr int32_t horizontalblur_side = rows < blur_block ? rows : blur_block;

// Writes side averages, positions x .. x + side - 1 of the group's line, to its first count
// rows: transposed whole, or as two blocks of side rows when the group has twice as many.
template <int32_t rows>
BLUR_INLINE void horizontalblur_put_block(const typename blur_lanes<rows>::pixels *averages, uint32_t *const *dst,
                                          int32_t count, int32_t x)
{
    constexpr int32_t side = horizontalblur_side<rows>;
    typedef typename blur_lanes<side>::pixels block_pixels;
    // Rows first .. first + side - 1 from a block of side positions with one lane per row.
    const auto put = [&](const block_pixels *in, int32_t first) __attribute__((always_inline)) {
        block_pixels block[side];
        horizontalblur_transpose<side>(in, block);
        #pragma GCC unroll 8
        for (int32_t r = 0; r < side; r++)
            if (first + r < count)
                memcpy(dst[first + r] + x, &block[r], sizeof(block_pixels));
    };
    if constexpr (rows == side) {
        put(averages, 0);
    } else {
        block_pixels half[side];
        #pragma GCC unroll 8
        for (int32_t j = 0; j < side; j++)
            half[j] = __builtin_shufflevector(averages[j], averages[j], 0, 1, 2, 3, 4, 5, 6, 7);
        put(half, 0);
        #pragma GCC unroll 8
        for (int32_t j = 0; j < side; j++)
            half[j] = __builtin_shufflevector(averages[j], averages[j], 8, 9, 10, 11, 12, 13, 14, 15);
        put(half, side);
    }
}

// Walks filter along a line of n positions and returns how many it wrote. Where the filter
// keeps its averages in registers (in_registers), those of each block of side positions that
// the window moves on from go straight to the group's first count rows, which saves storing
// them and reading them back. The others (the last block, whole or not) replace line[p],
// which no later window reads, for the caller to write.
template <int32_t rows, typename filter>
BLUR_INLINE int32_t horizontalblur_walk(typename blur_lanes<rows>::pixels *line, int32_t n, int32_t size,
                                        horizontalblur_ahead &ahead, filter &f, uint32_t *const *dst, int32_t count)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    constexpr int32_t side = horizontalblur_side<rows>;
    // One line of the next group's rows a position, as many as a block has positions asked for
    // at its start: spread one to a position, the asks took a tenth of a blur at 128 bits from
    // the caches; fewer a block (as many as the block reads) took longer from memory at AVX2.
    constexpr int32_t lines = side;
    const auto move = [&](int32_t p) __attribute__((always_inline)) {
        f.move(line[p + 1 + size], line[p + 1]);
    };
    int32_t p = 0, written = 0;
    if constexpr (filter::in_registers) {
        written = (n - 1) / side * side;
        for (; p < written; p += side) {
            horizontalblur_ask<lines>(ahead);
            pixels averages[side];
            #pragma GCC unroll 8
            for (int32_t j = 0; j < side; j++) {
                averages[j] = f.average();
                move(p + j);
            }
            horizontalblur_put_block<rows>(averages, dst, count, p);
        }
    }
    for (;;) {
        line[p] = f.average();
        if (++p == n)
            return written;
        horizontalblur_ask<1>(ahead);
        move(p - 1);
    }
}

// Blurs rows y .. y + count - 1 (count <= rows), asking ahead for the rows of ahead. A short
// group repeats its last row in the spare lanes and never writes them. The whole group is read
// into line (w + size pixel vectors) before any of it is written, so src may be dst.
template <int32_t rows, typename isa>
BLUR_INLINE void horizontalblur_group(const buffer *source, buffer *target, int32_t y, int32_t count, int32_t size,
                                      typename blur_lanes<rows>::pixels *line, horizontalblur_ahead ahead)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    constexpr int32_t side = horizontalblur_side<rows>;
    typedef typename blur_lanes<side>::pixels block_pixels;
    constexpr int32_t blocks = rows / side; // transposed blocks side by side in a lane vector
    static_assert(blocks == 1 || blocks == 2, "four, eight or sixteen rows");
    const int32_t w = target->width;
    const int32_t before = (size - 1) / 2;
    const uint32_t *src[rows];
    uint32_t *dst[rows];
    for (int32_t r = 0; r < rows; r++) {
        const size_t offset = static_cast<size_t>(y + (r < count ? r : count - 1)) * w;
        src[r] = source->pixels + offset;
        dst[r] = target->pixels + offset;
    }
    pixels first, last;
    for (int32_t r = 0; r < rows; r++) {
        first[r] = src[r][0];
        last[r] = src[r][w - 1];
    }
    pixels *middle = line + before + 1;
    for (int32_t k = 0; k <= before; k++)
        line[k] = first;
    for (int32_t k = w; k < w + size - before - 1; k++)
        middle[k] = last;
    int32_t x = 0;
    for (; x + side <= w; x += side) {
        block_pixels block[side];
        if constexpr (blocks == 1) {
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                memcpy(&block[r], src[r] + x, sizeof(block_pixels));
            horizontalblur_transpose<side>(block, middle + x);
        } else {
            block_pixels low[side], high[side];
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                memcpy(&block[r], src[r] + x, sizeof(block_pixels));
            horizontalblur_transpose<side>(block, low);
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                memcpy(&block[r], src[side + r] + x, sizeof(block_pixels));
            horizontalblur_transpose<side>(block, high);
            #pragma GCC unroll 8
            for (int32_t j = 0; j < side; j++)
                middle[x + j] =
                    __builtin_shufflevector(low[j], high[j], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
    }
    for (; x < w; x++)
        for (int32_t r = 0; r < rows; r++)
            middle[x][r] = src[r][x];

    const auto walk = [&](auto &&filter) __attribute__((always_inline)) {
        x = horizontalblur_walk<rows>(line, w, size, ahead, filter, dst, count);
    };
    // The page divides by the rounding multiply the sizes that have a Q15 divisor (blur.h).
#if defined(__wasm_simd128__)
    if (blur_has_divisor15(size))
        blur_with_shift15(blur_divisors15.of[size], [&](auto shift) __attribute__((always_inline)) {
            const horizontalblur_by_q15<rows, shift> divide = {blur_divisors15.of[size]};
            walk(horizontalblur_packed<rows, isa, horizontalblur_by_q15<rows, shift>>(line, size, divide));
        });
    else
#endif
    if (size <= blur_max_packed_size) {
        const horizontalblur_by_magic<rows> divide = {blur_divisors.of[size]};
        walk(horizontalblur_packed<rows, isa, horizontalblur_by_magic<rows>>(line, size, divide));
    } else if (size <= blur_max_reciprocal_size) {
        walk(horizontalblur_divided<rows, isa>(line, size));
    } else {
        walk(horizontalblur_exact<rows>(line, size));
    }
    // The positions the walk left in line.
    for (; x + side <= w; x += side)
        horizontalblur_put_block<rows>(line + x, dst, count, x);
    for (; x < w; x++)
        for (int32_t r = 0; r < count; r++)
            dst[r][x] = line[x][r];
}

// The whole buffer, group by group, with the given number of rows side by side and the
// instructions of isa (horizontalblur_isa).
template <int32_t rows, typename isa>
BLUR_INLINE void horizontalblur_all(const blur_data *d)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    const int32_t w = d->dst->width, h = d->dst->height;
    pixels *line = static_cast<pixels *>(pixel_lines_alloc(static_cast<size_t>(w + d->size) * sizeof(pixels)));
    if (!line) {
        effect_allocationfailed = true;
        return;
    }
    for (int32_t y = 0; y < h; y += rows) {
        const int32_t count = h - y < rows ? h - y : rows;
        const int32_t after = h - y - count;
        const uintptr_t next = reinterpret_cast<uintptr_t>(d->src->pixels + static_cast<size_t>(y + count) * w);
        const size_t bytes = static_cast<size_t>(after < rows ? after : rows) * w * sizeof(uint32_t);
        const horizontalblur_ahead ahead = {next, next + bytes};
        horizontalblur_group<rows, isa>(d->src, d->dst, y, count, d->size, line, ahead);
    }
    pixel_lines_free(line);
}

// The whole buffer at one level (pixel_ssse3_versions). Each level groups as many rows as its
// vector registers hold words: four in SSE's 128 bits, eight at AVX2 and sixteen at AVX-512;
// wider groups split badly into narrower registers. The wide levels have pmaddubsw, SSSE3
// brings psignw and psignb (not at AVX-512's width) and with them the byte clamp.
template <int bytes, bool ssse3>
struct horizontalblur_level {
    static inline __attribute__((always_inline)) void run(const blur_data *d)
    {
        constexpr bool wide = bytes > pixel_narrow_bytes;
        constexpr bool psign = ssse3 && bytes != pixel_avx512_bytes;
        horizontalblur_all<bytes / sizeof(uint32_t), horizontalblur_isa<wide, psign, ssse3>>(d);
    }
};

void horizontalblur_new(effect *e)
{
    e->run = horizontalblur_run;
    e->create = horizontalblur_new;
    e->destroy = horizontalblur_free;
    e->data = calloc(1, sizeof(blur_data));
}

// out(x) = sum of the pixels x - before .. x + after of the row, each clamped to it, / size.
void horizontalblur_run(void *data, int32_t)
{
    const blur_data *d = static_cast<const blur_data *>(data);
    const int32_t w = d->dst->width, h = d->dst->height;
    if (d->size <= blur_copy_size) {
        memmove(d->dst->pixels, d->src->pixels, static_cast<size_t>(w) * h * sizeof(uint32_t));
        return;
    }
    if (w <= 0 || h <= 0)
        return;
    pixel_ssse3_call<horizontalblur_level>(d);
}

void horizontalblur_free(effect *e)
{
    free(e->data);
}
