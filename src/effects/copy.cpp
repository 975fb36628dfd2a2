// copy: transfers a rectangle of one buffer onto another (or the same) buffer. Same-sized
// rectangles composite in blend, add or replace mode under a global alpha; different sizes
// resample with nearest or bilinear sampling. Owns only its parameter record.

#include "effects/effect.h"
#include "effects/pixel.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// alpha + 1 at the full alpha of 255.
constexpr uint32_t copy_full_alpha1 = 256;
// Where the source rows are not one run of memory (a window of a wider picture), the
// composites ask the caches for the source row this far below the row they work on. Read in
// short rows a stride apart, such a window took twice as long from memory without it, as the
// processor's own prefetchers pick up each row's start late. One run of rows they follow
// well, and there asking costs time when the rows are already in the caches.
constexpr int64_t copy_prefetch_rows = 2;

// Source weight k = ((alpha byte of s + 1) * (alpha + 1)) >> 8, 0..256.
static inline uint32_t copy_weight(uint32_t s, uint32_t alpha1)
{
    return (((s >> 24) + 1) * alpha1) >> 8;
}

static inline uint32_t copy_blend(uint32_t s, uint32_t d, uint32_t alpha1)
{
    const uint32_t k = copy_weight(s, alpha1);
    // The two terms never sum past 255 per channel, so the words add without carries.
    return pixel_scale(s, k) + pixel_scale(d, 257 - k) + pixel_alpha_opaque;
}

static inline uint32_t copy_add(uint32_t s, uint32_t d, uint32_t alpha1)
{
    return pixel_add(pixel_scale(s, copy_weight(s, alpha1)), d);
}

static inline uint32_t copy_replace(uint32_t s, uint32_t alpha1)
{
    return pixel_scale(s, copy_weight(s, alpha1)) | pixel_alpha_opaque;
}

// A rectangle of pixels in each buffer, rows addressed with each buffer's own width.
struct copy_area {
    const uint32_t *src;
    uint32_t *dst;
    int64_t width, height;
    int64_t srcstride, dststride;
};

// The composites in vectors of the level's width (pixel_vector). A channel times a weight up to
// 257 fits a 16-bit lane, so one 16-bit multiply serves each channel, where a word-wide multiply
// (twice the cost) serves only two.
template <int bytes, bool ssse3>
struct copy_lanes : pixel_vector<bytes> {
    typedef typename pixel_vector<bytes>::words words;
    typedef typename pixel_vector<bytes>::halves halves;

    // The alpha byte of each pixel in both of its lanes. Where the level has a byte shuffle
    // (SSE4 and above, the page) it takes one: byte i of the result is the pixel's alpha (byte 3
    // of its word, counted within the shuffle's 16-byte block) where i is even, zero (index
    // 0x80) where it is odd. Elsewhere (plain x86-64, ARM, the instrumented builds) it shifts,
    // which takes three instructions.
    template <size_t... i>
    static inline __attribute__((always_inline)) halves alpha_lanes(const words &s, std::index_sequence<i...>)
    {
#if defined(__wasm_simd128__)
        // A swizzle by constant indexes, which the engines compile to one pshufb on x86.
        static_assert(bytes == pixel_narrow_bytes, "one WebAssembly vector");
        typedef int8_t chars __attribute__((vector_size(16)));
        constexpr chars index = {static_cast<int8_t>(i % 2 ? 0x80 : (i / 4 * 4 + 3) % 16)...};
        return (halves)wasm_i8x16_swizzle((v128_t)s, (v128_t)index);
#else
#if PIXEL_WIDE_LEVELS
        if constexpr (ssse3) {
            typedef std::conditional_t<bytes == pixel_avx512_bytes, pixel_chars64,
                                       std::conditional_t<bytes == pixel_avx2_bytes, pixel_chars32, pixel_chars16>>
                chars;
            constexpr chars index = {static_cast<char>(i % 2 ? 0x80 : (i / 4 * 4 + 3) % 16)...};
            if constexpr (bytes == pixel_avx512_bytes)
                return (halves)__builtin_ia32_pshufb512_mask((chars)s, index, chars{}, ~0ull);
            else if constexpr (bytes == pixel_avx2_bytes)
                return (halves)__builtin_ia32_pshufb256((chars)s, index);
            else
                return (halves)__builtin_ia32_pshufb128((chars)s, index);
        }
#endif
        const words a = s >> 24;
        return (halves)(a | a << 16);
#endif
    }
    // copy_weight of each pixel, in both of its lanes. (alpha byte + 1) * alpha1 exceeds 16
    // bits only for alpha1 = 256, where the weight is the alpha byte + 1 itself. Below it, x86
    // takes the product's high half against alpha1 * 256 (at most 65280): one instruction for
    // a multiply and a shift.
    static inline __attribute__((always_inline)) halves weights(const words &s, uint32_t alpha1)
    {
        const halves a1 = alpha_lanes(s, std::make_index_sequence<bytes>()) + 1;
        if (alpha1 == copy_full_alpha1)
            return a1;
#if PIXEL_WIDE_LEVELS
        return pixel_vector<bytes>::mulhi(a1, halves{} + static_cast<uint16_t>(alpha1 << 8));
#else
        return (a1 * static_cast<uint16_t>(alpha1)) >> 8;
#endif
    }
};

// The composites, one pixel at a time and a vector at a time.
template <int bytes, bool ssse3>
struct copy_blend_op : copy_lanes<bytes, ssse3> {
    typedef copy_lanes<bytes, ssse3> L;
    static inline uint32_t pixel(uint32_t s, uint32_t d, uint32_t alpha1) { return copy_blend(s, d, alpha1); }
    static inline __attribute__((always_inline)) typename L::words lanes(const typename L::words &s,
                                                                       const typename L::words &d, uint32_t alpha1)
    {
        const typename L::halves k = L::weights(s, alpha1), kd = 257 - k;
        // As in copy_blend, no channel's two terms sum past 255.
        return L::mix(s, k, d, kd) | pixel_alpha_opaque;
    }
};

template <int bytes, bool ssse3>
struct copy_add_op : copy_lanes<bytes, ssse3> {
    typedef copy_lanes<bytes, ssse3> L;
    static inline uint32_t pixel(uint32_t s, uint32_t d, uint32_t alpha1) { return copy_add(s, d, alpha1); }
    static inline __attribute__((always_inline)) typename L::words lanes(const typename L::words &s,
                                                                       const typename L::words &d, uint32_t alpha1)
    {
        return L::add(L::scaled(s, L::weights(s, alpha1)), d);
    }
};

template <int bytes, bool ssse3>
struct copy_replace_op : copy_lanes<bytes, ssse3> {
    typedef copy_lanes<bytes, ssse3> L;
    static inline uint32_t pixel(uint32_t s, uint32_t, uint32_t alpha1) { return copy_replace(s, alpha1); }
    static inline __attribute__((always_inline)) typename L::words lanes(const typename L::words &s,
                                                                       const typename L::words &, uint32_t alpha1)
    {
        return L::scaled(s, L::weights(s, alpha1)) | pixel_alpha_opaque;
    }
};

// A composite over the area, row by row from the top and left to right within a row, as one
// pixel at a time would do it. Where a source row starts fewer pixels than a vector behind its
// destination row in the same buffer, a pixel reads what the same row has just written: such a
// row goes one pixel at a time.
template <template <int, bool> class op>
struct copy_composite {
    template <int bytes, bool ssse3>
    struct body {
        // Full alpha (alpha1 = 256) takes its own loops, whose weights skip a multiply. Kept
        // apart from the others' loops, neither set holds the other's constants in registers:
        // merged, they spilled vectors to the stack inside the AVX2 loop.
        static inline __attribute__((always_inline)) void run(const copy_area &a, uint32_t alpha1)
        {
            if (alpha1 == copy_full_alpha1)
                rows(a, copy_full_alpha1);
            else
                rows(a, alpha1);
        }
        static inline __attribute__((always_inline)) void rows(const copy_area &a, uint32_t alpha1)
        {
            typedef op<bytes, ssse3> O;
            const size_t row_bytes = static_cast<size_t>(a.width) * sizeof(uint32_t);
            const bool fetch = a.srcstride != a.width;
            for (int64_t j = 0; j < a.height; j++) {
                const uint32_t *s = a.src + j * a.srcstride;
                uint32_t *t = a.dst + j * a.dststride;
                const uintptr_t behind = reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(s);
                if (fetch && j + copy_prefetch_rows < a.height)
                    pixel_ask_ahead(s + copy_prefetch_rows * a.srcstride, row_bytes);
                int64_t i = 0;
                if (behind == 0 || behind >= O::pixels * sizeof(uint32_t)) {
                    for (const int64_t lead = O::lead(t, a.width); i < lead; i++)
                        t[i] = O::pixel(s[i], t[i], alpha1);
                    for (; i + O::pixels <= a.width; i += O::pixels)
                        O::store(t + i, O::lanes(O::load(s + i), O::load(t + i), alpha1));
                }
                for (; i < a.width; i++)
                    t[i] = O::pixel(s[i], t[i], alpha1);
            }
        }
    };
};

// Replace mode at alpha 255: the source words unchanged.
static void copy_verbatim_area(const copy_area &a)
{
    const size_t bytes = static_cast<size_t>(a.width) * sizeof(uint32_t);
    const size_t pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    const bool one_run = a.srcstride == a.width && a.dststride == a.width; // whole rows of both
    if (one_run && (a.src >= a.dst || a.src + pixels <= a.dst)) {
        // Row after row forward reads nothing written before: one move of the whole run, which
        // takes little more than half the time of one call a row.
        memmove(a.dst, a.src, pixels * sizeof(uint32_t));
        return;
    }
    for (int64_t j = 0; j < a.height; j++) {
        const uint32_t *s = a.src + j * a.srcstride;
        uint32_t *t = a.dst + j * a.dststride;
        if (s >= t || s + a.width <= t) {
            // A forward copy reads nothing it has written: the same as memmove.
            memmove(t, s, bytes);
        } else {
            // The source starts behind the destination inside it: a forward copy repeats
            // what it has just written.
            for (int64_t i = 0; i < a.width; i++)
                t[i] = s[i];
        }
    }
}

// Same-sized rectangles, cut to the destination on all four sides.
static void copy_unscaled(const copy_data *d)
{
    const buffer *src = d->src;
    buffer *dst = d->dst;
    int64_t width = d->srcwidth;
    int64_t height = d->srcheight;
    int64_t srcx = d->srcx, srcy = d->srcy, dstx = d->dstx, dsty = d->dsty;
    if (dstx + width > dst->width)
        width = dst->width - dstx;
    if (dsty + height > dst->height)
        height = dst->height - dsty;
    if (dstx < 0) {
        width += dstx;
        srcx -= dstx;
        dstx = 0;
    }
    if (dsty < 0) {
        height += dsty;
        srcy -= dsty;
        dsty = 0;
    }
    if (width <= 0 || height <= 0)
        return;
    const copy_area area = {src->pixels + srcy * src->width + srcx, dst->pixels + dsty * dst->width + dstx,
                            width, height, src->width, dst->width};
    const uint32_t alpha = d->alpha;
    const uint32_t alpha1 = alpha + 1;
    switch (d->mode) {
    case copy_mode_blend:
        if (alpha != 0)
            pixel_ssse3_call<copy_composite<copy_blend_op>::body>(area, alpha1);
        break;
    case copy_mode_add:
        if (alpha != 0)
            pixel_ssse3_call<copy_composite<copy_add_op>::body>(area, alpha1);
        break;
    case copy_mode_replace:
        if (alpha == 0) {
            // A clear: the source is not read.
            if (area.dststride == width) {
                memset(area.dst, 0, static_cast<size_t>(width * height) * sizeof(uint32_t));
                break;
            }
            for (int64_t j = 0; j < height; j++)
                memset(area.dst + j * area.dststride, 0, static_cast<size_t>(width) * sizeof(uint32_t));
        } else if (alpha == 255) {
            copy_verbatim_area(area);
        } else {
            pixel_ssse3_call<copy_composite<copy_replace_op>::body>(area, alpha1);
        }
        break;
    default:
        break;
    }
}

// Per-byte a * (256 - f) >> 8 + b * f >> 8, f = 0..255. Every byte product stays below 2^16
// and every byte of the sum below 256, so two bytes share each multiply and nothing carries.
static inline uint32_t copy_lerp(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = ((((a & pixel_red_blue) * g) >> 8) & pixel_red_blue) +
                        ((((b & pixel_red_blue) * f) >> 8) & pixel_red_blue);
    const uint32_t ag = ((((a >> 8) & pixel_red_blue) * g) & ~pixel_red_blue) +
                        ((((b >> 8) & pixel_red_blue) * f) & ~pixel_red_blue);
    return rb | ag;
}

// Where each destination column samples the source: x0, its right neighbour (the last
// column stands in past the edge) and the fraction in 1/256 steps.
struct copy_columns {
    int32_t *x0;
    int32_t *x1;
    uint32_t *fx;
    int32_t pairs; // leading columns whose x1 is x0 + 1 (x0 never decreases)
    // At AVX2 and AVX-512, the leading vectors of columns that permutes sample (copy_plan):
    // first those whose samples lie in one vector (AVX2), then those whose samples lie in two.
    // The same for every row of a copy, so worked out once.
    int32_t one, two;
    int32_t *base;    // per such vector, the column its loads start at
    uint32_t *offset; // of the column's x0 from where its vector's loads start
    uint32_t *weight; // fx in both 16-bit lanes of the word
};

// copy_lerp of every pixel of two vectors, each pixel's fraction f (0 .. 255) given as f | f << 16.
template <int bytes>
static inline __attribute__((always_inline)) typename pixel_vector<bytes>::words
copy_lerp_vector(const typename pixel_vector<bytes>::words &a, const typename pixel_vector<bytes>::words &b,
                 const typename pixel_vector<bytes>::words &f)
{
    const typename pixel_vector<bytes>::halves k = (typename pixel_vector<bytes>::halves)f;
    return pixel_vector<bytes>::mix(a, 256 - k, b, k);
}

// A fraction in both 16-bit lanes of a word, as copy_lerp_vector takes it.
static inline uint32_t copy_fraction_lanes(uint32_t f)
{
    return f | f << 16;
}

// Bilinear sampling down between two rows already sampled across, with fraction fy.
template <int bytes>
struct copy_down {
    typedef pixel_vector<bytes> V;
    static inline __attribute__((always_inline)) void run(uint32_t *__restrict t, const uint32_t *__restrict top,
                                                          const uint32_t *__restrict bottom, uint32_t fy, int32_t n)
    {
        const typename V::words f = typename V::words{} + copy_fraction_lanes(fy);
        int32_t i = 0;
        for (; i + V::pixels <= n; i += V::pixels)
            V::store(t + i, copy_lerp_vector<bytes>(V::load(top + i), V::load(bottom + i), f));
        for (; i < n; i++)
            t[i] = copy_lerp(top[i], bottom[i], fy);
    }
};

// How each vector of columns is sampled at AVX2 and AVX-512, found once for a copy: those whose
// samples (with their right neighbours, smooth) all lie within two vectors of the row from where
// their loads start take them from there by permutes (any step up to about 2,
// downscales by half included), up to the first vector that does not. At AVX2, which permutes
// only within one vector, a two-vector shuffle costs two permutes and a blend; while the step
// is up to 1, the samples lie in one vector from the loads' start (and their right neighbours
// in one from the next). Loads that started at the sample of a vector near the row's end would
// read past it; they start further left instead, so that the row's last vectors are sampled by
// permutes too (sampled one by one, they took a third of an AVX-512 zoom's time). Fills the
// offsets (and weights, smooth) of the vectors it counts.
template <int bytes>
struct copy_plan {
    typedef pixel_vector<bytes> V;
    static inline __attribute__((always_inline)) void run(copy_columns &c, int32_t width, int32_t n, bool smooth)
    {
        c.one = c.two = 0;
        if constexpr (bytes > pixel_narrow_bytes) {
            constexpr int32_t span = 2 * V::pixels; // the pixels two vectors hold
            const int32_t columns = smooth ? c.pairs : n;
            const int32_t neighbour = smooth ? 1 : 0;
            // A vector's loads start at its first column's sample, or as far right as keeps two
            // vectors' worth inside the row.
            const int32_t last_base = width - span;
            const auto base = [&](int64_t i) { return c.x0[i] < last_base ? c.x0[i] : last_base; };
            int64_t i = 0;
            const auto fits = [&](int32_t reach) {
                return i + V::pixels <= columns && c.x0[i] >= 0 && base(i) >= 0 &&
                       c.x0[i + V::pixels - 1] - base(i) <= reach;
            };
            if constexpr (bytes == pixel_avx2_bytes)
                for (; fits(V::pixels - 1); i += V::pixels)
                    c.one++;
            for (; fits(span - 1 - neighbour); i += V::pixels)
                c.two++;
            for (int64_t v = 0; v < c.one + c.two; v++)
                c.base[v] = base(v * V::pixels);
            for (int64_t k = 0; k < i; k++) {
                c.offset[k] = static_cast<uint32_t>(c.x0[k] - c.base[k / V::pixels]);
                if (smooth)
                    c.weight[k] = copy_fraction_lanes(c.fx[k]);
            }
        }
    }
};

// Nearest sampling of one row: the vectors copy_plan counted by permutes, the rest one by one.
template <int bytes>
struct copy_nearest {
    typedef pixel_vector<bytes> V;
    typedef typename V::words words;
    static inline __attribute__((always_inline)) void run(uint32_t *__restrict t, const uint32_t *__restrict row,
                                                          const copy_columns &c, int32_t n)
    {
        const int32_t *__restrict x0 = c.x0;
        const int32_t *__restrict base = c.base;
        const uint32_t *__restrict offset = c.offset;
        int64_t i = 0;
        if constexpr (bytes > pixel_narrow_bytes) {
            for (int32_t v = 0; v < c.one; v++, i += V::pixels)
                V::store(t + i, __builtin_shuffle(V::load(row + base[v]), V::load(offset + i)));
            for (int32_t v = c.one; v < c.one + c.two; v++, i += V::pixels) {
                const uint32_t *at = row + base[v];
                V::store(t + i, __builtin_shuffle(V::load(at), V::load(at + V::pixels), V::load(offset + i)));
            }
        }
        for (; i < n; i++)
            t[i] = row[x0[i]];
    }
};

// Bilinear sampling across one source row of width pixels into t: the vectors copy_plan
// counted by permutes; after them, columns up to pairs fetch their right neighbour with
// themselves as one 64-bit word, and the rest use the clamped neighbour.
//
// With down, the row is also mixed down from top's with fraction fy into out: in the same pass
// for the vectors sampled by permutes, which saves reading the new row back, and by copy_down
// after the pixels sampled one at a time.
template <int bytes>
struct copy_across {
    typedef pixel_vector<bytes> V;
    typedef typename V::words words;

    template <bool down>
    static inline __attribute__((always_inline)) void sample(uint32_t *__restrict t, const uint32_t *__restrict row,
                                                             const copy_columns &c, int32_t n,
                                                             const uint32_t *__restrict top, uint32_t *__restrict out,
                                                             uint32_t fy)
    {
        const int32_t *__restrict x0 = c.x0;
        const int32_t *__restrict x1 = c.x1;
        const uint32_t *__restrict fx = c.fx;
        const uint32_t *__restrict offset = c.offset;
        const uint32_t *__restrict weight = c.weight;
        const int32_t *__restrict base = c.base;
        const words f = words{} + copy_fraction_lanes(fy);
        const auto put = [&](int64_t i, const words &v) __attribute__((always_inline)) {
            V::store(t + i, v);
            if constexpr (down)
                V::store(out + i, copy_lerp_vector<bytes>(V::load(top + i), v, f));
        };
        int64_t i = 0;
        if constexpr (bytes > pixel_narrow_bytes) {
            for (int32_t v = 0; v < c.one; v++, i += V::pixels) {
                const uint32_t *from = row + base[v];
                const words at = V::load(offset + i);
                const words left = __builtin_shuffle(V::load(from), at);
                const words right = __builtin_shuffle(V::load(from + 1), at);
                put(i, copy_lerp_vector<bytes>(left, right, V::load(weight + i)));
            }
            for (int32_t v = c.one; v < c.one + c.two; v++, i += V::pixels) {
                const uint32_t *from = row + base[v];
                const words at = V::load(offset + i);
                const words low = V::load(from), high = V::load(from + V::pixels);
                const words left = __builtin_shuffle(low, high, at);
                const words right = __builtin_shuffle(low, high, at + 1);
                put(i, copy_lerp_vector<bytes>(left, right, V::load(weight + i)));
            }
        }
        const int64_t mixed = i;
        // The rest of the columns up to pairs four at a time: their samples with their right
        // neighbours, each pair one 64-bit word, gathered into two 128-bit vectors.
        typedef pixel_vector<pixel_narrow_bytes> N;
        typedef uint64_t pair_words __attribute__((vector_size(pixel_narrow_bytes)));
        for (; i + N::pixels <= c.pairs; i += N::pixels) {
            uint64_t p[N::pixels];
            for (int64_t j = 0; j < N::pixels; j++)
                memcpy(&p[j], row + x0[i + j], sizeof p[j]);
            const typename N::words a = (typename N::words)pair_words{p[0], p[1]};
            const typename N::words b = (typename N::words)pair_words{p[2], p[3]};
            const typename N::words f = N::load(fx + i);
            const typename N::words left = __builtin_shufflevector(a, b, 0, 2, 4, 6);
            const typename N::words right = __builtin_shufflevector(a, b, 1, 3, 5, 7);
            N::store(t + i, copy_lerp_vector<pixel_narrow_bytes>(left, right, f | f << 16));
        }
        for (; i < c.pairs; i++) {
            uint64_t pair;
            memcpy(&pair, row + x0[i], sizeof pair);
            t[i] = copy_lerp(static_cast<uint32_t>(pair), static_cast<uint32_t>(pair >> 32), fx[i]);
        }
        for (; i < n; i++)
            t[i] = copy_lerp(row[x0[i]], row[x1[i]], fx[i]);
        if constexpr (down)
            copy_down<bytes>::run(out + mixed, top + mixed, t + mixed, fy, static_cast<int32_t>(n - mixed));
    }

    static inline __attribute__((always_inline)) void run(uint32_t *__restrict t, const uint32_t *__restrict row,
                                                          const copy_columns &c, int32_t n)
    {
        sample<false>(t, row, c, n, nullptr, nullptr, 0);
    }
};

// Sampling across into t while mixing down from top into out (copy_across with down).
template <int bytes>
struct copy_across_down {
    static inline __attribute__((always_inline)) void run(uint32_t *__restrict t, const uint32_t *__restrict row,
                                                          const copy_columns &c, int32_t n,
                                                          const uint32_t *__restrict top, uint32_t *__restrict out,
                                                          uint32_t fy)
    {
        copy_across<bytes>::template sample<true>(t, row, c, n, top, out, fy);
    }
};

// The same sampling one pixel at a time, reading the source as each pixel is drawn; for a
// copy within one buffer whose destination row is one of the rows it samples.
static void copy_scalar_row(uint32_t *t, const uint32_t *row0, const uint32_t *row1, const copy_columns &c,
                            int32_t n, uint32_t fy, bool smooth)
{
    for (int32_t i = 0; i < n; i++) {
        if (smooth)
            t[i] = copy_lerp(copy_lerp(row0[c.x0[i]], row0[c.x1[i]], c.fx[i]),
                             copy_lerp(row1[c.x0[i]], row1[c.x1[i]], c.fx[i]), fy);
        else
            t[i] = row0[c.x0[i]];
    }
}

// Source rows sampled across, kept while consecutive destination rows reuse them.
struct copy_row_cache {
    uint32_t *rows[2];
    int32_t y[2]; // source row held by each slot, -1 for none
};

// The slot holding source row y, or -1.
static int copy_cached_slot(const copy_row_cache &cache, int32_t y)
{
    for (int k = 0; k < 2; k++)
        if (cache.y[k] == y)
            return k;
    return -1;
}

// The slot that source row y may take without losing row keep.
static int copy_free_slot(copy_row_cache &cache, int32_t y, int32_t keep)
{
    const int k = cache.y[0] == keep ? 1 : 0;
    cache.y[k] = y;
    return k;
}

static const uint32_t *copy_cached_row(copy_row_cache &cache, int32_t y, int32_t keep, const buffer *src,
                                       const copy_columns &c, int32_t n)
{
    const int held = copy_cached_slot(cache, y);
    if (held >= 0)
        return cache.rows[held];
    const int k = copy_free_slot(cache, y, keep);
    pixel_vector_call<copy_across>(cache.rows[k], src->pixels + static_cast<intptr_t>(y) * src->width, c, n);
    return cache.rows[k];
}

// Destination columns up to this many keep their sampling tables on the stack.
constexpr int32_t copy_stack_columns = 1024;
// Tables of words per column.
constexpr int32_t copy_column_words = 8;
// Each table starts on a cache line, its length rounded up to whole lines (pixel_lines_alloc):
// the vector loops load and store the weights, offsets and rows sampled across a vector at a
// time. Left to where the stack happened to be, an AVX-512 zoom took a third longer in three
// runs of four.
constexpr int32_t copy_table_words = static_cast<int32_t>(pixel_cache_line / sizeof(uint32_t));
static_assert(copy_stack_columns % copy_table_words == 0, "the stack tables fill whole lines");

// The source size left for the part of a scaled copy that a cut from size to cut destination
// pixels keeps: in proportion, to whole pixels unless the build keeps the fraction.
static double reduced_source_size(double size, int32_t cut, int32_t full)
{
    const double reduced = size * (static_cast<double>(cut) / full);
    return copy_keeps_fraction ? reduced : static_cast<int32_t>(reduced);
}

// Resampling copy. Right and bottom overhangs shrink the source size in proportion; a negative
// dstx or dsty skips the hidden columns or rows, advancing the source position over them by
// the same repeated additions, so the visible pixels are those of the unclipped copy.
static void copy_scaled(const copy_data *d)
{
    const buffer *src = d->src;
    buffer *dst = d->dst;
    int32_t w = d->dstwidth, h = d->dstheight;
    double sw = d->srcwidth, sh = d->srcheight;
    if (static_cast<int64_t>(d->dstx) + w > dst->width) {
        const int32_t cut = dst->width - d->dstx;
        sw = reduced_source_size(sw, cut, w);
        w = cut;
    }
    if (static_cast<int64_t>(d->dsty) + h > dst->height) {
        const int32_t cut = dst->height - d->dsty;
        sh = reduced_source_size(sh, cut, h);
        h = cut;
    }
    if (w <= 0 || h <= 0 || d->alpha == 0)
        return;
    const double xstep = sw / w;
    const double ystep = sh / h;
    const bool smooth = d->smooth != 0;
    const bool same = src->pixels == dst->pixels;

    // Eight tables of a word per column: x0, x1, fx, offset, weight, two rows sampled across,
    // and the load starts of the vectors sampled by permutes (one a vector). The stack holds a
    // line more than they need, so that they start on its first line. Wider copies allocate
    // them for the call; without that memory nothing is drawn and the failure is recorded.
    uint32_t stack[copy_column_words * copy_stack_columns + copy_table_words];
    const size_t table = (static_cast<size_t>(w) + copy_table_words - 1) / copy_table_words * copy_table_words;
    void *allocated = nullptr;
    uint32_t *words = static_cast<uint32_t *>(pixel_line_start(stack));
    if (w > copy_stack_columns) {
        allocated = pixel_lines_alloc(copy_column_words * sizeof(uint32_t) * table);
        if (!allocated) {
            effect_allocationfailed = true;
            return;
        }
        words = static_cast<uint32_t *>(allocated);
    }
    const auto part = [&](int k) { return words + k * table; };
    const copy_columns c = {reinterpret_cast<int32_t *>(part(0)), reinterpret_cast<int32_t *>(part(1)), part(2),
                            0, 0, 0, reinterpret_cast<int32_t *>(part(7)), part(3), part(4)};
    copy_row_cache cache = {{part(5), part(6)}, {-1, -1}};
    const int32_t lastx = src->width - 1, lasty = src->height - 1;
    double fx = d->srcx;
    for (int32_t i = 0; i < w; i++, fx += xstep) {
        c.x0[i] = static_cast<int32_t>(fx);
        c.x1[i] = c.x0[i] < lastx ? c.x0[i] + 1 : lastx;
        c.fx[i] = static_cast<uint32_t>(static_cast<int32_t>(fx * 256)) & 0xFF;
    }
    // Visible columns.
    const int32_t first = d->dstx < 0 ? -d->dstx : 0;
    const int32_t n = w - first;
    copy_columns visible = {c.x0 + first, c.x1 + first, c.fx + first, 0, 0, 0, c.base, c.offset, c.weight};
    while (visible.pairs < n && visible.x0[visible.pairs] >= 0 && visible.x0[visible.pairs] < lastx)
        visible.pairs++;
    pixel_vector_call<copy_plan>(visible, src->width, n, smooth);

    double fy = d->srcy;
    int32_t drawn = -1; // source row of the last destination row drawn by nearest sampling
    for (int32_t j = 0; j < h; j++, fy += ystep) {
        const int32_t ty = d->dsty + j;
        if (ty < 0 || n <= 0)
            continue;
        const int32_t y0 = static_cast<int32_t>(fy);
        const int32_t y1 = y0 < lasty ? y0 + 1 : lasty;
        const uint32_t fyf = static_cast<uint32_t>(static_cast<int32_t>(fy * 256)) & 0xFF;
        const uint32_t *row0 = src->pixels + static_cast<intptr_t>(y0) * src->width;
        const uint32_t *row1 = src->pixels + static_cast<intptr_t>(y1) * src->width;
        uint32_t *t = dst->pixels + static_cast<intptr_t>(ty) * dst->width + d->dstx + first;
        if (same) {
            // Rows written earlier may be sampled again: nothing is reused between rows.
            cache.y[0] = cache.y[1] = -1;
            if (ty == y0 || (smooth && ty == y1)) {
                copy_scalar_row(t, row0, row1, visible, n, fyf, smooth);
                continue;
            }
        }
        if (!smooth) {
            if (!same && y0 == drawn)
                memcpy(t, t - dst->width, static_cast<size_t>(n) * sizeof(uint32_t));
            else
                pixel_vector_call<copy_nearest>(t, row0, visible, n);
            drawn = y0;
            continue;
        }
        const uint32_t *top = copy_cached_row(cache, y0, y1, src, visible, n);
        if (fyf == 0) {
            // The lower row has weight 0 and the upper one 256: the upper row exactly.
            memcpy(t, top, static_cast<size_t>(n) * sizeof(uint32_t));
            continue;
        }
        const int held = copy_cached_slot(cache, y1);
        if (held >= 0) {
            pixel_vector_call<copy_down>(t, top, cache.rows[held], fyf, n);
        } else {
            // A new lower row (each destination row, when scaling up) is sampled across and
            // mixed down in one pass.
            const int k = copy_free_slot(cache, y1, y0);
            pixel_vector_call<copy_across_down>(cache.rows[k], row1, visible, n, top, t, fyf);
        }
    }
    pixel_lines_free(allocated);
}

void copy_new(effect *e)
{
    e->run = copy_run;
    e->params = nullptr;
    e->create = copy_new;
    e->destroy = copy_free;
    e->data = calloc(1, sizeof(copy_data));
}

void copy_run(void *data, int32_t)
{
    const copy_data *d = static_cast<const copy_data *>(data);
    if (d->dstx >= d->dst->width || d->dsty >= d->dst->height)
        return;
    if (d->srcwidth == d->dstwidth && d->srcheight == d->dstheight)
        copy_unscaled(d);
    else
        copy_scaled(d);
}

void copy_free(effect *e)
{
    free(e->data);
}
