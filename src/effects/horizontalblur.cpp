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

constexpr int32_t blur_block = 8;          // largest side of the pixel blocks that are transposed
constexpr int32_t blur_packed_terms = 257; // bytes a 16-bit sum holds: 257 * 255 = 65535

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

// Byte c of every pixel of v, as integers.
template <int32_t rows>
BLUR_INLINE void horizontalblur_byte(const typename blur_lanes<rows>::pixels &v, int c,
                                     typename blur_lanes<rows>::ints &out)
{
    out = __builtin_convertvector((v >> (8 * c)) & 0xFF, typename blur_lanes<rows>::ints);
}

// s += byte c of add - byte c of sub, lane by lane.
template <int32_t rows>
BLUR_INLINE void horizontalblur_slide(typename blur_lanes<rows>::floats &s, const typename blur_lanes<rows>::pixels &add,
                                      const typename blur_lanes<rows>::pixels &sub, int c)
{
    typename blur_lanes<rows>::ints in, out;
    horizontalblur_byte<rows>(add, c, in);
    horizontalblur_byte<rows>(sub, c, out);
    s += __builtin_convertvector(in - out, typename blur_lanes<rows>::floats);
}

// q = n / size in every lane of a biased sum vector, shifted to byte c of the pixel.
template <int32_t rows, bool exact>
BLUR_INLINE void horizontalblur_quotient(const typename blur_lanes<rows>::floats &s, float recip, int32_t size, int c,
                                         typename blur_lanes<rows>::pixels &q)
{
    if (exact) {
        for (int32_t r = 0; r < rows; r++)
            q[r] = static_cast<uint32_t>(blur_quotient_exact(s[r], size));
    } else {
        q = __builtin_convertvector(__builtin_convertvector(s * recip, typename blur_lanes<rows>::ints),
                                    typename blur_lanes<rows>::pixels);
    }
    q <<= 8 * c;
}

// Filters one interleaved line: line[k] holds, for each row of the group, the pixel at
// position k - before - 1 clamped to the row, for k = 0 .. n + size - 1. Each of the four
// bytes has its own vector of sums. The average at position p replaces line[p], which no
// later window reads.
template <int32_t rows, bool exact>
BLUR_INLINE void horizontalblur_line(typename blur_lanes<rows>::pixels *line, int32_t n, int32_t size)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    typedef typename blur_lanes<rows>::ints ints;
    typedef typename blur_lanes<rows>::floats floats;
    const int32_t before = (size - 1) / 2;
    const float recip = 1.0f / static_cast<float>(size);
    // Window of position 0: before + 1 copies of the first pixel, then positions 1 .. after.
    const float copies = static_cast<float>(before + 1);
    ints first[4];
    for (int c = 0; c < 4; c++)
        horizontalblur_byte<rows>(line[0], c, first[c]);
    floats s0 = __builtin_convertvector(first[0], floats) * copies + blur_bias;
    floats s1 = __builtin_convertvector(first[1], floats) * copies + blur_bias;
    floats s2 = __builtin_convertvector(first[2], floats) * copies + blur_bias;
    floats s3 = __builtin_convertvector(first[3], floats) * copies + blur_bias;
    // The rest is summed two bytes to a word, bytes 0 and 2 in one, 1 and 3 in the other, and
    // added to the float sums before a 16-bit half could overflow.
    for (int32_t k = before + 2; k <= size;) {
        const int32_t end = size - k < blur_packed_terms ? size + 1 : k + blur_packed_terms;
        pixels even = {}, odd = {};
        for (; k < end; k++) {
            even += line[k] & pixel_red_blue;
            odd += (line[k] >> 8) & pixel_red_blue;
        }
        s0 += __builtin_convertvector(__builtin_convertvector(even & 0xFFFF, ints), floats);
        s1 += __builtin_convertvector(__builtin_convertvector(odd & 0xFFFF, ints), floats);
        s2 += __builtin_convertvector(__builtin_convertvector(even >> 16, ints), floats);
        s3 += __builtin_convertvector(__builtin_convertvector(odd >> 16, ints), floats);
    }
    for (int32_t p = 0;;) {
        pixels q0, q1, q2, q3;
        horizontalblur_quotient<rows, exact>(s0, recip, size, 0, q0);
        horizontalblur_quotient<rows, exact>(s1, recip, size, 1, q1);
        horizontalblur_quotient<rows, exact>(s2, recip, size, 2, q2);
        horizontalblur_quotient<rows, exact>(s3, recip, size, 3, q3);
        line[p] = q0 | q1 | q2 | q3;
        if (++p == n)
            break;
        const pixels add = line[p + size], sub = line[p];
        horizontalblur_slide<rows>(s0, add, sub, 0);
        horizontalblur_slide<rows>(s1, add, sub, 1);
        horizontalblur_slide<rows>(s2, add, sub, 2);
        horizontalblur_slide<rows>(s3, add, sub, 3);
    }
}

// The same filter for sizes up to blur_max_packed_size: bytes 0 and 2 share one word of
// 16-bit sums, bytes 1 and 3 another. Each half stays within 0 .. 65280, so adding and
// dropping whole words never carries between the halves.
template <int32_t rows>
BLUR_INLINE void horizontalblur_line_packed(typename blur_lanes<rows>::pixels *line, int32_t n, int32_t size)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    const int32_t before = (size - 1) / 2;
    const uint32_t magic = blur_magic(size);
    const uint32_t copies = static_cast<uint32_t>(before + 1);
    // Window of position 0: before + 1 copies of the first pixel, then positions 1 .. after.
    pixels even = (line[0] & pixel_red_blue) * copies;
    pixels odd = ((line[0] >> 8) & pixel_red_blue) * copies;
    for (int32_t k = before + 2; k <= size; k++) {
        even += line[k] & pixel_red_blue;
        odd += (line[k] >> 8) & pixel_red_blue;
    }
    for (int32_t p = 0;;) {
        // Each quotient is (sum * magic) >> 24, moved straight to its byte.
        line[p] = ((even & 0xFFFF) * magic) >> blur_magic_shift |
                  ((((odd & 0xFFFF) * magic) >> (blur_magic_shift - 8)) & 0xFF00) |
                  ((((even >> 16) * magic) >> (blur_magic_shift - 16)) & 0xFF0000) |
                  (((odd >> 16) * magic) & 0xFF000000);
        if (++p == n)
            break;
        const pixels add = line[p + size], sub = line[p];
        even += (add & pixel_red_blue) - (sub & pixel_red_blue);
        odd += ((add >> 8) & pixel_red_blue) - ((sub >> 8) & pixel_red_blue);
    }
}

// Blurs rows y .. y + count - 1 (count <= rows). A short group repeats its last row in the
// spare lanes and never writes them. The whole group is read into line (w + size pixel
// vectors) before any of it is written, so src may be dst.
template <int32_t rows>
BLUR_INLINE void horizontalblur_group(const buffer *source, buffer *target, int32_t y, int32_t count, int32_t size,
                                      typename blur_lanes<rows>::pixels *line)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    constexpr int32_t side = rows < blur_block ? rows : blur_block; // of the transposed blocks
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

    if (size <= blur_max_packed_size)
        horizontalblur_line_packed<rows>(line, w, size);
    else if (size <= blur_max_reciprocal_size)
        horizontalblur_line<rows, false>(line, w, size);
    else
        horizontalblur_line<rows, true>(line, w, size);

    x = 0;
    for (; x + side <= w; x += side) {
        block_pixels block[side];
        if constexpr (blocks == 1) {
            horizontalblur_transpose<side>(line + x, block);
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                if (r < count)
                    memcpy(dst[r] + x, &block[r], sizeof(block_pixels));
        } else {
            block_pixels low[side], high[side];
            #pragma GCC unroll 8
            for (int32_t j = 0; j < side; j++) {
                low[j] = __builtin_shufflevector(line[x + j], line[x + j], 0, 1, 2, 3, 4, 5, 6, 7);
                high[j] = __builtin_shufflevector(line[x + j], line[x + j], 8, 9, 10, 11, 12, 13, 14, 15);
            }
            horizontalblur_transpose<side>(low, block);
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                if (r < count)
                    memcpy(dst[r] + x, &block[r], sizeof(block_pixels));
            horizontalblur_transpose<side>(high, block);
            #pragma GCC unroll 8
            for (int32_t r = 0; r < side; r++)
                if (side + r < count)
                    memcpy(dst[side + r] + x, &block[r], sizeof(block_pixels));
        }
    }
    for (; x < w; x++)
        for (int32_t r = 0; r < count; r++)
            dst[r][x] = line[x][r];
}

// The whole buffer, group by group, with the given number of rows side by side.
template <int32_t rows>
BLUR_INLINE void horizontalblur_all(const blur_data *d)
{
    typedef typename blur_lanes<rows>::pixels pixels;
    const int32_t w = d->dst->width, h = d->dst->height;
    pixels *line = static_cast<pixels *>(malloc(static_cast<size_t>(w + d->size) * sizeof(pixels)));
    if (!line) {
        effect_allocationfailed = true;
        return;
    }
    for (int32_t y = 0; y < h; y += rows)
        horizontalblur_group<rows>(d->src, d->dst, y, h - y < rows ? h - y : rows, d->size, line);
    free(line);
}

// Each level groups as many rows as its vector registers hold words: four in SSE's 128 bits,
// eight at AVX2 and sixteen at AVX-512. Wider groups split badly into narrower registers.
constexpr int32_t blur_narrow_rows = 4; // rows side by side at the SSE levels

static void horizontalblur_plain(const blur_data *d)
{
    horizontalblur_all<blur_narrow_rows>(d);
}

#if PIXEL_WIDE_LEVELS
static PIXEL_TARGET_SSE4 void horizontalblur_sse4(const blur_data *d)
{
    horizontalblur_all<blur_narrow_rows>(d);
}

static PIXEL_TARGET_AVX2 void horizontalblur_avx2(const blur_data *d)
{
    horizontalblur_all<blur_block>(d);
}

constexpr int32_t blur_wide_rows = 16; // rows side by side at the AVX-512 level

static PIXEL_TARGET_AVX512 void horizontalblur_avx512(const blur_data *d)
{
    horizontalblur_all<blur_wide_rows>(d);
}

static void (*const horizontalblur_versions[pixel_levels])(const blur_data *) = {
    horizontalblur_plain, horizontalblur_sse4, horizontalblur_avx2, horizontalblur_avx512};
#else
static void (*const horizontalblur_versions[pixel_levels])(const blur_data *) = {
    horizontalblur_plain, horizontalblur_plain, horizontalblur_plain, horizontalblur_plain};
#endif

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
    horizontalblur_versions[pixel_level_current](d);
}

void horizontalblur_free(effect *e)
{
    free(e->data);
}
