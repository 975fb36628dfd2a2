// canvas: pixel primitives, noise and the fixed-seed generator of the data kit.

#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints shapes, light and noise into a float RGBA canvas held in memory, then turns the result
// into packed 32-bit words. Shapes work out how much of a pixel they cover and pass it as opacity
// to blend, which does the clipping and compositing; glow goes through addlight instead. The
// lattice hash feeds noise2, which fbm sums in octaves and texture uses to modulate colour already
// painted. Whole-canvas passes such as grain and vignette change what is there, so the order of
// calls shows in the picture.
constexpr int32_t poly_samples = 4; // per pixel side, for polygon coverage

// Integer lattice hash for value noise: the same value for the same corner on every machine.
float lattice(int32_t x, int32_t y, uint32_t seed)
{
    // Casting to unsigned makes negative coordinates wrap in a defined way, so lattice corners
    // left of or above the origin hash like the rest.
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // 24 bits fit a float's mantissa exactly, so the quotient reaches at most 0xffffff / 0x1000000
    // and stays below 1.
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

bool inside(const std::vector<point> &pts, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const point &a = pts[i], &b = pts[j];
        // The one-sided comparison counts a vertex shared by two edges once, and it is false for a
        // horizontal edge, so the division by b.y - a.y never meets zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

} // namespace

uint64_t prng::next()
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 24 bits, which a float holds exactly; a wider value could round up to 1.
float prng::uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
float prng::range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
// n must be positive, since it is the divisor.
int32_t prng::below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }

uint64_t hash_name(const char *s)
{
    uint64_t h = 0xcbf29ce484222325ull; // FNV-1a
    // The cast to uint8_t gives the same hash whether char is signed or not, which keeps seeds
    // equal across machines.
    for (; *s; s++)
        h = (h ^ static_cast<uint8_t>(*s)) * 0x100000001b3ull;
    return h;
}

// t is not clamped here, so a value outside 0..1 extrapolates past a or b.
rgb mix(rgb a, rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
rgb scale(rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
rgb hex(uint32_t v)
{
    return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
            static_cast<float>(v & 255) / 255.0f};
}
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float smoothstep(float e0, float e1, float v)
{
    // e0 and e1 must differ. With e0 above e1 the ramp falls instead of rising: for e0 = 1, e1 =
    // 0, v = 0 gives 1.
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

void blend(canvas &c, int32_t x, int32_t y, rgb col, float a)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height || a <= 0.0f)
        return;
    a = clamp01(a);
    float *p = c.at(x, y);
    // The old pixel keeps the share 1 - a of its alpha, and the colours are weighted by alpha and
    // divided by the sum. Half-opaque white over opaque black gives da 0.5, oa 1 and colour 0.5;
    // over a transparent pixel da is 0 and the colour is taken unchanged with alpha 0.5. The early
    // return for a <= 0 also keeps oa from being zero.
    float da = p[3] * (1.0f - a);
    float oa = a + da;
    p[0] = (col.r * a + p[0] * da) / oa;
    p[1] = (col.g * a + p[1] * da) / oa;
    p[2] = (col.b * a + p[2] * da) / oa;
    p[3] = oa;
}

void addlight(canvas &c, int32_t x, int32_t y, rgb col, float a)
{
    if (x < 0 || y < 0 || x >= c.width || y >= c.height)
        return;
    float *p = c.at(x, y);
    p[0] = std::min(1.0f, p[0] + col.r * a);
    p[1] = std::min(1.0f, p[1] + col.g * a);
    p[2] = std::min(1.0f, p[2] + col.b * a);
}

void fill(canvas &c, rgb col)
{
    for (int32_t y = 0; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            float *p = c.at(x, y);
            p[0] = col.r, p[1] = col.g, p[2] = col.b, p[3] = 1.0f;
        }
}

void vgradient(canvas &c, int32_t y0, int32_t y1, rgb top, rgb bottom)
{
    for (int32_t y = std::max(y0, 0); y < std::min(y1, c.height); y++) {
        // Dividing by one less than the row count puts bottom exactly on the last row: for rows 0
        // to 4, row 4 gets 4 / 4. The position is measured from the unclipped y0, so clipping does
        // not shift the gradient.
        rgb col = mix(top, bottom, static_cast<float>(y - y0) / static_cast<float>(std::max(1, y1 - y0 - 1)));
        for (int32_t x = 0; x < c.width; x++)
            blend(c, x, y, col, 1.0f);
    }
}

void rect(canvas &c, float x0, float y0, float x1, float y1, rgb col, float a)
{
    int32_t ix0 = static_cast<int32_t>(std::floor(x0)), ix1 = static_cast<int32_t>(std::ceil(x1));
    int32_t iy0 = static_cast<int32_t>(std::floor(y0)), iy1 = static_cast<int32_t>(std::ceil(y1));
    for (int32_t y = std::max(iy0, 0); y < std::min(iy1, c.height); y++) {
        // Coverage is the overlap of pixel and rectangle on each axis. From x0 = 1.25 to x1 = 3.5,
        // columns 1, 2 and 3 get 0.75, 1 and 0.5.
        float cy = std::min(y1, y + 1.0f) - std::max(y0, static_cast<float>(y));
        for (int32_t x = std::max(ix0, 0); x < std::min(ix1, c.width); x++) {
            float cx = std::min(x1, x + 1.0f) - std::max(x0, static_cast<float>(x));
            blend(c, x, y, col, a * clamp01(cx) * clamp01(cy));
        }
    }
}

void polygon(canvas &c, const std::vector<point> &pts, rgb col, float a)
{
    if (pts.size() < 3)
        return;
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (const point &p : pts) {
        minx = std::min(minx, p.x), maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y), maxy = std::max(maxy, p.y);
    }
    int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(minx)));
    int32_t x1 = std::min(c.width, static_cast<int32_t>(std::ceil(maxx)) + 1);
    int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(miny)));
    int32_t y1 = std::min(c.height, static_cast<int32_t>(std::ceil(maxy)) + 1);
    constexpr float step = 1.0f / poly_samples;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            int32_t hits = 0;
            // Counts the sub-pixel centres inside, at offsets 0.125, 0.375, 0.625 and 0.875, then
            // blends once per pixel; 8 hits of 16 halve the opacity.
            for (int32_t sy = 0; sy < poly_samples; sy++)
                for (int32_t sx = 0; sx < poly_samples; sx++)
                    hits += inside(pts, x + (sx + 0.5f) * step, y + (sy + 0.5f) * step);
            if (hits)
                blend(c, x, y, col, a * static_cast<float>(hits) / (poly_samples * poly_samples));
        }
}

void line(canvas &c, float x0, float y0, float x1, float y1, float w, rgb col, float a)
{
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0.0f)
        return;
    // The unit normal scaled to half the width; the stroke ends square at its two end points.
    float nx = -dy / len * w * 0.5f, ny = dx / len * w * 0.5f;
    polygon(c, {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, col, a);
}

void ellipse(canvas &c, float cx, float cy, float rx, float ry, rgb col, float a)
{
    float rmin = std::min(rx, ry);
    for (int32_t y = std::max(0, static_cast<int32_t>(cy - ry - 1)); y <= std::min(c.height - 1, static_cast<int32_t>(cy + ry + 1)); y++)
        for (int32_t x = std::max(0, static_cast<int32_t>(cx - rx - 1)); x <= std::min(c.width - 1, static_cast<int32_t>(cx + rx + 1)); x++) {
            float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry;
            float d = std::sqrt(u * u + v * v);
            // Turns normalised distance into approximate pixels from the edge, giving a one-pixel
            // ramp for a circle: with radius 10, coverage is 1 at 9.5 pixels, 0.5 at 10 and 0 at
            // 10.5. With unequal radii the ramp is wider along the longer axis.
            float cov = clamp01((1.0f - d) * rmin + 0.5f);
            if (cov > 0.0f)
                blend(c, x, y, col, a * cov);
        }
}

void glow(canvas &c, float cx, float cy, float radius, rgb col, float strength)
{
    for (int32_t y = std::max(0, static_cast<int32_t>(cy - radius)); y < std::min(c.height, static_cast<int32_t>(cy + radius) + 1); y++)
        for (int32_t x = std::max(0, static_cast<int32_t>(cx - radius)); x < std::min(c.width, static_cast<int32_t>(cx + radius) + 1); x++) {
            // radius must not be zero. The squared falloff below fades to nothing at the rim
            // without a visible edge; halfway out d2 is 0.25 and the light 0.5625 of strength.
            float u = (x + 0.5f - cx) / radius, v = (y + 0.5f - cy) / radius;
            float d2 = u * u + v * v;
            if (d2 < 1.0f)
                addlight(c, x, y, col, strength * (1.0f - d2) * (1.0f - d2));
        }
}

float noise2(float x, float y, uint32_t seed)
{
    // floor, not truncation, keeps the fractions in range for negative input: -0.25 gives cell -1
    // and fraction 0.75.
    float fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, int32_t octaves, uint32_t seed)
{
    float sum = 0.0f, amp = 0.5f, norm = 0.0f;
    for (int32_t i = 0; i < octaves; i++) {
        // A different seed per octave gives each its own lattice values.
        sum += amp * noise2(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amp;
        x *= 2.03f, y *= 2.03f, amp *= 0.5f;
    }
    // Dividing by the summed amplitudes (0.9375 for four octaves) keeps the result in the range of
    // noise2. octaves must be at least 1, or this is 0 / 0.
    return sum / norm;
}

void texture(canvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cell, float amount,
             uint32_t seed)
{
    for (int32_t y = std::max(0, y0); y < std::min(c.height, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(c.width, x1); x++) {
            // Noise is sampled at canvas coordinates, so adjoining regions with equal cell and
            // seed continue one pattern. An amount of 0.4 keeps k within 0.8 to 1.2.
            float k = 1.0f + amount * (fbm(x / cell, y / cell, 4, seed) - 0.5f);
            float *p = c.at(x, y);
            p[0] = clamp01(p[0] * k), p[1] = clamp01(p[1] * k), p[2] = clamp01(p[2] * k);
        }
}

void grain(canvas &c, float amount, uint32_t seed)
{
    prng r(seed);
    for (int32_t y = 0; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            // One draw per pixel, in row order, shared by the three channels so that the grain
            // shifts brightness rather than tint.
            float n = (r.uniform() - 0.5f) * amount;
            float *p = c.at(x, y);
            p[0] = clamp01(p[0] + n), p[1] = clamp01(p[1] + n), p[2] = clamp01(p[2] + n);
        }
}

void vignette(canvas &c, float strength)
{
    for (int32_t y = 0; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            float u = (x + 0.5f) / c.width - 0.5f, v = (y + 0.5f) / c.height - 0.5f;
            // The factor is 1 at the centre, about 1 - strength / 2 at the middle of a side and
            // about 1 - strength in a corner.
            float k = 1.0f - strength * (u * u + v * v) * 2.0f;
            float *p = c.at(x, y);
            p[0] *= k, p[1] *= k, p[2] *= k;
        }
}

canvas downscale(const canvas &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t w, int32_t h)
{
    canvas out(w, h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            // A box ends where the next begins, so shrinking neither skips nor repeats source
            // pixels: 10 columns to 4 gives widths 2, 3, 2, 3. The max keeps a box at least one
            // pixel wide when enlarging. The region must lie inside src, as at() does not check.
            int32_t ax = sx + x * sw / w, bx = std::max(ax + 1, sx + (x + 1) * sw / w);
            int32_t ay = sy + y * sh / h, by = std::max(ay + 1, sy + (y + 1) * sh / h);
            float acc[4] = {0, 0, 0, 0};
            for (int32_t yy = ay; yy < by; yy++)
                for (int32_t xx = ax; xx < bx; xx++)
                    for (int32_t k = 0; k < 4; k++)
                        acc[k] += src.at(xx, yy)[k];
            float n = static_cast<float>((bx - ax) * (by - ay));
            for (int32_t k = 0; k < 4; k++)
                out.at(x, y)[k] = acc[k] / n;
        }
    return out;
}

std::vector<uint32_t> to_words(const canvas &c)
{
    std::vector<uint32_t> out(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < out.size(); i++) {
        const float *p = &c.px[i * 4];
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(clamp01(v) * 255.0f)); };
        // Alpha is tested after rounding, so a trace below half a step of 1 / 255 also counts as
        // transparent.
        uint32_t a = byte(p[3]);
        // Fully transparent pixels carry black, so a scaled copy shows nothing stray.
        out[i] = a ? (a << 24 | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2])) : 0u;
    }
    return out;
}
