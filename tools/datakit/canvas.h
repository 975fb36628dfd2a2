// canvas: the floating-point RGBA surface the kit paints its pictures on, with the few
// anti-aliased primitives, value noise and a fixed-seed generator the painters share.
// Everything here is deterministic: no clock, no global random state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct rgb {
    float r, g, b; // 0..1
};

// Straight (not premultiplied) alpha; a fresh canvas is transparent black.
struct canvas {
    canvas(int32_t w, int32_t h) : width(w), height(h), px(static_cast<size_t>(w) * h * 4, 0.0f) {}
    float *at(int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    const float *at(int32_t x, int32_t y) const { return &px[(static_cast<size_t>(y) * width + x) * 4]; }
    int32_t width, height;
    std::vector<float> px;
};

struct point {
    float x, y;
};

// splitmix64: the kit's only source of randomness, seeded per picture.
struct prng {
    explicit prng(uint64_t seed) : state(seed) {}
    uint64_t next();
    float uniform();                    // 0 <= v < 1
    float range(float lo, float hi);    // lo <= v < hi
    int32_t below(int32_t n);           // 0 <= v < n
    uint64_t state;
};

// A stable 64-bit hash of a string, for per-picture seeds.
uint64_t hash_name(const char *s);

rgb mix(rgb a, rgb b, float t);
rgb scale(rgb a, float k);
rgb hex(uint32_t rrggbb);
float clamp01(float v);
float smoothstep(float e0, float e1, float v);

// Source-over of colour c at opacity a (0..1) onto one pixel; outside the canvas does nothing.
void blend(canvas &c, int32_t x, int32_t y, rgb col, float a);
// Adds light: colour times a onto the pixel's colour, saturating at 1; alpha unchanged.
void addlight(canvas &c, int32_t x, int32_t y, rgb col, float a);

void fill(canvas &c, rgb col);
// Vertical gradient over rows y0..y1 (exclusive), full width, opaque.
void vgradient(canvas &c, int32_t y0, int32_t y1, rgb top, rgb bottom);
// Axis-aligned rectangle with fractional edges.
void rect(canvas &c, float x0, float y0, float x1, float y1, rgb col, float a = 1.0f);
// Filled polygon, even-odd, 4x4 samples per pixel.
void polygon(canvas &c, const std::vector<point> &pts, rgb col, float a = 1.0f);
// A straight stroke of width w.
void line(canvas &c, float x0, float y0, float x1, float y1, float w, rgb col, float a = 1.0f);
void ellipse(canvas &c, float cx, float cy, float rx, float ry, rgb col, float a = 1.0f);
// Radial light with a soft falloff, added to the colour.
void glow(canvas &c, float cx, float cy, float radius, rgb col, float strength);

// Smooth value noise in 0..1 at (x, y) in lattice units, and a fractal sum of octaves.
float noise2(float x, float y, uint32_t seed);
float fbm(float x, float y, int32_t octaves, uint32_t seed);

// Multiplies the colour of a region by 1 + amount * (fbm - 0.5): grime, wood, asphalt.
void texture(canvas &c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, float cell, float amount,
             uint32_t seed);
// Fine per-pixel grain over the whole canvas.
void grain(canvas &c, float amount, uint32_t seed);
// Darkens towards the corners.
void vignette(canvas &c, float strength);

// Box-filtered downscale of the region (sx, sy, sw, sh) of src to a w x h canvas.
canvas downscale(const canvas &src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t w,
                 int32_t h);

// 0xAARRGGBB words, rounded; the pixel format of the demo's buffers.
std::vector<uint32_t> to_words(const canvas &c);
