// pixel: word-wide channel arithmetic on 0xAARRGGBB pixels shared by the effect kinds, and the
// load-time choice of each hot loop's version for the machine's instruction set.
// Each helper works on all colour channels of a word at once and is written for the vectoriser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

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

// The instruction-set levels a hot loop is compiled for: any x86-64 (SSE2), SSE4 (x86-64-v2:
// SSSE3, SSE4.1 and SSE4.2, every x86-64 CPU since about 2009), AVX2, and AVX-512 (x86-64-v4).
// Every version computes the same words.
enum pixel_level : int {
    pixel_level_plain,
    pixel_level_sse4,
    pixel_level_avx2,
    pixel_level_avx512,
    pixel_levels
};

// The level whose versions run, chosen once at start-up: the best one the machine supports,
// lowered by the environment variable VKR_PIXEL_LEVEL (plain, avx2 or avx512) when it names a
// lower one, so that benchmarks and tests can run each version on one machine.
extern pixel_level pixel_level_current;
// The best level this machine runs (plain for builds that have only the plain versions).
pixel_level pixel_machine_level();
// "plain", "sse4", "avx2" or "avx512".
const char *pixel_level_name(pixel_level level);
// Makes level current; false, changing nothing, when the machine cannot run it.
bool pixel_use_level(pixel_level level);

// The wide levels exist on x86-64 with GCC. Defining PIXEL_PLAIN_ONLY builds the plain version
// alone (for compilers without x86-64-v4 targets, and instrumented builds). On Win64 the stack
// is aligned for 16-byte vectors only: the Windows build fails when a wide level's function
// moves a 32- or 64-byte vector there with an aligned move (cmake/wide-stack.cmake).
#if !defined(PIXEL_PLAIN_ONLY) && defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PIXEL_WIDE_LEVELS 1
#define PIXEL_TARGET_SSE4 __attribute__((target("arch=x86-64-v2")))
#define PIXEL_TARGET_AVX2 __attribute__((target("avx2")))
#define PIXEL_TARGET_AVX512 __attribute__((target("arch=x86-64-v4")))
#else
#define PIXEL_WIDE_LEVELS 0
#endif

// A hot loop's body, always inlined into each level's version so that it is compiled for that
// level's instruction set.
#define PIXEL_BODY static inline __attribute__((always_inline))

// The versions of one body, one per level, and their table indexed by level.
template <auto body>
struct pixel_versions;

template <typename R, typename... A, R (*body)(A...)>
struct pixel_versions<body> {
    typedef R (*version)(A...);
    static R plain(A... a) { return body(a...); }
#if PIXEL_WIDE_LEVELS
    static PIXEL_TARGET_SSE4 R sse4(A... a) { return body(a...); }
    static PIXEL_TARGET_AVX2 R avx2(A... a) { return body(a...); }
    static PIXEL_TARGET_AVX512 R avx512(A... a) { return body(a...); }
    static constexpr version table[pixel_levels] = {plain, sse4, avx2, avx512};
#else
    static constexpr version table[pixel_levels] = {plain, plain, plain, plain};
#endif
};

// Calls the current level's version of body.
template <auto body, typename... A>
static inline auto pixel_call(A &&...a)
{
    return pixel_versions<body>::table[pixel_level_current](std::forward<A>(a)...);
}

// Bytes of a cache line, the unit in which the hot loops ask the caches for rows ahead.
constexpr size_t pixel_cache_line = 64;

// The first cache line boundary at or after p.
void *pixel_line_start(void *p);
// Working memory that the hot loops load and store a vector at a time, starting on a cache
// line: a vector across two lines costs about twice one within a line, and the C library's
// blocks start on 16 bytes (where one fell changed a blur's time by up to a sixth). Null when
// memory runs out; pixel_lines_free releases it, and does nothing with null.
void *pixel_lines_alloc(size_t bytes);
void pixel_lines_free(void *lines);

// WebAssembly cannot ask the caches for anything: __builtin_prefetch compiles to nothing there,
// and a loop that keeps count of the lines it asks for would do that work for nothing.
#if defined(__wasm__)
constexpr bool pixel_asks_ahead = false;
#else
constexpr bool pixel_asks_ahead = true;
#endif

// Asks the caches for the bytes bytes from p, a line at a time (where it can ask at all).
static inline __attribute__((always_inline)) void pixel_ask_ahead(const void *p, size_t bytes)
{
    if (!pixel_asks_ahead)
        return;
    const char *c = static_cast<const char *>(p);
    for (size_t k = 0; k < bytes; k += pixel_cache_line)
        __builtin_prefetch(c + k);
}

// Bodies written with GCC's vector types are templates over the vector width in bytes,
// body<bytes>::run: 16 for the plain and SSE4 versions, 32 for AVX2, 64 for AVX-512.
constexpr int pixel_narrow_bytes = 16;
constexpr int pixel_avx2_bytes = 32;
constexpr int pixel_avx512_bytes = 64;

// Bodies that use SSSE3's instructions (the byte shuffle pshufb, psignw) where the level has
// them are templates over the width and whether it does, body<bytes, ssse3>::run: ssse3 is
// false for the plain version alone, which serves every x86-64 CPU (SSE2), and true for SSE4
// and above (AVX-512 has no psignw at its width).
template <template <int, bool> class body, typename F = decltype(&body<pixel_narrow_bytes, false>::run)>
struct pixel_ssse3_versions;

template <template <int, bool> class body, typename R, typename... A>
struct pixel_ssse3_versions<body, R (*)(A...)> {
    typedef R (*version)(A...);
    static R plain(A... a) { return body<pixel_narrow_bytes, false>::run(a...); }
#if PIXEL_WIDE_LEVELS
    static PIXEL_TARGET_SSE4 R sse4(A... a) { return body<pixel_narrow_bytes, true>::run(a...); }
    static PIXEL_TARGET_AVX2 R avx2(A... a) { return body<pixel_avx2_bytes, true>::run(a...); }
    static PIXEL_TARGET_AVX512 R avx512(A... a) { return body<pixel_avx512_bytes, true>::run(a...); }
    static constexpr version table[pixel_levels] = {plain, sse4, avx2, avx512};
#else
    static constexpr version table[pixel_levels] = {plain, plain, plain, plain};
#endif
};

// A body over the width alone, seen as one over the width and SSSE3.
template <template <int> class body>
struct pixel_width_only {
    template <int bytes, bool>
    struct with : body<bytes> {};
};

template <template <int> class body>
using pixel_vector_versions = pixel_ssse3_versions<pixel_width_only<body>::template with>;

// Vectors of one level's width. The same bytes are seen as words (a pixel each), as 16-bit
// lanes (two to a pixel: blue and green in the low one, red and alpha in the high one) or as
// bytes. Helpers taking or returning vectors are always inlined, so no call passes a vector and
// GCC's note that wide vectors pass differently with and without AVX does not apply to the
// files that use them.
#pragma GCC diagnostic ignored "-Wpsabi"
#if PIXEL_WIDE_LEVELS
// The lanes of the x86 builtins for 16-bit multiplies, one type per width.
typedef short pixel_shorts16 __attribute__((vector_size(16)));
typedef short pixel_shorts32 __attribute__((vector_size(32)));
typedef short pixel_shorts64 __attribute__((vector_size(64)));
// The bytes of the byte shuffles, packs and widenings, one type per width.
typedef char pixel_chars16 __attribute__((vector_size(16)));
typedef char pixel_chars32 __attribute__((vector_size(32)));
typedef char pixel_chars64 __attribute__((vector_size(64)));
#endif

template <int bytes>
struct pixel_vector {
    typedef uint32_t words __attribute__((vector_size(bytes)));
    typedef uint32_t unaligned_words __attribute__((vector_size(bytes), aligned(4)));
    typedef uint16_t halves __attribute__((vector_size(bytes)));
    typedef uint8_t octets __attribute__((vector_size(bytes)));
    static constexpr int64_t pixels = bytes / sizeof(uint32_t);

    static inline __attribute__((always_inline)) words load(const uint32_t *p)
    {
        return *reinterpret_cast<const unaligned_words *>(p);
    }
    static inline __attribute__((always_inline)) void store(uint32_t *p, const words &v)
    {
        *reinterpret_cast<unaligned_words *>(p) = v;
    }
    // How many of n pixels from p come before a vector boundary: a vector stored across two
    // cache lines costs about twice one stored within a line.
    static inline int64_t lead(const uint32_t *p, int64_t n)
    {
        const uintptr_t past = reinterpret_cast<uintptr_t>(p) % bytes;
        const int64_t before = past ? static_cast<int64_t>((bytes - past) / sizeof(uint32_t)) : 0;
        return before < n ? before : n;
    }
#if PIXEL_WIDE_LEVELS
    // (a * b) >> 16 in every 16-bit lane: one instruction on x86-64 at every level.
    static inline __attribute__((always_inline)) halves mulhi(const halves &a, const halves &b)
    {
        if constexpr (bytes == pixel_avx512_bytes)
            return (halves)__builtin_ia32_pmulhuw512_mask((pixel_shorts64)a, (pixel_shorts64)b, pixel_shorts64{}, ~0u);
        else if constexpr (bytes == pixel_avx2_bytes)
            return (halves)__builtin_ia32_pmulhuw256((pixel_shorts32)a, (pixel_shorts32)b);
        else
            return (halves)__builtin_ia32_pmulhuw128((pixel_shorts16)a, (pixel_shorts16)b);
    }
    // The bytes of one half of each 128 bits of a and b (part 0 the low half, 1 the high),
    // interleaved: a's in the low byte of each 16-bit lane.
    template <int part>
    static inline __attribute__((always_inline)) octets interleave(const words &a, const words &b)
    {
        if constexpr (bytes == pixel_avx512_bytes)
            return (octets)(part ? __builtin_ia32_punpckhbw512_mask((pixel_chars64)a, (pixel_chars64)b,
                                                                    pixel_chars64{}, ~0ull)
                                 : __builtin_ia32_punpcklbw512_mask((pixel_chars64)a, (pixel_chars64)b,
                                                                    pixel_chars64{}, ~0ull));
        else if constexpr (bytes == pixel_avx2_bytes)
            return (octets)(part ? __builtin_ia32_punpckhbw256((pixel_chars32)a, (pixel_chars32)b)
                                 : __builtin_ia32_punpcklbw256((pixel_chars32)a, (pixel_chars32)b));
        else
            return (octets)(part ? __builtin_ia32_punpckhbw128((pixel_chars16)a, (pixel_chars16)b)
                                 : __builtin_ia32_punpcklbw128((pixel_chars16)a, (pixel_chars16)b));
    }
    // In every 16-bit lane, x's two bytes (unsigned) times y's two (signed), the products summed.
    static inline __attribute__((always_inline)) halves madd(const octets &x, const octets &y)
    {
        if constexpr (bytes == pixel_avx512_bytes)
            return (halves)__builtin_ia32_pmaddubsw512_mask((pixel_chars64)x, (pixel_chars64)y, pixel_shorts64{}, ~0u);
        else if constexpr (bytes == pixel_avx2_bytes)
            return (halves)__builtin_ia32_pmaddubsw256((pixel_chars32)x, (pixel_chars32)y);
        else
            return (halves)__builtin_ia32_pmaddubsw128((pixel_chars16)x, (pixel_chars16)y);
    }
    // a negated where b is negative, zeroed where b is zero and kept elsewhere, lane by lane
    // (psignw, which x86 has for 128 and 256 bits only).
    static inline __attribute__((always_inline)) halves sign(const halves &a, const halves &b)
    {
        static_assert(bytes != pixel_avx512_bytes, "no psignw for 512 bits");
        if constexpr (bytes == pixel_avx2_bytes)
            return (halves)__builtin_ia32_psignw256((pixel_shorts32)a, (pixel_shorts32)b);
        else
            return (halves)__builtin_ia32_psignw128((pixel_shorts16)a, (pixel_shorts16)b);
    }
    // The bytes of a negated where b's are negative, zeroed where b's are zero (psignb, at 128
    // and 256 bits).
    static inline __attribute__((always_inline)) octets sign_bytes(const octets &a, const octets &b)
    {
        static_assert(bytes != pixel_avx512_bytes, "no psignb for 512 bits");
        if constexpr (bytes == pixel_avx2_bytes)
            return (octets)__builtin_ia32_psignb256((pixel_chars32)a, (pixel_chars32)b);
        else
            return (octets)__builtin_ia32_psignb128((pixel_chars16)a, (pixel_chars16)b);
    }
    // The signed 16-bit lanes of low and high as signed bytes, saturated, laid out as pack's.
    static inline __attribute__((always_inline)) octets pack_signed(const halves &low, const halves &high)
    {
        if constexpr (bytes == pixel_avx512_bytes)
            return (octets)__builtin_ia32_packsswb512_mask((pixel_shorts64)low, (pixel_shorts64)high, pixel_chars64{},
                                                           ~0ull);
        else if constexpr (bytes == pixel_avx2_bytes)
            return (octets)__builtin_ia32_packsswb256((pixel_shorts32)low, (pixel_shorts32)high);
        else
            return (octets)__builtin_ia32_packsswb128((pixel_shorts16)low, (pixel_shorts16)high);
    }
    // The 16-bit lanes of low and high (each at most 255) as bytes, in each 128 bits low's and
    // then high's, as the packing instructions lay them out.
    static inline __attribute__((always_inline)) octets pack(const halves &low, const halves &high)
    {
        if constexpr (bytes == pixel_avx512_bytes)
            return (octets)__builtin_ia32_packuswb512_mask((pixel_shorts64)low, (pixel_shorts64)high, pixel_chars64{},
                                                           ~0ull);
        else if constexpr (bytes == pixel_avx2_bytes)
            return (octets)__builtin_ia32_packuswb256((pixel_shorts32)low, (pixel_shorts32)high);
        else
            return (octets)__builtin_ia32_packuswb128((pixel_shorts16)low, (pixel_shorts16)high);
    }
#endif
    // Each channel times its pixel's weight k (up to 257, in both of its lanes) >> 8. Blue and
    // red, in the low bytes of the lanes, come out in place; green and alpha, in the high
    // bytes, come out in the low bytes (scaled_high_down) or in place (scaled_high). A channel
    // times a weight stays below 2^16, so without x86's multiply-high (ARM, the web, the
    // sanitizer builds) the 16-bit product itself is exact.
    static inline __attribute__((always_inline)) halves scaled_low(const halves &p, const halves &k)
    {
#if PIXEL_WIDE_LEVELS
        return mulhi(p << 8, k);
#else
        return ((p & 0xFF) * k) >> 8;
#endif
    }
    static inline __attribute__((always_inline)) halves scaled_high_down(const halves &p, const halves &k)
    {
#if PIXEL_WIDE_LEVELS
        return mulhi(p & 0xFF00, k);
#else
        return ((p >> 8) * k) >> 8;
#endif
    }
    static inline __attribute__((always_inline)) halves scaled_high(const halves &p, const halves &k)
    {
        return scaled_high_down(p, k) << 8;
    }
    // Each channel of a times ka >> 8 plus the same channel of b times kb >> 8, for weights
    // under which no channel's two terms sum past 255.
    static inline __attribute__((always_inline)) words mix(const words &a, const halves &ka, const words &b,
                                                           const halves &kb)
    {
        const halves ah = (halves)a, bh = (halves)b;
        return (words)((scaled_low(ah, ka) + scaled_low(bh, kb)) |
                       (scaled_high_down(ah, ka) + scaled_high_down(bh, kb)) << 8);
    }
    // pixel_scale of every pixel; the alpha byte holds its own product.
    static inline __attribute__((always_inline)) words scaled(const words &p, const halves &k)
    {
        return (words)(scaled_low((halves)p, k) | scaled_high((halves)p, k));
    }
    // pixel_add of every pixel, byte by byte: the masked channels x and y are even, so
    // min(255, x + y + 1) is y + min(x, 254 - y) with the lowest bit set. 254 - y is the
    // complement of b under the mask, so nothing but b is complemented (with b loop-invariant,
    // nothing at all: a complement of the loop's own data would be an AVX-512 ternary-logic
    // instruction that waits for the previous iteration's result in its destination).
    static inline __attribute__((always_inline)) words add(const words &a, const words &b)
    {
        const octets x = (octets)(a & 0xFEFEFE), y = (octets)(b & 0xFEFEFE);
        const octets room = (octets)(~b & 0xFEFEFE);
        return (words)(y + (x < room ? x : room)) | (pixel_alpha_opaque | 0x010101);
    }
};

// Calls the current level's version of a vector body.
template <template <int> class body, typename... A>
static inline auto pixel_vector_call(A &&...a)
{
    return pixel_vector_versions<body>::table[pixel_level_current](std::forward<A>(a)...);
}
template <template <int, bool> class body, typename... A>
static inline auto pixel_ssse3_call(A &&...a)
{
    return pixel_ssse3_versions<body>::table[pixel_level_current](std::forward<A>(a)...);
}
