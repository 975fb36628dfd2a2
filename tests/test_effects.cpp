// test_effects: the eight effect kinds. Each kind is checked on its documented examples and
// against a slow per-pixel reference, written here straight from the kind's definition, over
// randomized records (sizes, positions past every edge, all modes and alphas, src == dst).
// ctest runs the program once per level of the hot loops (VKR_PIXEL_LEVEL = plain, sse4, avx2,
// avx512); a level the machine cannot run is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effects/blur.h"
#include "effects/effect.h"
#include "effects/pixel.h"

namespace {

// ---- the level under test ----------------------------------------------------------------

// The level VKR_PIXEL_LEVEL asks for, or the machine's own when it is not set.
pixel_level requested_level()
{
    // With the variable unset, name is null, the loop's first check ends it and the machine's own
    // level is returned. An unknown name also falls through to that level, but then
    // DrawWithTheRequestedLevel fails, because the name in the variable matches no level's name.
    const char *name = getenv("VKR_PIXEL_LEVEL");
    for (int level = pixel_level_plain; name && level < pixel_levels; level++)
        if (strcmp(name, pixel_level_name(static_cast<pixel_level>(level))) == 0)
            return static_cast<pixel_level>(level);
    return pixel_machine_level();
}

// Skips every test of a run whose level the machine cannot run.
class level_environment : public testing::Environment {
  public:
    void SetUp() override
    {
        // The levels are compared as numbers, so the enum has to stay ordered from the least to
        // the most demanding. A skip raised in a global environment's SetUp applies to the whole
        // run, so no test draws with a level the processor lacks.
        if (requested_level() > pixel_machine_level())
            GTEST_SKIP() << "this machine runs levels up to " << pixel_level_name(pixel_machine_level()) << ", not "
                         << pixel_level_name(requested_level());
    }
};
// The constant exists only so that the registration runs during static initialisation, before the
// tests start and without a main of its own. GoogleTest takes ownership of the environment and
// deletes it, so nothing here may delete it.
testing::Environment *const level_environment_added = testing::AddGlobalTestEnvironment(new level_environment);

// The run draws with the level it asked for, and no level above the machine's can be chosen.
TEST(Effects, DrawWithTheRequestedLevel)
{
    const char *name = getenv("VKR_PIXEL_LEVEL");
    // Comparing the names as text catches a misspelt level. requested_level would quietly turn it
    // into the machine's level, and the comparison of levels below would then pass.
    if (name) {
        EXPECT_STREQ(pixel_level_name(pixel_level_current), name);
    }
    EXPECT_EQ(pixel_level_current, requested_level());
    // Remembered so that the refused call can be shown to leave the level alone, and so that the
    // test can put it back. The level is global state which later tests in the run draw with.
    const pixel_level current = pixel_level_current;
    // One past the machine's level must be refused even when the machine runs the highest level
    // and the value names no level at all.
    EXPECT_FALSE(pixel_use_level(static_cast<pixel_level>(pixel_machine_level() + 1)));
    EXPECT_EQ(pixel_level_current, current);
    EXPECT_TRUE(pixel_use_level(pixel_level_plain));
    // Has to come last: the line before switched to plain, and without this call the tests that
    // follow would exercise the plain loops whatever level was asked for.
    EXPECT_TRUE(pixel_use_level(current));
}

// ---- pixels and images -------------------------------------------------------------------

uint32_t byte_of(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// Packs bytes as 0xAARRGGBB. The arguments are not masked, so each must be at most 255 or it would
// spill into the channel above.
uint32_t make_pixel(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// An image that owns its pixels and lends a buffer record to the effects.
struct image {
    // Must be declared before buf, because members are initialised in declaration order and buf
    // takes px.data(). The vector may be refilled at the same size but must not grow, or buf would
    // point at freed storage.
    std::vector<uint32_t> px;
    buffer buf;
    image(int32_t w, int32_t h, uint32_t fill = 0) : px(static_cast<size_t>(w) * h, fill), buf{px.data(), w, h} {}
    // A default copy would leave buf pointing into the other image's pixels, and the effect and
    // its reference would then draw on the same memory. Here the copy's buffer points at its own
    // vector.
    image(const image &o) : px(o.px), buf{px.data(), o.buf.width, o.buf.height} {}
    // Assignment is deleted for the same reason: the default one would copy the other image's
    // pixel pointer into buf.
    image &operator=(const image &) = delete;
    uint32_t &at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * buf.width + x]; }
};

// One generator shared by the whole program. The fixed seed makes a failing run repeatable, but
// the records a test draws depend on the tests that ran before it, so running one test alone gives
// it other records.
std::mt19937 &rng()
{
    static std::mt19937 gen(20240601);
    return gen;
}

// Both ends are included, and lo must not exceed hi. Callers that derive a bound, such as a width
// minus a rectangle's size, have to keep it from going below lo.
int32_t rand_in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng()); }

// A byte that is often at an extreme, so saturation and the exact edge cases come up.
uint32_t rand_byte()
{
    // Half of the draws are extremes or the middle: 0, 255 and the pair 127 or 128 take one sixth
    // each. The other half are uniform over the whole byte.
    switch (rand_in(0, 5)) {
    case 0: return 0;
    case 1: return 255;
    case 2: return static_cast<uint32_t>(rand_in(0, 1)) + 127;
    default: return static_cast<uint32_t>(rand_in(0, 255));
    }
}

uint32_t rand_pixel()
{
    return make_pixel(rand_byte(), rand_byte(), rand_byte(), rand_byte());
}

// Overwrites the pixels in place, so the vector keeps its storage and img.buf stays valid.
void fill_random(image &img)
{
    for (auto &p : img.px)
        p = rand_pixel();
}

// Tests compare pixels through this text so that a failure prints the channels in hexadecimal
// instead of one decimal number.
std::string hex(uint32_t v)
{
    char s[16];
    snprintf(s, sizeof s, "0x%08X", v);
    return s;
}

// First differing pixel, or an empty string when the images agree.
std::string first_difference(const image &got, const image &want)
{
    // Both images must have the same size, since only got's length bounds the loop and positions
    // come from got's width. Index 6 in an image 4 wide is reported as pixel (2, 1).
    for (size_t i = 0; i < got.px.size(); i++) {
        if (got.px[i] != want.px[i])
            return "pixel (" + std::to_string(i % got.buf.width) + ", " +
                   std::to_string(i / got.buf.width) + "): got " + hex(got.px[i]) + ", want " + hex(want.px[i]);
    }
    return "";
}

// Two copies of the same scene, one for the effect and one for the reference.
struct world {
    image src, dst;
    bool same; // the effect reads and writes one buffer
    // Both images are copied, so two worlds built from the same pair start equal and share no
    // pixels. One can then go to the effect and the other to the reference.
    world(const image &s, const image &d, bool same_buffer) : src(s), dst(d), same(same_buffer) {}
    // With same set, the effect reads from the buffer it writes to, and the src image goes unused.
    buffer *source() { return same ? &dst.buf : &src.buf; }
};

// ---- references, straight from the definitions ------------------------------------------

uint32_t sat_add(uint32_t a, uint32_t b) { return std::min(255u, (a & 0xFE) + (b & 0xFE) + 1); }

// Clips one pixel at a time against the destination only, so the source rectangle must lie inside
// the source image. Pixels are handled row by row from the top left, and within one buffer later
// reads see earlier writes. That order is part of the expected result.
void ref_copy_unscaled(const copy_data &d)
{
    const int32_t w = d.dst->width, h = d.dst->height;
    const uint32_t alpha = d.alpha;
    for (int32_t j = 0; j < d.srcheight; j++) {
        for (int32_t i = 0; i < d.srcwidth; i++) {
            const int32_t tx = d.dstx + i, ty = d.dsty + j;
            if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                continue;
            uint32_t &dp = d.dst->pixels[static_cast<size_t>(ty) * w + tx];
            // Modes above 2 draw nothing. An alpha of 0 draws nothing in modes 0 and 1, not even
            // the opaque alpha byte they would otherwise store.
            if (d.mode > 2 || (alpha == 0 && d.mode != 2))
                continue;
            // Mode 2 replaces the destination, so alpha 0 clears it to fully transparent 0 rather
            // than to opaque black. The source is not read.
            if (d.mode == 2 && alpha == 0) {
                dp = 0;
                continue;
            }
            const uint32_t s = d.src->pixels[static_cast<size_t>(d.srcy + j) * d.src->width + d.srcx + i];
            // At full alpha, replacing keeps the source's own alpha byte: 0x12345678 arrives
            // unchanged. At any lower non-zero alpha the pixel comes out opaque, so this case
            // can't be folded into the formula below.
            if (d.mode == 2 && alpha == 255) {
                dp = s;
                continue;
            }
            // Combined weight of the source pixel's alpha and the record's alpha, from 0 to 256.
            // The + 1 on each makes 255 count as a full 256: 255 and 255 give 256, while a source
            // alpha of 0x80 with 255 gives 129.
            const uint32_t k = ((byte_of(s, 24) + 1) * (alpha + 1)) >> 8;
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = byte_of(s, shift), dc = byte_of(dp, shift);
                uint32_t v;
                // The two blend weights add up to 257, which makes both ends exact: k = 256 leaves
                // the destination a weight of 1, which shifts to 0, and k = 1 leaves it 256, which
                // keeps it whole. Half red 0x80FF0000 over blue has k = 129, so red is 255 * 129
                // >> 8 = 128 and blue 255 * 128 >> 8 = 127.
                if (d.mode == 0)
                    v = ((sc * k) >> 8) + ((dc * (257 - k)) >> 8);
                else if (d.mode == 1)
                    v = sat_add((sc * k) >> 8, dc);
                else
                    v = (sc * k) >> 8;
                out |= v << shift;
            }
            dp = out;
        }
    }
}

// Cuts the rectangle at the right and bottom before it works out the steps, then walks the source
// with running positions. Mode plays no part, and alpha matters only as zero or not zero.
void ref_copy_scaled(const copy_data &d)
{
    int32_t W = d.dstwidth, H = d.dstheight, sw = d.srcwidth, sh = d.srcheight;
    // The source shrinks in proportion to the cut and is truncated to whole pixels, so the step
    // can change slightly. 333 columns over 800, cut to 400, become 166, and the step goes from
    // 0.41625 to 0.415.
    if (d.dstx + W > d.dst->width) {
        const int32_t cut = d.dst->width - d.dstx;
        sw = static_cast<int32_t>(sw * (static_cast<double>(cut) / W));
        W = cut;
    }
    if (d.dsty + H > d.dst->height) {
        const int32_t cut = d.dst->height - d.dsty;
        sh = static_cast<int32_t>(sh * (static_cast<double>(cut) / H));
        H = cut;
    }
    // Must stand before the steps are computed, because they divide by W and H.
    if (d.alpha == 0 || W <= 0 || H <= 0)
        return;
    // Source pixels per destination pixel, below 1 for a zoom and above 1 for a shrink.
    const double xstep = static_cast<double>(sw) / W, ystep = static_cast<double>(sh) / H;
    // Clamps to the last column and row of the image, not of the source rectangle. A bilinear
    // neighbour may therefore come from just outside the rectangle. There is no lower clamp, so
    // srcx and srcy must not be negative.
    auto src = [&](int32_t x, int32_t y) {
        x = std::min(x, d.src->width - 1);
        y = std::min(y, d.src->height - 1);
        return d.src->pixels[static_cast<size_t>(y) * d.src->width + x];
    };
    // Positions are built up by repeated addition. A product such as j * ystep can round
    // differently and land on another pixel after truncation, which would break an exact
    // comparison.
    double fy = d.srcy;
    for (int32_t j = 0; j < H; j++) {
        double fx = d.srcx;
        for (int32_t i = 0; i < W; i++) {
            const int32_t tx = d.dstx + i, ty = d.dsty + j;
            // Only the left and top need a test, since the other two edges were cut above. A
            // skipped pixel still advances fx, so the visible part shows the same source columns
            // it would show if nothing were hidden.
            if (tx >= 0 && ty >= 0) {
                const int32_t x0 = static_cast<int32_t>(fx), y0 = static_cast<int32_t>(fy);
                uint32_t out;
                if (d.smooth == 0) {
                    out = src(x0, y0);
                } else {
                    // The fraction of the position in 256ths: fx = 1.5 gives 384, and 384 % 256 =
                    // 128, which is halfway.
                    const uint32_t fxf = static_cast<uint32_t>(static_cast<int32_t>(fx * 256) % 256);
                    const uint32_t fyf = static_cast<uint32_t>(static_cast<int32_t>(fy * 256) % 256);
                    const uint32_t p00 = src(x0, y0), p01 = src(x0 + 1, y0);
                    const uint32_t p10 = src(x0, y0 + 1), p11 = src(x0 + 1, y0 + 1);
                    out = 0;
                    // Alpha is interpolated like the colours, and each product is truncated on its
                    // own. Halfway between two bytes of 255 gives 127 + 127 = 254, so a smooth
                    // copy of an opaque image need not stay opaque.
                    for (int shift = 0; shift < 32; shift += 8) {
                        const uint32_t top = ((byte_of(p00, shift) * (256 - fxf)) >> 8) + ((byte_of(p01, shift) * fxf) >> 8);
                        const uint32_t bottom = ((byte_of(p10, shift) * (256 - fxf)) >> 8) + ((byte_of(p11, shift) * fxf) >> 8);
                        out |= (((top * (256 - fyf)) >> 8) + ((bottom * fyf) >> 8)) << shift;
                    }
                }
                // Stored at once, so when source and destination are one buffer, later samples
                // read pixels this copy has already written.
                d.dst->pixels[static_cast<size_t>(ty) * d.dst->width + tx] = out;
            }
            fx += xstep;
        }
        fy += ystep;
    }
}

void ref_copy(const copy_data &d)
{
    // Beyond skipping work, this protects the scaled path's divisions: once dstx is below the
    // width, dstx + W can exceed it only if W is positive. Without the return, a width of 0 past
    // the right edge would divide by zero. The same holds for rows.
    if (d.dstx >= d.dst->width || d.dsty >= d.dst->height)
        return;
    // Both sizes must match for the unscaled path. One differing side is enough to switch to
    // scaling, where mode is ignored and smooth begins to matter.
    if (d.srcwidth == d.dstwidth && d.srcheight == d.dstheight)
        ref_copy_unscaled(d);
    else
        ref_copy_scaled(d);
}

// Runs the copy d within one buffer (src and dst both mine) and the reference copy within a copy
// of mine; returns where the two results first differ, or "".
std::string copy_within_against_reference(image &mine, copy_data d)
{
    // Must be copied before copy_run changes mine, or the reference would start from pixels
    // already drawn.
    image theirs(mine);
    copy_data r = d;
    // The src and dst the caller put in the record are overwritten, so callers may leave them
    // null.
    d.src = d.dst = &mine.buf;
    r.src = r.dst = &theirs.buf;
    copy_run(&d, 0);
    ref_copy(r);
    return first_difference(mine, theirs);
}

// Does no clipping, so the rectangle must lie inside the destination. A width or height of 0 or
// less leaves the loops empty.
void ref_add(const add_data &d)
{
    const uint32_t ca = byte_of(d.color, 24);
    for (int32_t j = 0; j < d.height; j++) {
        for (int32_t i = 0; i < d.width; i++) {
            uint32_t &p = d.dst->pixels[static_cast<size_t>(d.y + j) * d.dst->width + d.x + i];
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                // The colour is scaled by its own alpha first: 0x80FFFFFF gives 255 * 129 >> 8 =
                // 128 per channel. sat_add then drops both low bits and adds 1, so 0x10 becomes
                // 0x10 + 0x80 + 1 = 0x91. Adding nothing still turns an even byte odd.
                const uint32_t q = (byte_of(d.color, shift) * (ca + 1)) >> 8;
                out |= sat_add(byte_of(p, shift), q) << shift;
            }
            p = out;
        }
    }
}

// Box filter along columns (vertical) or rows, each window clamped to the line's ends. Each
// line is extended by its end pixels and summed once from its start, so a window's sum is the
// difference of two of those running totals.
void ref_blur(const blur_data &d, bool vertical)
{
    const int32_t w = d.dst->width, h = d.dst->height;
    // The input is copied first, so a blur within one buffer still averages the original pixels.
    // Only the destination's width times its height is read, so the source must have the same
    // width and at least as many rows.
    const std::vector<uint32_t> in(d.src->pixels, d.src->pixels + static_cast<size_t>(w) * h);
    if (d.size <= 2) {
        std::copy(in.begin(), in.end(), d.dst->pixels);
        return;
    }
    // For an even size the window leans towards the end of the line. Size 4 has one pixel before
    // and two after, so in the column 0, 3, 6, 9 the first window is 0, 0, 3, 6, with sum 9 and
    // result 2.
    const int32_t before = (d.size - 1) / 2;
    const int32_t n = vertical ? h : w, lines = vertical ? w : h;
    // Maps a line and a position along it to a pixel index, so the same loops serve both
    // directions.
    auto at = [&](int32_t line, int32_t p) -> size_t {
        return vertical ? static_cast<size_t>(p) * w + line : static_cast<size_t>(line) * w + p;
    };
    // One entry more than the extended line has pixels. total[0] is never written and stays 0, so
    // the vector can be reused for each line and channel without clearing.
    std::vector<int64_t> total(static_cast<size_t>(n) + d.size + 1);
    for (int32_t line = 0; line < lines; line++) {
        // The channels are merged in one at a time with |=, so old pixels have to be cleared
        // first. Their values are already held in in.
        for (int32_t p = 0; p < n; p++)
            d.dst->pixels[at(line, p)] = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // total[k] = the sum of positions -before .. k - before - 1, each clamped to the line.
            for (int32_t k = 0; k < n + d.size; k++)
                total[k + 1] = total[k] + byte_of(in[at(line, std::clamp(k - before, 0, n - 1))], shift);
            // The difference covers exactly size positions, from p - before on. Always dividing by
            // the full size is right at the ends too, because the clamped end pixels are counted
            // as often as they repeat.
            for (int32_t p = 0; p < n; p++)
                d.dst->pixels[at(line, p)] |= static_cast<uint32_t>((total[p + d.size] - total[p]) / d.size) << shift;
        }
    }
}

// The source line is either outside the run or copied onto itself, so the order in which pixels
// are written can't change what is read.
void ref_stretch(const stretch_data &d, bool horizontal)
{
    // A positive length starts at position and includes it; a negative one covers the lines just
    // before it. Position 5 with length 3 gives 5 to 7, and with length -3 gives 2 to 4. Length 0
    // gives first = 5 and last = 4, an empty run.
    const int32_t first = d.length > 0 ? d.position : d.position + d.length;
    const int32_t last = d.length > 0 ? d.position + d.length - 1 : d.position - 1;
    const int32_t w = d.dst->width;
    for (int32_t y = 0; y < d.dst->height; y++) {
        for (int32_t x = 0; x < w; x++) {
            const int32_t line = horizontal ? x : y;
            if (line >= first && line <= last)
                d.dst->pixels[static_cast<size_t>(y) * w + x] =
                    horizontal ? d.dst->pixels[static_cast<size_t>(y) * w + d.position]
                               : d.dst->pixels[static_cast<size_t>(d.position) * w + x];
        }
    }
}

void ref_stripes(const stripes_data &d, bool vertical)
{
    for (int32_t j = 0; j < d.height; j++) {
        for (int32_t i = 0; i < d.width; i++) {
            // The mask is indexed from the rectangle's corner, not the image's: its first byte
            // belongs to column d.x or row d.y.
            const uint32_t m = d.mask[vertical ? i : j];
            uint32_t &p = d.dst->pixels[static_cast<size_t>(d.y + j) * d.dst->width + d.x + i];
            if (m == 255)
                continue;
            // A mask of 255 was skipped above so that the pixel keeps its alpha, since the general
            // formula would make it opaque. For 0 the formula would give the same opaque black as
            // this shortcut.
            if (m == 0) {
                p = 0xFF000000;
                continue;
            }
            // The mask byte scales the colours by (m + 1) / 256, and the result is opaque: m = 127
            // on 255 gives 255 * 128 >> 8 = 127.
            uint32_t out = 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8)
                out |= ((byte_of(p, shift) * (m + 1)) >> 8) << shift;
            p = out;
        }
    }
}

// ---- the kinds' constructors and free functions ------------------------------------------

struct kind {
    const char *name;
    effect_create create;
    effect_func run;
    effect_destroy destroy;
    // Needed because effect.data is untyped: the constructor test has to know how many bytes to
    // compare with zero.
    size_t record_size;
    bool keeps_params; // the blur constructors leave params as they find it
};

// The order of the fields follows kind. A new effect kind needs a row here to have its constructor
// checked.
const kind kinds[] = {
    {"copy", copy_new, copy_run, copy_free, sizeof(copy_data), false},
    {"add", add_new, add_run, add_free, sizeof(add_data), false},
    {"verticalblur", verticalblur_new, verticalblur_run, verticalblur_free, sizeof(blur_data), true},
    {"horizontalblur", horizontalblur_new, horizontalblur_run, horizontalblur_free, sizeof(blur_data), true},
    {"horizontalstretch", horizontalstretch_new, horizontalstretch_run, horizontalstretch_free, sizeof(stretch_data), false},
    {"verticalstretch", verticalstretch_new, verticalstretch_run, verticalstretch_free, sizeof(stretch_data), false},
    {"verticalstripes", verticalstripes_new, verticalstripes_run, verticalstripes_free, sizeof(stripes_data), false},
    {"horizontalstripes", horizontalstripes_new, horizontalstripes_run, horizontalstripes_free, sizeof(stripes_data), false},
};

// Only its address matters: it marks params so that a constructor that leaves the field alone can
// be told from one that sets it to null.
void sentinel_params(void *, int32_t) {}

TEST(Effects, ConstructorsFillTheRecordAndAZeroedParameterRecord)
{
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        effect e{};
        // Set before create runs. If params started as null, the kinds that keep it and the kinds
        // that clear it would look the same.
        e.params = sentinel_params;
        k.create(&e);
        EXPECT_EQ(e.run, k.run);
        EXPECT_EQ(e.create, k.create);
        EXPECT_EQ(e.destroy, k.destroy);
        EXPECT_EQ(e.params, k.keeps_params ? sentinel_params : nullptr);
        // Fatal on purpose, because the memcmp below would otherwise read through a null pointer.
        ASSERT_NE(e.data, nullptr);
        const std::vector<unsigned char> zero(k.record_size, 0);
        // Compares the raw bytes of the whole record, padding included, so the constructors must
        // zero the allocation itself and not just each field.
        EXPECT_EQ(memcmp(e.data, zero.data(), k.record_size), 0);
        // Goes through the kind's own function because e is a local variable and did not come from
        // effect_new.
        k.destroy(&e);
    }
}

// Whether glibc's own allocator serves the program, so that its counts can be read: not under a
// sanitizer, which replaces it.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define HEAP_MEASURED 1
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#undef HEAP_MEASURED
#endif
#endif
#endif

#ifdef HEAP_MEASURED
constexpr bool heap_measured = true;
#else
constexpr bool heap_measured = false; // a sanitizer build's leak checker judges the frees
#endif

// Bytes glibc's allocator hands out to the program right now; 0 where that cannot be read.
size_t heap_in_use()
{
#ifdef HEAP_MEASURED
    // A large block may be served from the heap or from its own memory mapping, and glibc counts
    // the two separately. Adding both finds the mask wherever it was placed.
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

// Freeing a stripes effect, alone or through the list, gives back its mask with its record; one
// without a mask frees cleanly too.
TEST(Effects, StripesReleaseTheirMaskAndCopeWithoutOne)
{
    // Large enough to stand out from the small blocks that stay counted after being freed.
    constexpr size_t mask_bytes = 1 << 20;
    for (effect_create create : {verticalstripes_new, horizontalstripes_new}) {
        SCOPED_TRACE(create == verticalstripes_new ? "vertical" : "horizontal");
        // Small freed blocks stay counted while glibc caches them; the mask's megabyte shows.
        const size_t before = heap_in_use();
        effect *alone = effect_new(create, nullptr);
        // Ownership passes to the effect, whose free function releases the mask, so it must come
        // from the C allocator and may not be freed here as well.
        static_cast<stripes_data *>(alone->data)->mask = static_cast<uint8_t *>(calloc(mask_bytes, 1));
        const size_t holding = heap_in_use();
        effect_free(alone);
        const size_t after_alone = heap_in_use();
        effect *listed = effect_new(create, nullptr);
        static_cast<stripes_data *>(listed->data)->mask = static_cast<uint8_t *>(calloc(mask_bytes, 1));
        // The new list node holds the effect, so freeing the list has to release the node, the
        // effect, its record and the mask.
        effectlist_free(effectlistentry_new(listed, nullptr));
        const size_t after_list = heap_in_use();
        effect_free(effect_new(create, nullptr)); // no mask: nothing to give back but the record
        // When the heap can't be read, each count is 0 and the first check would fail. The frees
        // above still run, which is what a leak checker needs.
        if (heap_measured) {
            // Shows that the measurement really sees the mask. Without it, the two checks below
            // could pass on counts that never moved.
            EXPECT_GE(holding, before + mask_bytes);
            EXPECT_LT(after_alone, before + mask_bytes);
            EXPECT_LT(after_list, before + mask_bytes);
        }
    }
}

// ---- copy ---------------------------------------------------------------------------------

struct pixel_case {
    const char *name;
    uint8_t mode, alpha;
    uint32_t src, dst, want;
};

TEST(Copy, UnscaledModesOnOnePixel)
{
    // Worked example for replacing at alpha 254 with white: k = 256 * 255 >> 8 = 255, each colour
    // is 255 * 255 >> 8 = 254, and the result is 0xFFFEFEFE. In the row that adds black, each
    // colour byte only has its low bit set, so 0x34 becomes 0x35.
    const pixel_case cases[] = {
        {"replace alpha 255 keeps translucent words", 2, 255, 0x12345678, 0xFFFFFFFF, 0x12345678},
        {"replace alpha 254 white", 2, 254, 0xFFFFFFFF, 0, 0xFFFEFEFE},
        {"replace alpha 127 white", 2, 127, 0xFFFFFFFF, 0, 0xFF7F7F7F},
        {"replace alpha 0 clears", 2, 0, 0xFFFFFFFF, 0xFF123456, 0x00000000},
        {"blend opaque white over black", 0, 255, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF},
        {"blend transparent source keeps colour", 0, 255, 0x00FFFFFF, 0xFF336699, 0xFF336699},
        {"blend half red over blue", 0, 255, 0x80FF0000, 0xFF0000FF, 0xFF80007F},
        {"blend alpha 127 white over black", 0, 127, 0xFFFFFFFF, 0xFF000000, 0xFF7F7F7F},
        {"blend alpha 0 draws nothing", 0, 0, 0xFFFFFFFF, 0x00123456, 0x00123456},
        {"add saturates", 1, 255, 0xFF808080, 0xFF808080, 0xFFFFFFFF},
        {"add below saturation", 1, 255, 0xFF404040, 0xFF101010, 0xFF515151},
        {"add black makes channels odd", 1, 255, 0xFF000000, 0x12345678, 0xFF355779},
        {"add alpha 0 draws nothing", 1, 0, 0xFFFFFFFF, 0x00123456, 0x00123456},
        {"mode 3 draws nothing", 3, 255, 0xFFFFFFFF, 0x00123456, 0x00123456},
        {"mode 200 draws nothing", 200, 0, 0xFFFFFFFF, 0x00123456, 0x00123456},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        image src(1, 1, c.src), dst(1, 1, c.dst);
        copy_data d{};
        d.src = &src.buf;
        d.dst = &dst.buf;
        // Equal source and destination sizes are what select the unscaled path, the only one where
        // mode counts.
        d.srcwidth = d.dstwidth = d.srcheight = d.dstheight = 1;
        d.mode = c.mode;
        d.alpha = c.alpha;
        copy_run(&d, 0);
        EXPECT_EQ(hex(dst.px[0]), hex(c.want));
    }
}

TEST(Copy, UnscaledCutsAtTheLeftEdge)
{
    image src(300, 1), dst(400, 1, 0xFF000000);
    for (int32_t x = 0; x < 300; x++)
        src.at(x, 0) = 0xFF000000 | static_cast<uint32_t>(x);
    copy_data d{};
    d.src = &src.buf;
    d.dst = &dst.buf;
    // 199 of the 250 columns fall off the left side, so source columns 199 to 249 land on 0 to 50,
    // and column 51 is the first one left untouched.
    d.dstx = -199;
    d.srcwidth = d.dstwidth = 250;
    d.srcheight = d.dstheight = 1;
    d.alpha = 255;
    d.mode = copy_mode_replace;
    copy_run(&d, 0);
    for (int32_t x = 0; x <= 50; x++)
        EXPECT_EQ(dst.at(x, 0), 0xFF000000 | static_cast<uint32_t>(199 + x));
    EXPECT_EQ(dst.at(51, 0), 0xFF000000u);
}

TEST(Copy, NothingIsDrawnFromPastTheRightOrBottomEdge)
{
    struct place { const char *name; int32_t dstx, dsty, dstwidth; };
    // The first two places keep dstwidth equal to srcwidth and take the unscaled path. The third
    // asks for 3 columns from 2 and so checks the same rule for a scaled copy.
    const place places[] = {{"dstx = width", 4, 0, 2}, {"dsty = height", 0, 4, 2}, {"far right", 9, 0, 3}};
    for (const auto &p : places) {
        for (uint8_t mode = 0; mode < 3; mode++) {
            SCOPED_TRACE(std::string(p.name) + " mode " + std::to_string(mode));
            image src(8, 8, 0xFFFFFFFF), dst(4, 4, 0x01020304);
            copy_data d{};
            d.src = &src.buf;
            d.dst = &dst.buf;
            d.dstx = p.dstx;
            d.dsty = p.dsty;
            d.srcwidth = d.srcheight = d.dstheight = 2;
            d.dstwidth = p.dstwidth;
            d.alpha = 255;
            d.mode = mode;
            copy_run(&d, 0);
            EXPECT_EQ(first_difference(dst, image(4, 4, 0x01020304)), "");
        }
    }
}

TEST(Copy, ScaledNearestRepeatsPixels)
{
    image src(2, 2), dst(4, 4);
    // Four values for four pixels: the vector keeps its size, so src.buf still describes it.
    src.px = {1, 2, 3, 4};
    copy_data d{};
    d.src = &src.buf;
    d.dst = &dst.buf;
    d.srcwidth = d.srcheight = 2;
    // Two source pixels over four give a step of 0.5. The positions 0, 0.5, 1 and 1.5 truncate to
    // 0, 0, 1, 1 in both directions.
    d.dstwidth = d.dstheight = 4;
    // The lowest alpha that draws. A scaled copy does not blend, so the pixels must still arrive
    // whole.
    d.alpha = 1;
    d.mode = 7; // a scaled copy ignores the mode
    copy_run(&d, 0);
    EXPECT_EQ(dst.px, (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

TEST(Copy, ScaledBilinearHalfwayIsNotOpaque)
{
    image src(2, 2), dst(4, 1);
    src.px = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    copy_data d{};
    d.src = &src.buf;
    d.dst = &dst.buf;
    d.srcwidth = 2;
    d.srcheight = 1;
    d.dstwidth = 4;
    d.dstheight = 1;
    d.alpha = 255;
    d.smooth = 1;
    copy_run(&d, 0); // fx = 0, 0.5, 1, 1.5
    // Halfway between black and white, both opaque: alpha is 127 + 127 = 0xFE, because each half
    // is truncated, and each colour is 0 + 127 = 0x7F.
    EXPECT_EQ(hex(dst.px[1]), hex(0xFE7F7F7F));
    EXPECT_EQ(hex(dst.px[2]), hex(0xFFFFFFFF));
    // Past the right edge the last column stands in for its missing neighbour.
    EXPECT_EQ(hex(dst.px[3]), hex(0xFEFEFEFE));
}

TEST(Copy, ScaledCutAtTheRightShrinksTheSource)
{
    // srcwidth 333 over 800 columns, cut to 400: 166 source columns, step 0.415.
    image src(333, 1), dst(400, 1);
    // Each pixel holds its own column number, so the destination shows directly which column was
    // sampled.
    for (int32_t x = 0; x < 333; x++)
        src.at(x, 0) = static_cast<uint32_t>(x);
    copy_data d{};
    d.src = &src.buf;
    d.dst = &dst.buf;
    d.srcwidth = 333;
    d.srcheight = 1;
    d.dstwidth = 800;
    d.dstheight = 1;
    d.alpha = 255;
    copy_run(&d, 0);
    double fx = 0;
    for (int32_t x = 0; x < 400; x++, fx += 166.0 / 400)
        ASSERT_EQ(dst.at(x, 0), static_cast<uint32_t>(fx)) << x;
    // 399 steps of 0.415 reach 165.585, which truncates to column 165, the last of the 166 left
    // after the cut.
    EXPECT_EQ(dst.at(399, 0), 165u);
}

TEST(Copy, ScaledWithNoAreaOrNoAlphaDrawsNothing)
{
    struct sizes { const char *name; int32_t dstwidth, dstheight; uint8_t alpha; };
    // None of the sizes equals the 2x2 source, so all three records reach the scaled path. The
    // zero sizes also show that no step is divided by zero there.
    const sizes cases[] = {{"dstwidth 0", 0, 3, 255}, {"dstheight 0", 3, 0, 255}, {"alpha 0", 3, 3, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        image src(2, 2, 0xFFFFFFFF), dst(4, 4, 7);
        copy_data d{};
        d.src = &src.buf;
        d.dst = &dst.buf;
        d.srcwidth = d.srcheight = 2;
        d.dstwidth = c.dstwidth;
        d.dstheight = c.dstheight;
        d.alpha = c.alpha;
        copy_run(&d, 0);
        EXPECT_EQ(first_difference(dst, image(4, 4, 7)), "");
    }
}

// A random rectangle of a random source onto a random destination, or onto itself.
copy_data random_copy(world &wd, bool scaled)
{
    copy_data d{};
    d.src = wd.source();
    d.dst = &wd.dst.buf;
    const int32_t sw = d.src->width, sh = d.src->height;
    // An empty source rectangle is allowed, so the loops have to cope with zero columns or rows.
    d.srcwidth = rand_in(0, sw);
    d.srcheight = rand_in(0, sh);
    // A scaled copy samples at srcx, srcy even from an empty rectangle.
    d.srcx = rand_in(0, sw - std::max(d.srcwidth, scaled ? 1 : 0));
    d.srcy = rand_in(0, sh - std::max(d.srcheight, scaled ? 1 : 0));
    const int32_t w = d.dst->width, h = d.dst->height;
    if (scaled) {
        // Equal sizes would take the unscaled path, so they are drawn again. The loop ends because
        // a destination at least 1 wide offers three or more widths.
        do {
            d.dstwidth = rand_in(0, 2 * w);
            d.dstheight = rand_in(0, 2 * h);
        } while (d.dstwidth == d.srcwidth && d.dstheight == d.srcheight);
        // Runs from wholly past the left edge to just past the right one, so hidden, cut and
        // complete rectangles all occur. The row range does the same for top and bottom.
        d.dstx = rand_in(-d.dstwidth - 2, w + 1);
        d.dsty = rand_in(-d.dstheight - 2, h + 1);
    } else {
        d.dstwidth = d.srcwidth;
        d.dstheight = d.srcheight;
        d.dstx = rand_in(-d.srcwidth - 2, w + 1);
        d.dsty = rand_in(-d.srcheight - 2, h + 1);
    }
    // The first five entries are the edges and the middle, so the special cases at 0 and 255 come
    // up often. The last is a fresh random alpha.
    const uint8_t alphas[] = {0, 255, 1, 254, 128, static_cast<uint8_t>(rand_in(0, 255))};
    d.alpha = alphas[rand_in(0, 5)];
    // Includes 3, which draws nothing in an unscaled copy.
    d.mode = static_cast<uint8_t>(rand_in(0, 3));
    // Half of the records sample the nearest pixel. The rest use any value from 1 to 255, since
    // every non-zero smooth has to mean bilinear.
    d.smooth = static_cast<uint8_t>(rand_in(0, 1) ? rand_in(1, 255) : 0);
    return d;
}

std::string describe(const copy_data &d)
{
    char s[200];
    snprintf(s, sizeof s, "src %dx%d at %d,%d -> dst %dx%d at %d,%d in %dx%d, alpha %d mode %d smooth %d",
             d.srcwidth, d.srcheight, d.srcx, d.srcy, d.dstwidth, d.dstheight, d.dstx, d.dsty,
             d.dst->width, d.dst->height, d.alpha, d.mode, d.smooth);
    return s;
}

TEST(Copy, OverlappingAreasWithinOneBuffer)
{
    // Source and destination in one buffer, a few pixels apart along the rows or whole rows a
    // few rows apart: pixels written early in a row are read again later in it, which vector
    // loops must not change, and rows moved down by less than the area's height are read
    // after they were written, which one move of a run of whole rows must not change.
    const struct { int32_t dx, dy; } shifts[] = {
        {-9, 0}, {-1, 0}, {1, 0}, {3, 0}, {8, 0}, {17, 0}, {0, -5}, {0, -1}, {0, 1}, {0, 2}, {0, 5}, {0, 9},
    };
    for (const auto &shift : shifts) {
        for (uint8_t mode = 0; mode < 3; mode++) {
            for (uint8_t alpha : {255, 0, 128}) {
                SCOPED_TRACE("shift " + std::to_string(shift.dx) + "," + std::to_string(shift.dy) + " mode " +
                             std::to_string(mode) + " alpha " + std::to_string(alpha));
                // Along the rows, an area narrower than the buffer; across them, whole rows.
                const bool along = shift.dy == 0;
                image mine(along ? 120 : 40, along ? 3 : 14);
                fill_random(mine);
                copy_data d{};
                d.srcx = std::max(-shift.dx, 0);
                d.dstx = std::max(shift.dx, 0);
                d.srcy = std::max(-shift.dy, 0);
                d.dsty = std::max(shift.dy, 0);
                d.srcwidth = d.dstwidth = along ? 100 : 40;
                d.srcheight = d.dstheight = along ? 3 : 14 - std::abs(shift.dy);
                d.alpha = alpha;
                d.mode = mode;
                ASSERT_EQ(copy_within_against_reference(mine, d), "");
            }
        }
    }
}

TEST(Copy, ScaledWithinOneBuffer)
{
    // A zoom and a shrink of a buffer onto itself: rows are sampled after earlier rows of the
    // same copy have been written, and some destination rows are the rows they sample.
    const struct { const char *name; int32_t srcx, srcy, srcw, srch, dstx, dsty, dstw, dsth; } cases[] = {
        {"zoom of the centre", 30, 20, 60, 40, 0, 0, 120, 80},
        {"shrink to a corner", 0, 0, 120, 80, 10, 5, 50, 30},
        {"shrink onto its own rows", 0, 10, 120, 40, 0, 10, 90, 37},
    };
    for (const auto &c : cases) {
        for (uint8_t smooth : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (smooth ? " bilinear" : " nearest"));
            image mine(120, 80);
            fill_random(mine);
            copy_data d{};
            d.srcx = c.srcx;
            d.srcy = c.srcy;
            d.srcwidth = c.srcw;
            d.srcheight = c.srch;
            d.dstx = c.dstx;
            d.dsty = c.dsty;
            d.dstwidth = c.dstw;
            d.dstheight = c.dsth;
            d.alpha = 255;
            d.mode = copy_mode_replace;
            d.smooth = smooth;
            ASSERT_EQ(copy_within_against_reference(mine, d), "");
        }
    }
}

// Runs copy record d from src onto a copy of dst and the reference copy onto another; the first
// difference between the two, or "" when they agree.
std::string scaled_copy_difference(copy_data d, image &src, const image &dst)
{
    // Only the destination is duplicated. Both copies read the same src, which is sound because
    // src is never the destination here.
    image mine(dst), theirs(dst);
    copy_data r = d;
    d.src = r.src = &src.buf;
    d.dst = &mine.buf;
    r.dst = &theirs.buf;
    copy_run(&d, 0);
    ref_copy(r);
    return first_difference(mine, theirs);
}

TEST(Copy, ScaledRowsWiderThanTheStackTables)
{
    for (uint8_t smooth : {0, 1}) {
        SCOPED_TRACE(smooth ? "bilinear" : "nearest");
        image src(500, 3), dst(1500, 4);
        fill_random(src);
        fill_random(dst);
        copy_data d{};
        d.srcx = 7;
        d.srcwidth = 480;
        d.srcheight = 3;
        // 20 columns are hidden on the left and the row ends at 1490, inside the 1500, so the
        // source is not cut and the step stays 480 / 1510.
        d.dstx = -20;
        d.dstwidth = 1510;
        d.dstheight = 4;
        d.alpha = 255;
        d.smooth = smooth;
        ASSERT_EQ(scaled_copy_difference(d, src, dst), "");
    }
}

TEST(Copy, ScaledStepsAroundTwoAndOne)
{
    // Steps at which a vector of columns samples just within, or just past, two vectors of the
    // source row (eight and sixteen columns), or one vector when the step is up to 1; rows
    // whose last columns sit near its end. Zooms (more rows than the source) sample a new
    // source row for nearly every destination row. Both samplings.
    const struct { int32_t srcx, srcwidth, dstwidth, dstx, dstheight; } cases[] = {
        {0, 400, 200, 0, 3},  {1, 399, 200, 0, 3},  {0, 159, 80, 0, 3},  {0, 300, 140, 0, 3},
        {3, 317, 150, -5, 3}, {0, 461, 230, 2, 3},  {0, 480, 241, 0, 3}, {5, 250, 248, 0, 3},
        {0, 480, 160, 0, 3},  {2, 478, 250, -9, 3}, {0, 240, 260, 0, 9}, {7, 239, 240, 0, 5},
        {1, 226, 245, -3, 7}, {0, 470, 471, 0, 5},  {3, 120, 259, 1, 8},
    };
    for (uint8_t smooth : {0, 1}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(smooth ? "bilinear" : "nearest") + ", source " + std::to_string(c.srcx) + "+" +
                         std::to_string(c.srcwidth) + " to " + std::to_string(c.dstwidth) + " at " +
                         std::to_string(c.dstx) + ", " + std::to_string(c.dstheight) + " rows");
            // All but one case fit in 260 columns. The one 471 wide is cut there, which shrinks
            // its source from 470 to 259 columns and leaves a step just below 1.
            image src(480, 4), dst(260, c.dstheight);
            fill_random(src);
            fill_random(dst);
            copy_data d{};
            d.srcx = c.srcx;
            d.srcwidth = c.srcwidth;
            // Four source rows make the 3-row cases shrink vertically and the cases with 5 to 9
            // rows zoom.
            d.srcheight = 4;
            d.dstx = c.dstx;
            d.dstwidth = c.dstwidth;
            d.dstheight = c.dstheight;
            d.alpha = 255;
            d.smooth = smooth;
            ASSERT_EQ(scaled_copy_difference(d, src, dst), "");
        }
    }
}

TEST(Copy, MatchesTheReferenceOnRandomRecords)
{
    for (int iteration = 0; iteration < 3000; iteration++) {
        const bool same = rand_in(0, 3) == 0;
        const bool scaled = rand_in(0, 1) == 1;
        const bool wide = rand_in(0, 7) == 0; // long rows for the vector loops
        image src(rand_in(1, wide ? 150 : 24), rand_in(1, 20));
        image dst(rand_in(1, wide ? 150 : 24), rand_in(1, 20));
        fill_random(src);
        fill_random(dst);
        // Both worlds come from the same two images, so the effect and the reference start from
        // equal pixels in separate memory.
        world mine(src, dst, same), theirs(src, dst, same);
        copy_data d = random_copy(mine, scaled);
        copy_data r = d;
        // The copied record still points into mine, so both pointers must be moved to theirs
        // before the reference runs.
        r.src = theirs.source();
        r.dst = &theirs.dst.buf;
        SCOPED_TRACE(describe(d) + (same ? " same buffer" : ""));
        copy_run(&d, 0);
        ref_copy(r);
        // Fatal, so the first mismatch ends the loop and its record is printed through the trace.
        ASSERT_EQ(first_difference(mine.dst, theirs.dst), "");
    }
}

// ---- add ----------------------------------------------------------------------------------

TEST(Add, DocumentedColours)
{
    // Worked example for 0x40FF8000: the factor is 65, so red gives 255 * 65 >> 8 = 64, green 128
    // * 65 >> 8 = 32 and blue 0. Added to 0x20, 0x40 and 0x60, each with the extra 1, all three
    // channels reach 0x61.
    const struct { const char *name; uint32_t color, before, after; } cases[] = {
        {"colour 0 on 0", 0, 0x00000000, 0xFF010101},
        {"colour 0 makes even bytes odd", 0, 0x12345678, 0xFF355779},
        {"alpha 0 is colour 0", 0x00FFFFFF, 0x12345678, 0xFF355779},
        {"opaque white", 0xFFFFFFFF, 0x12345678, 0xFFFFFFFF},
        {"half white adds 128", 0x80FFFFFF, 0xFF101010, 0xFF919191},
        {"premultiplied colour", 0x40FF8000, 0xFF204060, 0xFF616161},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        image dst(3, 2, c.before);
        add_data d{&dst.buf, c.color, 0, 0, 3, 2};
        add_run(&d, 0);
        EXPECT_EQ(first_difference(dst, image(3, 2, c.after)), "");
    }
}

TEST(Add, EmptyRectangleChangesNothing)
{
    // Negative sizes have to act like empty ones. Opaque white would saturate any pixel it
    // touched, so a stray write can't go unseen.
    for (const auto &size : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-1, 2}, std::pair{2, -1}}) {
        image dst(3, 3, 0x12345678);
        add_data d{&dst.buf, 0xFFFFFFFF, 0, 0, size.first, size.second};
        add_run(&d, 0);
        EXPECT_EQ(first_difference(dst, image(3, 3, 0x12345678)), "");
    }
}

TEST(Add, MatchesTheReferenceOnRandomRecords)
{
    for (int iteration = 0; iteration < 1000; iteration++) {
        image dst(rand_in(1, 70), rand_in(1, 12));
        fill_random(dst);
        image want(dst);
        add_data d{};
        d.dst = &dst.buf;
        d.color = rand_pixel();
        // The size is drawn before the position so that the position's range can keep the
        // rectangle inside the image, which ref_add relies on.
        d.width = rand_in(0, dst.buf.width);
        d.height = rand_in(0, dst.buf.height);
        d.x = rand_in(0, dst.buf.width - d.width);
        d.y = rand_in(0, dst.buf.height - d.height);
        add_data r = d;
        r.dst = &want.buf;
        SCOPED_TRACE("colour " + hex(d.color));
        add_run(&d, 0);
        ref_add(r);
        ASSERT_EQ(first_difference(dst, want), "");
    }
}

// ---- blurs ----------------------------------------------------------------------------------

struct blur_kind {
    const char *name;
    effect_func run;
    bool vertical;
};

const blur_kind blurs[] = {{"verticalblur", verticalblur_run, true}, {"horizontalblur", horizontalblur_run, false}};

TEST(Blur, SmallSizesCopy)
{
    for (const auto &b : blurs) {
        for (int32_t size : {-5, 0, 1, 2}) {
            SCOPED_TRACE(std::string(b.name) + " size " + std::to_string(size));
            image src(7, 5), dst(7, 5);
            fill_random(src);
            blur_data d{&src.buf, &dst.buf, size};
            b.run(&d, 0);
            EXPECT_EQ(first_difference(dst, src), "");
            // The same sizes within one buffer, where the copy must leave the image as it was.
            image self(src);
            blur_data inplace{&self.buf, &self.buf, size};
            b.run(&inplace, 0);
            EXPECT_EQ(first_difference(self, src), "");
        }
    }
}

TEST(Blur, DocumentedColumn)
{
    // A column 0, 3, 6, 9 in every byte.
    const struct { int32_t size; uint32_t want[4]; } cases[] = {{3, {1, 3, 6, 8}}, {4, {2, 4, 6, 8}}};
    for (const auto &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        image src(1, 4), dst(1, 4);
        for (int32_t y = 0; y < 4; y++)
            src.at(0, y) = 0x01010101u * static_cast<uint32_t>(3 * y);
        blur_data d{&src.buf, &dst.buf, c.size};
        verticalblur_run(&d, 0);
        for (int32_t y = 0; y < 4; y++)
            EXPECT_EQ(hex(dst.at(0, y)), hex(0x01010101u * c.want[y]));
    }
}

TEST(Blur, UniformColourAndAlphaMix)
{
    for (const auto &b : blurs) {
        SCOPED_TRACE(b.name);
        // 250's sums carry a bias into its 16-bit division; 9001 is past the sizes that divide
        // by a reciprocal.
        for (int32_t size : {7, 250, 9001}) {
            // The line is shorter than the window, so each window runs past at least one end and
            // depends on the repeated end pixels.
            const int32_t n = size / 2 + 3;
            image flat(b.vertical ? 9 : n, b.vertical ? n : 9, 0x80C0FF01), out(flat.buf.width, flat.buf.height);
            blur_data d{&flat.buf, &out.buf, size};
            b.run(&d, 0);
            EXPECT_EQ(first_difference(out, flat), "") << "size " << size;
        }
        // Opaque and transparent white alternate along the filter direction.
        image mixed(4, 4), mixed_out(4, 4);
        for (int32_t y = 0; y < 4; y++)
            for (int32_t x = 0; x < 4; x++)
                mixed.at(x, y) = ((b.vertical ? y : x) % 2) ? 0x00FFFFFF : 0xFFFFFFFF;
        blur_data m{&mixed.buf, &mixed_out.buf, 3};
        b.run(&m, 0);
        // Alpha is averaged apart from the colours. They stay 0xFF because transparent white still
        // counts as white; if they were weighted by alpha, the result would differ.
        EXPECT_EQ(hex(mixed_out.at(1, 1)), hex(0xAAFFFFFF)); // (255 + 0 + 255) / 3 = 170
    }
}

TEST(Blur, HorizontalKeepsRowsApart)
{
    // Each row is a single colour, so a horizontal blur must return the image unchanged. Anything
    // picked up from the row above or below would show.
    image src(6, 3, 0), dst(6, 3);
    for (int32_t x = 0; x < 6; x++)
        src.at(x, 1) = 0xFFFFFFFF;
    blur_data d{&src.buf, &dst.buf, 5};
    horizontalblur_run(&d, 0);
    EXPECT_EQ(first_difference(dst, src), "");
}

TEST(Blur, MatchesTheReferenceOnRandomRecords)
{
    for (const auto &b : blurs) {
        for (int iteration = 0; iteration < 600; iteration++) {
            const bool wide = rand_in(0, 7) == 0;
            const int32_t w = rand_in(1, wide ? 200 : 30), h = rand_in(1, wide ? 60 : 30);
            const int32_t n = b.vertical ? h : w;
            // One record in six takes a size that merely copies. The others go up to 2n + 1, where
            // a window is more than twice as long as the line.
            const int32_t size = rand_in(0, 5) == 0 ? rand_in(-3, 2) : rand_in(3, 2 * n + 1);
            const bool same = rand_in(0, 2) == 0;
            // A separate source may have more rows than the destination; only the first h are read.
            image src(w, same ? h : h + rand_in(0, 3)), dst(w, h);
            fill_random(src);
            fill_random(dst);
            world mine(src, dst, same), theirs(src, dst, same);
            // When same is set, source() returns the destination, so this record blurs in place.
            // The reference record below does likewise in its own world.
            blur_data d{mine.source(), &mine.dst.buf, size};
            blur_data r{theirs.source(), &theirs.dst.buf, size};
            SCOPED_TRACE(std::string(b.name) + " " + std::to_string(w) + "x" + std::to_string(h) + " size " +
                         std::to_string(size) + (same ? " same buffer" : ""));
            b.run(&d, 0);
            ref_blur(r, b.vertical);
            ASSERT_EQ(first_difference(mine.dst, theirs.dst), "");
        }
    }
}

TEST(Blur, LargeSizesDivideExactly)
{
    // Long lines whose window sums reach far past 16 bits; above 8192 the sums divide exactly.
    // Enough lines side by side that the widest vectors fill, and some left over. Besides random
    // pixels, runs of black and white, whose edges move a window's sum by 255 a step.
    constexpr int32_t lines = 37;
    for (const auto &b : blurs) {
        for (int32_t size : {256, 257, 301, 601, 1001, 2001, 4001, 8192, 8193, 10001}) {
            for (bool runs : {false, true}) {
                SCOPED_TRACE(std::string(b.name) + " size " + std::to_string(size) + (runs ? " runs" : ""));
                const int32_t n = size / 2 + rand_in(0, 50);
                image src(b.vertical ? lines : n, b.vertical ? n : lines);
                fill_random(src);
                for (int32_t y = 0; runs && y < src.buf.height; y++) {
                    for (int32_t x = 0; x < src.buf.width; x++) {
                        const int32_t along = b.vertical ? y : x, across = b.vertical ? x : y;
                        // The length of a run differs by up to two pixels between neighbouring
                        // lines, so black and white edges don't line up across a vector. For size
                        // 301 the runs are 44, 45 and 46 pixels.
                        src.at(x, y) = along / (1 + size / 7 + across % 3) % 2 ? 0xFFFFFFFF : 0;
                    }
                }
                image mine(src), theirs(src);
                blur_data d{&src.buf, &mine.buf, size};
                blur_data r{&src.buf, &theirs.buf, size};
                b.run(&d, 0);
                ref_blur(r, b.vertical);
                ASSERT_EQ(first_difference(mine, theirs), "");
            }
        }
    }
}

TEST(Blur, IntegerReciprocalDivisionIsExact)
{
    // Every window sum of every size that divides in 16 bits, by the multiply-high and by the
    // 32-bit product, which must not overflow.
    for (int32_t size = blur_copy_size + 1; size <= blur_max_packed_size; size++) {
        const blur_divisor &d = blur_divisors.of[size];
        // 255 * size is the largest sum a window can hold, reached when all its bytes are 255, so
        // the loop covers every possible dividend.
        for (uint32_t n = 0; n <= 255u * static_cast<uint32_t>(size); n++) {
            const uint32_t q = n / static_cast<uint32_t>(size);
            // Computed in 64 bits so that a product too large for 32 bits is seen instead of
            // wrapping.
            const uint64_t product = static_cast<uint64_t>(n + d.bias) * blur_magic24(d);
            if (blur_divide16(static_cast<uint16_t>(n + d.bias), d) != q || product > UINT32_MAX ||
                product >> blur_magic24_shift != q) {
                ADD_FAILURE() << n << " / " << size << " with magic " << d.magic << ", shift " << d.shift
                              << ", bias " << d.bias;
                // Stops at the first wrong quotient. A bad divisor would otherwise report
                // thousands of failures.
                return;
            }
        }
    }
}

TEST(Blur, RoundingMultiplyDivisionIsExact)
{
    // Every window sum of every size the page divides by the rounding Q15 multiply. Sizes up to
    // 102 all have such a divisor; without one the page falls back to the slower 32-bit product.
    int32_t divided = 0;
    for (int32_t size = blur_copy_size + 1; size <= blur_max_q15_size; size++) {
        if (!blur_has_divisor15(size)) {
            EXPECT_GT(size, 102) << "no rounding-multiply divisor for size " << size;
            continue;
        }
        const blur_divisor15 &d = blur_divisors15.of[size];
        // The largest window sum must stay within what the Q15 multiply accepts, or the quotients
        // checked below would lie outside its range.
        ASSERT_LE(255 * size, blur_q15_most) << size;
        divided++;
        for (uint32_t n = 0; n <= 255u * static_cast<uint32_t>(size); n++)
            if (blur_divide15(static_cast<uint16_t>(n), d) != n / static_cast<uint32_t>(size)) {
                ADD_FAILURE() << n << " / " << size << " with magic " << d.magic << ", shift " << d.shift;
                return;
            }
    }
    // Printed for information only; the number of sizes divided this way is not checked.
    std::printf("the rounding multiply divides %d of the %d sizes up to %d\n", divided,
                blur_max_q15_size - blur_copy_size, blur_max_q15_size);
}

TEST(Blur, ReciprocalDivisionIsExact)
{
    // Every window sum n of a size up to 600, and the sums next to each multiple of the size
    // (where a rounding error would show) for every size that divides by the reciprocal.
    auto check = [](int32_t size, int32_t n) {
        const float recip = 1.0f / static_cast<float>(size);
        // The sum and the reciprocal are passed as floats, and blur_bias is added before the
        // multiplication, so this checks the rounding of the whole expression against integer
        // division.
        const int32_t q = blur_quotient(static_cast<float>(n) + blur_bias, recip);
        if (q != n / size)
            ADD_FAILURE() << n << " / " << size << " gave " << q;
        // The result is returned so that the callers can stop at the first failure. A fatal
        // assertion would not do, as it can't be used in a function that returns a value.
        return q == n / size;
    };
    for (int32_t size = blur_copy_size + 1; size <= 600; size++)
        for (int32_t n = 0; n <= 255 * size; n++)
            if (!check(size, n))
                return;
    // Checking every sum of these sizes would take far longer. For size 601 and k = 1 the sums are
    // 600, 601 and 1201, whose quotients 0, 1 and 1 sit on either side of a step.
    for (int32_t size = 601; size <= blur_max_reciprocal_size; size++)
        for (int32_t k = 1; k <= 255; k++)
            if (!check(size, k * size - 1) || !check(size, k * size) || !check(size, k * size + size - 1))
                return;
}

// ---- stretches ----------------------------------------------------------------------------

struct stretch_kind {
    const char *name;
    effect_func run;
    bool horizontal;
};

const stretch_kind stretches[] = {{"horizontalstretch", horizontalstretch_run, true},
                                  {"verticalstretch", verticalstretch_run, false}};

TEST(Stretch, DocumentedRuns)
{
    // first and last are both included, and the empty run is written as 1 to 0 so that no line
    // matches.
    const struct { const char *name; bool horizontal; int32_t position, length, first, last; } cases[] = {
        {"right from 5", true, 5, 3, 5, 7},
        {"left of 5", true, 5, -3, 2, 4},
        {"all rows above 10", false, 10, -10, 0, 9},
        {"length 0", true, 5, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        image img(12, 12);
        fill_random(img);
        // Kept because the stretch overwrites img, while the expected pixels come from the
        // original line at position and from the lines outside the run.
        image before(img);
        stretch_data d{&img.buf, c.position, c.length};
        (c.horizontal ? horizontalstretch_run : verticalstretch_run)(&d, 0);
        for (int32_t y = 0; y < 12; y++) {
            for (int32_t x = 0; x < 12; x++) {
                const int32_t line = c.horizontal ? x : y;
                const uint32_t want = line >= c.first && line <= c.last
                                          ? (c.horizontal ? before.at(c.position, y) : before.at(x, c.position))
                                          : before.at(x, y);
                ASSERT_EQ(img.at(x, y), want) << x << ", " << y;
            }
        }
    }
}

TEST(Stretch, MatchesTheReferenceOnRandomRecords)
{
    for (const auto &s : stretches) {
        for (int iteration = 0; iteration < 500; iteration++) {
            image img(rand_in(1, 60), rand_in(1, 30));
            fill_random(img);
            image want(img);
            const int32_t n = s.horizontal ? img.buf.width : img.buf.height;
            stretch_data d{&img.buf, rand_in(0, n - 1), 0};
            // Keeps the run inside the image on either side: at most n - position lines forwards,
            // or position lines backwards. The negative half can also draw 0, the empty run.
            d.length = rand_in(0, 1) ? rand_in(1, n - d.position) : -rand_in(0, d.position);
            stretch_data r{&want.buf, d.position, d.length};
            SCOPED_TRACE(std::string(s.name) + " position " + std::to_string(d.position) + " length " +
                         std::to_string(d.length));
            s.run(&d, 0);
            ref_stretch(r, s.horizontal);
            ASSERT_EQ(first_difference(img, want), "");
        }
    }
}

// ---- stripes ------------------------------------------------------------------------------

struct stripes_kind {
    const char *name;
    effect_func run;
    bool vertical;
};

const stripes_kind stripes[] = {{"verticalstripes", verticalstripes_run, true},
                                {"horizontalstripes", horizontalstripes_run, false}};

TEST(Stripes, DocumentedMaskBytes)
{
    const struct { const char *name; uint8_t m; uint32_t before, after; } cases[] = {
        {"0 blacks out", 0, 0x00123456, 0xFF000000},
        {"255 keeps translucent pixels", 255, 0x00123456, 0x00123456},
        {"127 on half-opaque white", 127, 0x80FFFFFF, 0xFF7F7F7F},
        {"1 on white", 1, 0xFFFFFFFF, 0xFF010101},
        {"254 on white", 254, 0xFFFFFFFF, 0xFFFEFEFE},
    };
    for (const auto &s : stripes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(s.name) + " " + c.name);
            image img(3, 3, c.before);
            // Three bytes are enough for both kinds, since the square rectangle has three columns
            // and three rows. The array is on the stack, so the record is only run and never given
            // to a stripes free function.
            uint8_t mask[3] = {c.m, c.m, c.m};
            stripes_data d{&img.buf, 0, 0, 3, 3, mask};
            s.run(&d, 0);
            EXPECT_EQ(first_difference(img, image(3, 3, c.after)), "");
        }
    }
}

TEST(Stripes, VerticalMaskRepeatsOnEveryRow)
{
    image img(6, 3, 0xFFFFFFFF);
    uint8_t mask[4] = {0, 255, 127, 255};
    // The rectangle starts at column 1, so mask[0] = 0 blackens column 1 and mask[2] = 127 darkens
    // column 3 to 0x7F. Columns 0 and 5 lie outside and stay white.
    stripes_data d{&img.buf, 1, 0, 4, 3, mask};
    verticalstripes_run(&d, 0);
    const uint32_t row[6] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF7F7F7F, 0xFFFFFFFF, 0xFFFFFFFF};
    for (int32_t y = 0; y < 3; y++)
        for (int32_t x = 0; x < 6; x++)
            EXPECT_EQ(hex(img.at(x, y)), hex(row[x])) << x << ", " << y;
}

TEST(Stripes, MatchesTheReferenceOnRandomRecords)
{
    for (const auto &s : stripes) {
        for (int iteration = 0; iteration < 500; iteration++) {
            // Now and then wider than the columns prepared at once and taller than a band.
            const bool large = iteration % 10 == 0;
            image img(rand_in(1, large ? 1100 : 70), rand_in(1, large ? 50 : 20));
            fill_random(img);
            image want(img);
            stripes_data d{};
            d.dst = &img.buf;
            d.width = rand_in(0, img.buf.width);
            d.height = rand_in(0, img.buf.height);
            d.x = rand_in(0, img.buf.width - d.width);
            d.y = rand_in(0, img.buf.height - d.height);
            // Long enough to be indexed by column or by row. The extra byte keeps the vector from
            // being empty when both sizes are 0, so data() points at real storage.
            std::vector<uint8_t> mask(static_cast<size_t>(std::max(d.width, d.height)) + 1);
            for (auto &m : mask)
                m = static_cast<uint8_t>(rand_byte());
            d.mask = mask.data();
            // Both records share the mask, which is safe because the stripes only read it. Only
            // the destination has to be separate.
            stripes_data r = d;
            r.dst = &want.buf;
            SCOPED_TRACE(s.name);
            s.run(&d, 0);
            ref_stripes(r, s.vertical);
            ASSERT_EQ(first_difference(img, want), "");
        }
    }
}

} // namespace
