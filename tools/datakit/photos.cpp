// photos: procedural photographs. Each family paints a recognisable kind of place or object
// from a few primitives (gradients, silhouettes, perspective lines, noise textures); the
// picture's number varies light, colours and composition so that no two are alike.

#include "photos.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "production/production.h"
#include "type.h"

namespace {

// Paints one picture for one file name. paint_photo, the only function with outside linkage, seeds
// a generator from the name, splits the name into a family and a number, runs that family's
// painter on a fresh canvas, then adds grain and forces the picture opaque. Painters work from
// back to front, so later shapes cover earlier ones and the order of calls is part of the
// composition. Canvas and generator are passed by reference through painters and helpers alike. A
// draw added or removed anywhere therefore shifts the random values that later steps of the same
// picture receive.
constexpr float pi = 3.14159265358979f;

// A sky from top to horizon with soft horizontal clouds.
void sky(canvas &c, int32_t horizon, rgb top, rgb low, float clouds, rgb cloudcol, uint32_t seed)
{
    // The gradient is laid down first because the clouds are blended over it; with clouds at zero
    // or below it is the whole sky.
    vgradient(c, 0, horizon, top, low);
    if (clouds <= 0.0f)
        return;
    for (int32_t y = 0; y < horizon; y++)
        for (int32_t x = 0; x < c.width; x++) {
            // Dividing x by 140 but y by 38 stretches the noise sideways, which turns round blobs
            // into flat banks of cloud.
            float n = fbm(x / 140.0f, y / 38.0f, 5, seed);
            // Noise below 0.48 leaves clear sky and noise above 0.72 gives full cloud. The last
            // factor falls from 1 at the top row to about 0.4 at the horizon, so with clouds at
            // 0.7 the strongest opacity goes from 0.7 down to about 0.28.
            float a = smoothstep(0.48f, 0.72f, n) * clouds * (0.4f + 0.6f * (1.0f - static_cast<float>(y) / horizon));
            blend(c, x, y, cloudcol, a);
        }
}

// Ground from the horizon down, with texture.
void ground(canvas &c, int32_t horizon, rgb nearcol, rgb farcol, uint32_t seed)
{
    // The gradient runs downwards, so the far colour comes first here although the parameters name
    // the near colour first. Swapped colours would light the ground the wrong way round.
    vgradient(c, horizon, c.height, farcol, nearcol);
    texture(c, 0, horizon, c.width, c.height, 18.0f, 0.35f, seed);
}

// A billow of smoke rising and drifting from (x, y).
void smoke(canvas &c, float x, float y, float drift, rgb col, float a, prng &r)
{
    // Puffs go from the source upwards, growing from radius 6 to about 38 while their opacity
    // falls with 1 - t, so the plume thins as it spreads.
    for (int32_t i = 0; i < 16; i++) {
        float t = static_cast<float>(i) / 16.0f;
        float rad = 6.0f + t * 34.0f;
        // The sideways shift grows with t squared, so the plume leaves the mouth upright and then
        // bends. With drift 0.6 a puff has moved 24 pixels at t = 0.5 and about 84 at the last
        // puff; a negative drift bends it left.
        ellipse(c, x + drift * t * t * 160.0f + r.range(-4, 4), y - t * 120.0f, rad * 1.2f, rad, col,
                a * (1.0f - t) * 0.5f);
    }
}

// Lit windows in a grid over a facade.
void windows(canvas &c, float x0, float y0, float x1, float y1, rgb lit, float chance, prng &r)
{
    // Panes are 4 by 5 pixels on a grid of 8 by 9, and the strict tests keep them inside the
    // facade. A wall 24 wide and 15 high gets three columns and one row; a wall too small for one
    // pane gets nothing. A cell takes one random draw to decide, and two more if it is lit.
    for (float y = y0 + 4; y + 5 < y1; y += 9)
        for (float x = x0 + 3; x + 4 < x1; x += 8)
            if (r.uniform() < chance)
                rect(c, x, y, x + 4, y + 5, mix(lit, hex(0xffffff), r.range(0, 0.3f)), r.range(0.6f, 1.0f));
}

// A row of buildings standing on the baseline.
void skyline(canvas &c, float base, float minh, float maxh, rgb col, rgb lit, float litchance, prng &r)
{
    // Starts left of the canvas so that the first building may be cut by the edge. The step is at
    // least 24 - 4 = 20, so the loop ends; neighbours may overlap by up to 4 pixels or stand up to
    // 6 apart.
    for (float x = -10; x < c.width;) {
        float w = r.range(24, 70), h = r.range(minh, maxh);
        // Reaching one pixel below the baseline hides any seam between the building and the
        // ground.
        rect(c, x, base - h, x + w, base + 1, col);
        windows(c, x, base - h, x + w, base, lit, litchance, r);
        x += w + r.range(-4, 6);
    }
}

// A lattice mast from (x, y0) up to (x, y1), width w: two chords and zigzag bracing.
void lattice(canvas &c, float x, float ybottom, float ytop, float w, rgb col)
{
    // Rows grow downwards, so ybottom must be the larger value; with the two swapped the chords
    // would still appear but no bracing.
    line(c, x - w / 2, ybottom, x - w / 2, ytop, 1.6f, col);
    line(c, x + w / 2, ybottom, x + w / 2, ytop, 1.6f, col);
    // A brace rises by the mast's width, which sets it at 45 degrees, and the loop stops once no
    // full panel is left. A mast 230 high and 9 wide gets 25 braces, the last ending 5 pixels
    // below the top.
    for (float y = ybottom; y > ytop + w; y -= w)
        line(c, x - w / 2, y, x + w / 2, y - w, 1.0f, col);
}

// A horizontal lattice girder from x0 to x1 at y with depth d.
void girder(canvas &c, float x0, float x1, float y, float d, rgb col)
{
    line(c, x0, y, x1, y, 1.8f, col);
    line(c, x0, y + d, x1, y + d, 1.8f, col);
    // Only whole panels are braced. A girder 240 long with depth 10 gets 24 diagonals; any
    // remainder at the right end shows just the two chords.
    for (float x = x0; x + d <= x1; x += d)
        line(c, x, y + d, x + d, y, 1.0f, col);
}

// Draws a crane from the foot of its mast at (x, base), with height measured upwards and the jib
// reaching right. The other lengths are shares of these two: the counter-jib is 0.3 of the jib,
// the hook hangs at 0.55 of it, and the load is 0.45 of the height below the jib. With a jib of
// 220 the girder runs from x - 66 to x + 220.
void tower_crane(canvas &c, float x, float base, float height, float jib, rgb col)
{
    float top = base - height;
    lattice(c, x, base, top, 9, col);
    girder(c, x - jib * 0.3f, x + jib, top, 7, col);
    // The peak 22 pixels above the mast is where both stays start, so its height and the two lines
    // that follow belong together.
    polygon(c, {{x - 5, top}, {x + 5, top}, {x, top - 22}}, col);
    line(c, x, top - 22, x + jib * 0.7f, top, 0.8f, col);
    line(c, x, top - 22, x - jib * 0.3f, top, 0.8f, col);
    // The counterweight hangs from the underside of the girder, whose depth is 7; the hook's rope
    // starts at the same level.
    rect(c, x - jib * 0.3f, top + 7, x - jib * 0.18f, top + 16, col);
    float hook = x + jib * 0.55f;
    line(c, hook, top + 7, hook, top + height * 0.45f, 0.7f, col);
    rect(c, hook - 3, top + height * 0.45f, hook + 3, top + height * 0.45f + 4, col);
}

// A cooling tower: a waisted shell between base and top.
void cooling_tower(canvas &c, float cx, float base, float h, float w, rgb col, rgb lit)
{
    // The outline is one closed loop: up the left flank, then down the right. Walking both flanks
    // in the same direction would make the polygon cross itself.
    std::vector<point> pts;
    for (int32_t i = 0; i <= 20; i++) {
        float t = static_cast<float>(i) / 20.0f;
        // The sine takes width away towards the waist. At w = 110 the half width is 55 at the
        // base, about 37 at the waist near t = 0.59 and 47 at the rim. The same formula stands in
        // all three loops and must be changed in all of them.
        float half = w * (0.5f - 0.16f * std::sin(t * pi * 0.85f));
        pts.push_back({cx - half, base - t * h});
    }
    for (int32_t i = 20; i >= 0; i--) {
        float t = static_cast<float>(i) / 20.0f;
        float half = w * (0.5f - 0.16f * std::sin(t * pi * 0.85f));
        pts.push_back({cx + half, base - t * h});
    }
    polygon(c, pts, col);
    // Light falls on the left flank.
    for (int32_t i = 0; i < 20; i++) {
        // Twenty slices of 0.05 of the height stack without gaps from base to rim, which is why
        // this loop stops one short of the outline's 21 points.
        float t = static_cast<float>(i) / 20.0f;
        float half = w * (0.5f - 0.16f * std::sin(t * pi * 0.85f));
        rect(c, cx - half + 2, base - (t + 0.05f) * h, cx - half * 0.3f, base - t * h, lit, 0.35f);
    }
}

// Draws a mast with two legs that lean in from 0.18 of the height to 2 pixels either side of the
// axis, crossed braces between them, and two arms. The arms sit at 0.72 and 0.88 of the height,
// and paint_powerstation repeats these shares to hang its cables, so both places must change
// together.
void pylon(canvas &c, float x, float base, float h, rgb col)
{
    line(c, x - h * 0.18f, base, x - 2, base - h, 1.2f, col);
    line(c, x + h * 0.18f, base, x + 2, base - h, 1.2f, col);
    for (float t = 0.1f; t < 0.95f; t += 0.12f) {
        // The half width follows the taper of the legs, so the braces start on them.
        float half = h * 0.18f * (1.0f - t) + 2;
        line(c, x - half, base - t * h, x + half, base - (t + 0.12f) * h, 0.7f, col);
        line(c, x + half, base - t * h, x - half, base - (t + 0.12f) * h, 0.7f, col);
    }
    line(c, x - h * 0.22f, base - h * 0.72f, x + h * 0.22f, base - h * 0.72f, 1.2f, col);
    line(c, x - h * 0.16f, base - h * 0.88f, x + h * 0.16f, base - h * 0.88f, 1.2f, col);
}

// Palettes of light for the outdoor families: sky top, sky at the horizon, clouds, sun glow.
struct daylight {
    // Colours are written as 0xRRGGBB and go through hex() when used. land is the base that
    // painters scale for ground and silhouettes, lit colours the windows. The table's rows are
    // filled by position, so a field moved here moves the meaning of its column.
    uint32_t top, low, cloud, sun, land, lit;
};
// The order matters beyond the cycle in light_for: paint_traffic relies on row 1 for its day
// pictures and on rows 2 and 3 for its night ones.
const daylight daylights[] = {
    {0x2b3a67, 0xf4a259, 0x8a5a6a, 0xffc477, 0x2a2622, 0xffd27a}, // dusk
    {0x6d7b8c, 0xc9cfd3, 0x9aa3ab, 0xeeeeee, 0x3b3e3c, 0xfff1c4}, // overcast
    {0x0d1b3a, 0x3b5a8c, 0x26375e, 0x9fc3ff, 0x14161c, 0xffcf6b}, // blue hour
    {0x4a1d3f, 0xe0533d, 0x7a2e3b, 0xff8b4a, 0x24181a, 0xffb060}, // red sunset
    {0x3d7ab8, 0xbfdcf0, 0xf4f6f8, 0xffffe0, 0x48523e, 0xffffff}, // bright day
};

// The 5 must match the number of rows, and n must not be negative. Several painters add an offset
// before calling, so equal numbers in different families can differ in light: factory 3 takes row
// 3, while crane 3 asks for 4.
const daylight &light_for(int32_t n) { return daylights[n % 5]; }

// The number picks the light and the count of chimneys; sizes and positions come from the
// generator. Distant skyline, chimneys, halls and pipes are drawn in that order, so the nearer
// things cover the farther.
void paint_factory(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n);
    int32_t horizon = c.height * 68 / 100;
    sky(c, horizon, hex(d.top), hex(d.low), 0.7f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    glow(c, r.range(0.2f, 0.8f) * c.width, horizon - 20, 160, hex(d.sun), 0.35f);
    ground(c, horizon, scale(hex(d.land), 0.6f), hex(d.land), static_cast<uint32_t>(r.next()));
    // Mixing the land colour more than halfway towards the horizon's makes the distant row look
    // hazy and keeps it apart from the darker halls in front.
    rgb far = mix(hex(d.land), hex(d.low), 0.55f);
    skyline(c, horizon + 2, 15, 45, far, hex(d.lit), 0.05f, r);
    rgb body = scale(hex(d.land), 0.8f);
    // Chimneys with red and white bands, smoke drifting with the wind.
    float wind = r.range(-0.6f, 0.6f);
    // Three to five chimneys: number 4 gives 3 + 4 % 3 = 4. They share one wind value, so their
    // plumes lean the same way.
    for (int32_t i = 0; i < 3 + n % 3; i++) {
        float x = r.range(0.08f, 0.92f) * c.width, ch = r.range(110, 190), cw = r.range(8, 14);
        // The smoke goes first so that the stack drawn next covers the start of the plume and the
        // smoke seems to come out of its mouth.
        smoke(c, x, horizon - ch, wind, mix(hex(d.cloud), hex(0xdddddd), 0.5f), 0.8f, r);
        polygon(c, {{x - cw, horizon + 10.0f}, {x + cw, horizon + 10.0f}, {x + cw * 0.7f, horizon - ch}, {x - cw * 0.7f, horizon - ch}}, body);
        // Bands start 6, 20 and 34 pixels below the top, which makes three. They are 0.75 of the
        // base width, a little more than the stack's 0.7 at its top.
        for (float y = horizon - ch + 6; y < horizon - ch + 40; y += 14)
            rect(c, x - cw * 0.75f, y, x + cw * 0.75f, y + 6, hex(0xb03a2e), 0.85f);
    }
    // Halls with sawtooth roofs and lit windows.
    for (float x = -20; x < c.width;) {
        // The base differs from hall to hall, which staggers them in depth. The step is at least
        // 60 + 4 pixels, so the row reaches the right edge and ends.
        float w = r.range(60, 130), h = r.range(40, 95), base = horizon + r.range(8, 24);
        rect(c, x, base - h, x + w, base, body);
        if (r.uniform() < 0.6f)
            for (float t = x; t + 16 <= x + w; t += 16)
                polygon(c, {{t, base - h}, {t + 16, base - h}, {t + 16, base - h - 12}}, body);
        windows(c, x, base - h, x + w, base, hex(d.lit), 0.35f, r);
        x += w + r.range(4, 30);
    }
    // Pipes across the yard.
    for (int32_t i = 0; i < 3; i++) {
        float y = horizon + r.range(20, 60);
        line(c, 0, y, c.width, y + r.range(-10, 10), r.range(2, 5), mix(body, hex(0x888888), 0.3f));
    }
}

// Number 1 is a building site and any other number a harbour; the two share just the sky, the glow
// and the steel colour. The light is taken one row further than the number.
void paint_crane(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n + 1);
    int32_t horizon = c.height * 72 / 100;
    sky(c, horizon, hex(d.top), hex(d.low), 0.6f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    glow(c, r.range(0.1f, 0.9f) * c.width, horizon - 30, 200, hex(d.sun), 0.3f);
    rgb steel = scale(hex(d.land), 0.55f);
    if (n == 1) {
        // A building site: a frame of floors going up and tower cranes over it.
        ground(c, horizon, scale(hex(d.land), 0.7f), hex(d.land), static_cast<uint32_t>(r.next()));
        // Seven slabs stand 18 pixels apart. The columns below are 126 = 7 * 18 high, so they rise
        // one storey above the top slab, at 108, and the frame looks unfinished.
        for (int32_t f = 0; f < 7; f++) {
            float y = horizon - f * 18.0f;
            rect(c, 90, y - 2, c.width - 160, y + 1, steel);
        }
        for (float x = 90; x <= c.width - 160; x += 30)
            rect(c, x, horizon - 126, x + 3, horizon, steel);
        tower_crane(c, 150, horizon, 230, 220, steel);
        tower_crane(c, c.width - 120, horizon + 10, 190, 160, steel);
    } else {
        // A container harbour: water, stacks of containers and gantry cranes.
        vgradient(c, horizon, c.height, scale(hex(d.low), 0.45f), scale(hex(d.top), 0.6f));
        texture(c, 0, horizon, c.width, c.height, 6.0f, 0.5f, static_cast<uint32_t>(r.next()));
        rect(c, 0, horizon - 4, c.width, horizon + 14, steel);
        const uint32_t boxes[] = {0xb8452f, 0x2f6bb8, 0xd9a136, 0x3f8f4a, 0x8a8f96};
        // The inner loop draws a new limit before each box. With draws from 0 to 3 the first box
        // always passes, the second in three cases of four, the third in two and the fourth in
        // one, so stacks hold one to four boxes and full ones are rare.
        for (float x = 10; x < c.width - 20; x += 34)
            for (int32_t k = 0; k < 1 + r.below(4); k++)
                rect(c, x, horizon - 4 - (k + 1) * 13.0f, x + 32, horizon - 4 - k * 13.0f - 1,
                     scale(hex(boxes[r.below(5)]), 0.8f));
        // Gantries stand 190 pixels apart, with legs 60 apart at the foot and leaning in by 10.
        // The girder reaches 80 pixels past the left leg and 100 past the right, and the two stays
        // run from a 40-pixel mast to its ends.
        for (float x = 60; x < c.width; x += 190) {
            float top = horizon - r.range(150, 190);
            line(c, x, horizon, x + 10, top, 4, steel);
            line(c, x + 60, horizon, x + 50, top, 4, steel);
            girder(c, x - 80, x + 160, top, 10, steel);
            line(c, x + 30, top - 40, x - 80, top, 1, steel);
            line(c, x + 30, top - 40, x + 160, top, 1, steel);
            line(c, x + 30, top, x + 30, top - 40, 3, steel);
        }
    }
}

// Builds the dock around the hull: distant shore first, then ship, then cranes in front. Most
// offsets are taken from the horizon and the canvas width, so the hull stretches with the canvas,
// while its height stays fixed.
void paint_shipyard(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n + 3);
    int32_t horizon = c.height * 64 / 100;
    sky(c, horizon, hex(d.top), hex(d.low), 0.8f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    glow(c, c.width * 0.75f, horizon - 40, 220, hex(d.sun), 0.3f);
    vgradient(c, horizon, c.height, scale(hex(d.low), 0.5f), scale(hex(d.top), 0.5f));
    texture(c, 0, horizon, c.width, c.height, 5.0f, 0.6f, static_cast<uint32_t>(r.next()));
    rgb dark = scale(hex(d.land), 0.6f);
    skyline(c, horizon, 10, 35, mix(dark, hex(d.low), 0.5f), hex(d.lit), 0.05f, r);
    // The hull in the dock, red below the waterline.
    float hx = 80, hw = c.width - 200, hy = horizon - 70;
    // The whole hull is painted dark first, from 70 pixels above the horizon to 30 below it; the
    // next polygon then repaints the part below the horizon.
    polygon(c, {{hx, hy}, {hx + hw, hy}, {hx + hw - 30, horizon + 30.0f}, {hx + 40, horizon + 30.0f}}, hex(0x2a2d33));
    polygon(c, {{hx + 14, horizon + 0.0f}, {hx + hw - 12, horizon + 0.0f}, {hx + hw - 30, horizon + 30.0f}, {hx + 40, horizon + 30.0f}}, hex(0x8c2a22));
    rect(c, hx + hw - 150, hy - 60, hx + hw - 40, hy, hex(0xd8d8d0));
    // Here the lit colour is a dark blue-grey and the chance is 0.9, so the helper yields dark
    // panes on a pale deckhouse.
    windows(c, hx + hw - 150, hy - 60, hx + hw - 40, hy, hex(0x303848), 0.9f, r);
    rect(c, hx + hw - 110, hy - 90, hx + hw - 90, hy - 60, hex(0xc04a2a));
    // The goliath crane spanning the dock, and tower cranes beside it.
    rgb steel = hex(0x1c1d22);
    // The legs that follow stand inside the girder's ends, and their tops use the same horizon -
    // 200; a change of height has to reach all three lines.
    girder(c, 40, c.width - 60, horizon - 200, 16, steel);
    rect(c, 50, horizon - 200, 62, horizon + 30, steel);
    rect(c, c.width - 80, horizon - 200, c.width - 68, horizon + 30, steel);
    tower_crane(c, c.width - 30, horizon + 20, 170, 120, steel);
    for (int32_t i = 0; i < 40; i++) {
        // The streaks start two pixels under the hull's bottom edge at horizon + 30, so they lie
        // on the water and not on the ship.
        float y = horizon + 32 + i * 2.0f;
        rect(c, hx + r.range(0, hw), y, hx + r.range(0, hw) + 30, y + 1, hex(d.lit), 0.08f);
    }
}

// Lays out towers, a chimney and pylons at fixed columns; the number changes just the light, while
// the generator varies clouds, ground and smoke.
void paint_powerstation(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n);
    int32_t horizon = c.height * 74 / 100;
    sky(c, horizon, hex(d.top), hex(d.low), 0.5f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    glow(c, c.width * 0.3f, horizon - 10, 200, hex(d.sun), 0.4f);
    ground(c, horizon, scale(hex(d.land), 0.7f), hex(d.land), static_cast<uint32_t>(r.next()));
    rgb shell = mix(hex(d.land), hex(0x9a9a96), 0.5f);
    for (int32_t i = 0; i < 3; i++) {
        // The towers shrink to the right as if in a receding row: heights 150, 138 and 126, with
        // widths 110, 102 and 94 to match.
        float cx = 120 + i * 150.0f, h = 150 - i * 12.0f;
        smoke(c, cx, horizon - h, 0.3f, hex(0xe8e8e8), 1.0f, r);
        cooling_tower(c, cx, horizon + 8, h, 110 - i * 8.0f, shell, hex(d.sun));
    }
    rect(c, 470, horizon - 210, 480, horizon, scale(shell, 0.8f));
    for (float y = horizon - 210; y < horizon - 160; y += 16)
        rect(c, 469, y, 481, y + 7, hex(0xb03a2e));
    rgb steel = scale(hex(d.land), 0.5f);
    // Two spans hang between three pylons, so the cable loops below run over pairs i and i + 1. A
    // pylon added here needs a larger bound there.
    float px[] = {30, 280, 560};
    for (float x : px)
        pylon(c, x, horizon + 20, 110, steel);
    for (int32_t k = 0; k < 2; k++)
        for (int32_t i = 0; i < 2; i++) {
            // Repeats the pylon's base, its height of 110 and its arm shares, 0.72 for k = 0 and
            // 0.88 for k = 1, so that the cables meet the arms.
            float y0 = horizon + 20 - 110 * (k ? 0.88f : 0.72f);
            for (float x = px[i]; x < px[i + 1]; x += 4) {
                // t runs from 0 to 1 across the span, and 4 * t * (1 - t) is a parabola that is 0
                // at both pylons and 1 halfway. The cable sags 13.5 pixels at a quarter of the
                // span and 18 in the middle.
                float t = (x - px[i]) / (px[i + 1] - px[i]);
                rect(c, x, y0 + 18 * 4 * t * (1 - t), x + 4, y0 + 18 * 4 * t * (1 - t) + 1, steel, 0.8f);
            }
        }
}

// Road, trails and lamps share one perspective: a depth t is placed at t squared between the
// vanishing point and the bottom edge. Equal steps in t thus crowd together near the horizon, and
// points with the same bottom x lie on one straight line.
void paint_traffic(canvas &c, int32_t n, prng &r)
{
    // Numbers that leave 1 when divided by 3 are day pictures, the rest night. Number 10 is
    // therefore a day picture, and number 2 a night one under row 2 of the light table.
    bool night = n % 3 != 1;
    const daylight &d = light_for(night ? 2 + (n % 2) : 1);
    // The remainder is taken before the multiplication, so the horizon lies at 40, 43, 46 or 49
    // percent of the height. Number 10 gives 40 + 2 * 3 = 46.
    int32_t horizon = c.height * (40 + n % 4 * 3) / 100;
    float vx = c.width * r.range(0.35f, 0.65f);
    sky(c, horizon, hex(d.top), hex(d.low), 0.4f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    skyline(c, horizon, 20, 90, scale(hex(d.land), 1.1f), hex(d.lit), night ? 0.4f : 0.1f, r);
    vgradient(c, horizon, c.height, scale(hex(d.land), 1.4f), scale(hex(d.land), 0.6f));
    // Asphalt converging on the vanishing point, lane dashes, lamp posts along the edges.
    polygon(c, {{vx - 6, static_cast<float>(horizon)}, {vx + 6, static_cast<float>(horizon)}, {c.width + 120.0f, static_cast<float>(c.height)}, {-120.0f, static_cast<float>(c.height)}}, hex(0x26272b));
    texture(c, 0, horizon, c.width, c.height, 3.0f, 0.5f, static_cast<uint32_t>(r.next()));
    int32_t lanes = 4 + n % 3;
    for (int32_t i = 1; i < lanes; i++) {
        // Where the divider meets the bottom edge. The road is 120 pixels wider than the canvas on
        // both sides, and i from 1 to lanes - 1 leaves out the road's own edges.
        float bx = -120 + (c.width + 240.0f) * i / lanes;
        // Dash and gap are both 0.04 long in t, and squaring makes them shorter towards the
        // horizon. A dash starting at t = 0.5 begins a quarter of the way down the road.
        for (float t = 0.02f; t < 1.0f; t += 0.08f) {
            float t2 = t + 0.04f;
            float y0 = horizon + (c.height - horizon) * t * t, y1 = horizon + (c.height - horizon) * t2 * t2;
            line(c, vx + (bx - vx) * t * t, y0, vx + (bx - vx) * t2 * t2, y1, 0.5f + 3.0f * t, hex(0xd8d4c0), 0.8f);
        }
    }
    // Light trails: tail lights leaving on the left, headlights coming on the right.
    for (int32_t i = 0; i < 10 + n * 2; i++) {
        bool out = r.uniform() < 0.5f;
        float bx = out ? r.range(-120, vx) : r.range(vx, c.width + 120.0f);
        // t1 can exceed 1, which lets a trail run off the bottom edge as if passing the viewer.
        float t0 = r.range(0.05f, 0.7f), t1 = t0 + r.range(0.1f, 0.4f);
        // The colour is laid on in three strokes, from wide and faint to narrow and strong. At
        // night the widths are 3, 2 and 1 times the base and the opacities 0.25, 0.55 and 0.85,
        // which gives a bright core with a soft edge.
        rgb col = out ? hex(0xff3020) : hex(0xfff0c8);
        for (int32_t k = 0; k < 3; k++)
            line(c, vx + (bx - vx) * t0 * t0, horizon + (c.height - horizon) * t0 * t0,
                 vx + (bx - vx) * t1 * t1, horizon + (c.height - horizon) * t1 * t1,
                 (1.0f + 3.0f * t1) * (3 - k), col, night ? 0.25f + 0.3f * k : 0.1f + 0.2f * k);
    }
    for (int32_t side = -1; side <= 1; side += 2)
        for (float t = 0.15f; t < 1.1f; t += 0.18f) {
            // Posts run towards points 160 pixels outside the canvas, beyond the asphalt's 120, so
            // they stand beside the road.
            float bx = side < 0 ? -160.0f : c.width + 160.0f;
            float x = vx + (bx - vx) * t * t, y = horizon + (c.height - horizon) * t * t, h = 200 * t * t;
            line(c, x, y, x, y - h, 1 + 3 * t, hex(0x202226));
            // Subtracting side * 30 * t points the arm towards the road on both sides; the glow
            // below uses the same offset to sit at the arm's end.
            line(c, x, y - h, x - side * 30 * t, y - h, 1 + 2 * t, hex(0x202226));
            if (night)
                glow(c, x - side * 30 * t, y - h + 2, 10 + 40 * t, hex(0xffc070), 0.5f);
        }
    // This pass reads the finished picture, so it has to come after all the lights; whatever is
    // drawn later would have no reflection.
    if (n % 2 == 0) // wet road: the lights smear downwards
        for (int32_t x = 0; x < c.width; x++)
            for (int32_t y = c.height - 1; y > horizon + 10; y--) {
                float *p = c.at(x, y);
                // A road pixel takes light from halfway between itself and the horizon: 100 rows
                // below it reads 50 rows below. Scanning from the bottom up means the source row
                // has not been smeared yet; the other direction would feed smears into smears.
                // Taking the maximum means no pixel gets darker.
                const float *q = c.at(x, horizon + (y - horizon) / 2);
                for (int32_t k = 0; k < 3; k++)
                    p[k] = std::max(p[k], q[k] * 0.35f);
            }
}

// Track, posts and sleepers converge near one vanishing point at 0.52 of the width. The locomotive
// is drawn over that point and hides where the lines would meet.
void paint_train(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n + 4);
    int32_t horizon = c.height * 45 / 100;
    float vx = c.width * 0.52f;
    sky(c, horizon, hex(d.top), hex(d.low), 0.7f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    ground(c, horizon, hex(0x4b4a3f), hex(0x6b6e58), static_cast<uint32_t>(r.next()));
    polygon(c, {{vx - 20, static_cast<float>(horizon)}, {vx + 20, static_cast<float>(horizon)}, {c.width + 40.0f, static_cast<float>(c.height)}, {-40, static_cast<float>(c.height)}}, hex(0x5a5348));
    texture(c, 0, horizon, c.width, c.height, 2.5f, 0.6f, static_cast<uint32_t>(r.next()));
    for (int32_t k = 0; k < 30; k++) {
        // Squaring t packs the sleepers towards the horizon, while width and thickness grow by the
        // same square, so near sleepers are longer, thicker and farther apart.
        float t = static_cast<float>(k) / 30.0f, y = horizon + (c.height - horizon) * t * t;
        float half = 20 + (c.width * 0.6f) * t * t;
        rect(c, vx - half, y, vx + half, y + 1 + 5 * t * t, hex(0x3a3026), 0.9f);
    }
    // The rails start 9 pixels either side of the centre and spread to 9 plus 0.495 of the canvas
    // width at the bottom.
    for (float s : {-0.45f, 0.45f})
        line(c, vx + s * 20, horizon, vx + s * 20 + s * c.width * 1.1f, c.height, 3, hex(0xb0b0b8));
    for (float t = 0.2f; t < 1.0f; t += 0.2f) {
        float y = horizon + (c.height - horizon) * t * t, x = vx - 30 - c.width * 0.7f * t * t;
        line(c, x, y, x, y - 200 * t * t - 30, 1 + 3 * t, hex(0x303030));
    }
    line(c, 0, horizon - 60, vx, horizon - 12, 1, hex(0x202020));
    // The locomotive coming head-on.
    float tw = 92, th = 110, tx = vx - tw / 2, ty = horizon - th * 0.55f;
    rect(c, tx, ty, tx + tw, ty + th, hex(0xc83c2c));
    rect(c, tx + 8, ty + 12, tx + tw - 8, ty + 44, hex(0x1a2633));
    glow(c, tx + 30, ty + 22, 18, hex(0x9fb8cc), 0.3f);
    rect(c, tx, ty + 60, tx + tw, ty + 68, hex(0xf0e8d8));
    for (float hx : {tx + 16, tx + tw - 16}) {
        ellipse(c, hx, ty + 84, 6, 6, hex(0xfffbe0));
        glow(c, hx, ty + 84, 40, hex(0xfff0c0), 0.6f);
    }
    rect(c, vx - 6, ty - 20, vx + 6, ty, hex(0x222222));
}

// The number selects desk, screen, angle, place and size by different remainders, so the machine
// changes from picture to picture; the generator supplies the desk's texture and light and the
// lengths of the text lines.
void paint_laptop(canvas &c, int32_t n, prng &r)
{
    const uint32_t desks[] = {0x6b4a2f, 0x2c2c30, 0xd8d2c4, 0x8a6a48};
    rgb desk = hex(desks[n % 4]);
    vgradient(c, 0, c.height, scale(desk, 0.5f), desk);
    // Desks 0 and 3, the brown ones, get a coarse texture of 30, the other two a fine one of 8.
    texture(c, 0, 0, c.width, c.height, n % 4 == 0 || n % 4 == 3 ? 30.0f : 8.0f, 0.35f, static_cast<uint32_t>(r.next()));
    glow(c, r.range(0, c.width), r.range(0, 100), 300, hex(0xfff2da), 0.25f);
    // The machine turns and shifts through the series.
    float a = (n - 8.5f) * 0.06f, cx = 200 + (n % 5 - 2) * 18.0f, cy = 170 + (n % 3 - 1) * 14.0f;
    float s = 0.8f + (n % 4) * 0.1f;
    // Turns a point of the machine's own plane by a, scales it by s and moves it to (cx, cy). In
    // that plane the hinge is at y = 10, the keyboard lies below it and the lid above. Parts that
    // skip this step would not turn with the machine.
    auto pt = [&](float x, float y) { return point{cx + (x * std::cos(a) - y * std::sin(a)) * s, cy + (x * std::sin(a) + y * std::cos(a)) * s}; };
    polygon(c, {pt(-150, 10), pt(150, 10), pt(175, 95), pt(-175, 95)}, hex(0xb8bcc4));
    for (int32_t row = 0; row < 5; row++)
        for (int32_t k = 0; k < 12; k++) {
            // Rows widen by 9 towards the front, because the keyboard deck is itself wider there,
            // and the row is then split into twelve keys.
            float y = 20 + row * 12.0f, w = 300 + row * 9.0f, x = -w / 2 + k * w / 12;
            polygon(c, {pt(x + 2, y), pt(x + w / 12 - 1, y), pt(x + w / 12 - 1, y + 9), pt(x + 2, y + 9)}, hex(0x2a2c30));
        }
    polygon(c, {pt(-40, 78), pt(40, 78), pt(42, 90), pt(-42, 90)}, hex(0x9ea2aa));
    polygon(c, {pt(-150, 10), pt(150, 10), pt(140, -170), pt(-140, -170)}, hex(0x2a2c30));
    const uint32_t screens[] = {0x1d3f7a, 0x0f1f14, 0xe8ecf0, 0x3a1e5a};
    rgb scr = hex(screens[n % 4]);
    polygon(c, {pt(-138, 0), pt(138, 0), pt(129, -160), pt(-129, -160)}, scr);
    // The ink goes with the screen chosen above: dark on the pale screen 2, green on the
    // near-black screen 1, pale blue on the others. A reordered screen table needs these cases
    // changed too.
    rgb ink = n % 4 == 2 ? hex(0x404850) : hex(n % 4 == 1 ? 0x40ff70 : 0xc8d8ff);
    for (int32_t k = 0; k < 12; k++) {
        // Indents cycle through 0, 12 and 24. The longest line ends at -96 + 200 = 104, inside the
        // screen's narrowest half width of 129.
        float y = -150 + k * 12.0f, x0 = -120 + (k % 3) * 12.0f, x1 = x0 + r.range(40, 200);
        polygon(c, {pt(x0, y), pt(x1, y), pt(x1, y + 4), pt(x0, y + 4)}, ink, 0.8f);
    }
    point g = pt(0, -80);
    glow(c, g.x, g.y, 200 * s, scr, 0.3f);
    vignette(c, 0.5f);
}

// Stacks parts on a board with fixed coordinates: traces at the bottom, then slots, chips,
// processor and capacitors. It takes no number, so the generator alone varies it.
void paint_motherboard(canvas &c, prng &r)
{
    fill(c, hex(0x0f4a2a));
    texture(c, 0, 0, c.width, c.height, 40.0f, 0.4f, static_cast<uint32_t>(r.next()));
    for (int32_t i = 0; i < 160; i++) {
        float x = r.range(0, c.width), y = r.range(0, c.height), len = r.range(20, 140);
        bool horizontal = r.uniform() < 0.5f;
        rgb trace = hex(0x2f8a4e);
        if (horizontal) {
            line(c, x, y, x + len, y, 1.2f, trace);
            // Horizontal traces end in a 45-degree jog of 12 pixels; vertical ones run straight.
            line(c, x + len, y, x + len + 12, y + 12, 1.2f, trace);
        } else {
            line(c, x, y, x, y + len, 1.2f, trace);
        }
        ellipse(c, x, y, 2, 2, hex(0xc8b060));
    }
    for (int32_t i = 0; i < 4; i++) // memory slots
        rect(c, 290 + i * 14.0f, 20, 298 + i * 14.0f, 220, hex(0x1a1a1a));
    for (int32_t i = 0; i < 9; i++) {
        // Chips may overlap one another and the traces. The processor comes after them at a fixed
        // place, so none of them can cover it.
        float x = r.range(10, 260), y = r.range(10, 260), w = r.range(24, 70), h = r.range(20, 50);
        rect(c, x, y, x + w, y + h, hex(0x151517));
        // Pins are 2 pixels wide with gaps of 2, and stop short of the chip's right edge. They lie
        // outside the body, above and below it.
        for (float px = x + 3; px < x + w - 2; px += 4) {
            rect(c, px, y - 3, px + 2, y, hex(0xc0c0c0));
            rect(c, px, y + h, px + 2, y + h + 3, hex(0xc0c0c0));
        }
        rect(c, x + 4, y + 4, x + w * 0.6f, y + 7, hex(0x707070), 0.6f);
    }
    rect(c, 120, 110, 200, 190, hex(0x9aa0a8)); // the processor's heat spreader
    rect(c, 126, 116, 194, 184, hex(0xb8bec6));
    for (int32_t i = 0; i < 14; i++) {
        float x = r.range(20, 380), y = r.range(230, 290);
        ellipse(c, x, y, 6, 6, hex(0x1b2a5a));
        ellipse(c, x - 1, y - 1, 3, 3, hex(0x8090c0), 0.6f);
    }
    vignette(c, 0.6f);
}

void paint_phone(canvas &c, prng &r)
{
    vgradient(c, 0, c.height, hex(0x10131c), hex(0x2a1c28));
    const uint32_t bokeh[] = {0xff9a40, 0xffd070, 0x70a0ff, 0xff5050};
    for (int32_t i = 0; i < 40; i++)
        ellipse(c, r.range(0, c.width), r.range(0, c.height), r.range(8, 28), r.range(8, 28), hex(bokeh[r.below(4)]), 0.18f);
    float a = -0.18f, cx = 210, cy = 160;
    // Tilts the phone by a about (cx, cy). Ellipses drawn at a turned centre are not turned
    // themselves, so the keys keep a level axis.
    auto pt = [&](float x, float y) { return point{cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)}; };
    std::vector<point> body;
    for (int32_t i = 0; i < 40; i++) {
        float t = i * 2 * pi / 40, ex = std::cos(t), ey = std::sin(t);
        // Pushes points of a circle out to a curve of fourth powers, which gives a rectangle with
        // round corners. On the axes k is 1; at 45 degrees it is about 1.19, so the corner reaches
        // 0.84 of the half width instead of 0.71. The body spans 116 by 250 before the tilt.
        float k = std::pow(std::pow(std::fabs(ex), 4.0f) + std::pow(std::fabs(ey), 4.0f), -0.25f);
        body.push_back(pt(ex * k * 58, ey * k * 125));
    }
    polygon(c, body, hex(0x2e3138));
    polygon(c, {pt(-44, -100), pt(44, -100), pt(44, -20), pt(-44, -20)}, hex(0x8fb870));
    for (int32_t i = 0; i < 4; i++) // signal bars
        polygon(c, {pt(-38 + i * 7.0f, -30), pt(-33 + i * 7.0f, -30), pt(-33 + i * 7.0f, -40 - i * 6.0f), pt(-38 + i * 7.0f, -40 - i * 6.0f)}, hex(0x20301a));
    for (int32_t row = 0; row < 4; row++)
        for (int32_t k = 0; k < 3; k++) {
            point q = pt(-30 + k * 30.0f, 12 + row * 22.0f);
            ellipse(c, q.x, q.y, 11, 7, hex(0x9aa0aa));
        }
    point g = pt(0, -60);
    glow(c, g.x, g.y, 110, hex(0xb0ff90), 0.2f);
}

// The number moves the station sideways, sets the canopy's height and picks the brand colour,
// which the canopy edge and the pump heads share by the same odd or even test.
void paint_fuel(canvas &c, int32_t n, prng &r)
{
    vgradient(c, 0, c.height, hex(0x0b0e1a), hex(0x1e2230));
    float cx = 200 + (n % 3 - 1) * 60.0f, roof = 40 + (n % 4) * 12.0f;
    // The canopy's lit underside and its edge band.
    polygon(c, {{cx - 260, roof}, {cx + 260, roof}, {cx + 200, roof + 40}, {cx - 200, roof + 40}}, hex(0xe8ecf0));
    rect(c, cx - 260, roof - 18, cx + 260, roof, n % 2 ? hex(0x1f6fd0) : hex(0xd02a20));
    for (float x = cx - 180; x <= cx + 180; x += 90)
        glow(c, x, roof + 30, 90, hex(0xf0f4ff), 0.5f);
    // The forecourt starts exactly at the canopy's lower edge and is painted after the lamps, so
    // their glow stays above that line.
    vgradient(c, static_cast<int32_t>(roof + 40), c.height, hex(0x4a4c52), hex(0x2a2b30));
    texture(c, 0, static_cast<int32_t>(roof + 40), c.width, c.height, 4.0f, 0.4f, static_cast<uint32_t>(r.next()));
    for (int32_t i = -1; i <= 1; i++) {
        float px = cx + i * 120.0f, base = 250;
        rect(c, px - 22, base - 120, px + 22, base, hex(0xd8dce0));
        rect(c, px - 22, base - 120, px + 22, base - 104, n % 2 ? hex(0x1f6fd0) : hex(0xd02a20));
        rect(c, px - 16, base - 96, px + 16, base - 76, hex(0x101418));
        char price[16];
        // The 3 and the 40 keep both remainders from going negative for the left pump, where i is
        // -1. Number 1 shows 2.34, 1.47 and 2.60 from left to right.
        snprintf(price, sizeof price, "%d.%02d", 1 + (n + i + 3) % 2, (n * 7 + i * 13 + 40) % 100);
        textmask m = type_set(FACE_MONO, 12, price);
        // The text's own width is halved and taken off, so prices of different widths stay centred
        // on the pump.
        type_paint(c, m, static_cast<int32_t>(px - m.width / 2), static_cast<int32_t>(base - 92), hex(0xff4030));
        line(c, px + 22, base - 60, px + 34, base - 40, 3, hex(0x202020));
        rect(c, px + 30, base - 40, px + 38, base - 20, hex(0x303030));
        rect(c, px - 30, base, px + 30, base + 6, hex(0x9a9ca0));
    }
    if (n % 3 == 0) // a car at the pump
        polygon(c, {{cx - 190, 290}, {cx - 170, 240}, {cx - 110, 225}, {cx - 40, 240}, {cx - 20, 290}}, hex(0x6a1a20));
    vignette(c, 0.5f);
}

void paint_eye(canvas &c, prng &r)
{
    float cx = c.width / 2.0f, cy = c.height / 2.0f;
    fill(c, hex(0xc8927a));
    texture(c, 0, 0, c.width, c.height, 6.0f, 0.3f, static_cast<uint32_t>(r.next()));
    // The almond of the eye, the white, then the iris with radial fibres.
    std::vector<point> almond;
    for (int32_t i = 0; i < 48; i++) {
        float t = i * 2 * pi / 48;
        // The extra power of the sine flattens the curve near the corners and draws them out to
        // points. Rows grow downwards, so a positive sine is the lower lid, which bulges 85.5
        // pixels against 95 for the upper.
        almond.push_back({cx + std::cos(t) * 175, cy + std::sin(t) * 95 * std::pow(std::fabs(std::sin(t)), 0.4f) * (std::sin(t) > 0 ? 0.9f : 1.0f)});
    }
    polygon(c, almond, hex(0xeee6e0));
    uint32_t seed = static_cast<uint32_t>(r.next());
    for (int32_t y = 0; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            // Half a pixel is added to measure from pixel centres, which keeps the iris
            // symmetrical about the middle.
            float dx = x + 0.5f - cx, dy = y + 0.5f - cy, d = std::sqrt(dx * dx + dy * dy);
            if (d > 78)
                continue;
            float ang = std::atan2(dy, dx);
            // The angle is sampled finely and the radius coarsely, so the noise changes quickly
            // around the iris and slowly outwards; that is what makes fibres and not blotches.
            float fib = fbm(ang * 14.0f, d / 9.0f, 4, seed);
            rgb iris = mix(hex(0x2a6a7a), hex(0x9ab86a), smoothstep(20, 70, d) * 0.6f + fib * 0.4f);
            iris = scale(iris, 0.6f + 0.7f * fib);
            if (d > 70)
                iris = mix(iris, hex(0x10202a), (d - 70) / 8);
            // The pupil test comes after the fibres and the dark rim, so it overrides them. From
            // radius 70 to 78 the iris darkens towards its rim.
            if (d < 28)
                iris = hex(0x050607);
            // Opacity is full up to radius 77.5 and falls to 0.5 at 78, where the loop stops,
            // which softens the edge against the white.
            blend(c, x, y, iris, clamp01(78.5f - d));
        }
    ellipse(c, cx - 22, cy - 24, 10, 8, hex(0xffffff), 0.9f);
    // Lids and lashes over the top of the eye.
    for (int32_t i = 0; i < 60; i++) {
        // Angles from pi to 2 pi have a negative sine, which is the upper half here; the half step
        // keeps lashes off the very corners.
        float t = pi + pi * (i + 0.5f) / 60;
        float x = cx + std::cos(t) * 175, y = cy + std::sin(t) * 95;
        line(c, x, y, x + std::cos(t) * 8 - 6, y + std::sin(t) * 22, 1.4f, hex(0x1a1210));
    }
    vignette(c, 0.8f);
}

void paint_stairs(canvas &c, int32_t n, prng &r)
{
    const uint32_t walls[] = {0x9a958c, 0x8a4a3a, 0xd0ccc0, 0x5a6a78, 0x6a7a5a};
    rgb wall = hex(walls[n % 5]);
    vgradient(c, 0, c.height, scale(wall, 0.5f), wall);
    texture(c, 0, 0, c.width, c.height, 24.0f, 0.4f, static_cast<uint32_t>(r.next()));
    float vx = c.width * (0.3f + 0.04f * (n % 10)), vy = 40 + (n % 4) * 15.0f;
    int32_t steps = 10 + n % 6;
    bool down = n % 2 == 0;
    // Steps from the viewer to the landing: risers light, treads dark, in perspective.
    for (int32_t k = steps; k >= 0; k--) {
        // z is a distance and 260 / z the size it appears at: 260 for the nearest edge, about 58
        // for an edge at z = 4.5. One step's far edge is the next step's near edge, so the strips
        // join.
        float z0 = 1.0f + k * 0.35f, z1 = z0 + 0.35f;
        float y0 = vy + 260 / z0, y1 = vy + 260 / z1;
        // Even numbers mirror the flight vertically: the nearest edge goes to height - 260 and
        // farther ones approach the bottom of the picture.
        if (down)
            y0 = c.height - y0 + vy, y1 = c.height - y1 + vy;
        float h0 = 260 / z0, h1 = 260 / z1;
        // Strips alternate between the two shades. Treads brighten and risers darken with
        // distance, and the two meet at k = 7.
        rgb tread = scale(wall, 0.55f + 0.02f * k), riser = scale(wall, 0.9f - 0.03f * k);
        polygon(c, {{vx - h0, y0}, {vx + h0, y0}, {vx + h1, y1}, {vx - h1, y1}}, k % 2 ? tread : riser);
        line(c, vx - h0, y0, vx + h0, y0, 1, scale(wall, 0.3f), 0.7f);
    }
    // The handrail and its balusters.
    float rx0 = vx + 260, ry0 = down ? 40 : c.height - 40.0f, rx1 = vx + 20, ry1 = vy + (down ? 220 : 40);
    line(c, rx0, ry0 - 60, rx1, ry1 - 20, 5, hex(0x2a1e16));
    // The tops follow the same interpolation as the rail above, so the thirteen balusters touch it
    // along its whole length.
    for (float t = 0; t < 1; t += 0.08f)
        line(c, rx0 + (rx1 - rx0) * t, ry0 - 60 + (ry1 - 20 - ry0 + 60) * t, rx0 + (rx1 - rx0) * t, ry0 + (ry1 - ry0) * t + 20, 2, hex(0x2a2a2a));
    glow(c, vx, vy, 160, hex(0xfff4e0), 0.35f + 0.03f * (n % 5));
    grain(c, 0.05f, static_cast<uint32_t>(r.next()));
    vignette(c, 0.7f);
}

// Everything hangs on the corridor's far end, a rectangle of half size fw by fh around (vx, vy);
// floor, ceiling and walls join its corners to those of the canvas and so share their edges.
void paint_basement(canvas &c, int32_t n, prng &r)
{
    float vx = c.width * (0.4f + 0.015f * (n % 12)), vy = c.height * (0.45f + 0.01f * (n % 7));
    float fw = 40 + (n % 4) * 8.0f, fh = 30 + (n % 3) * 6.0f;
    rgb wall = mix(hex(0x5a6350), hex(0x6a5a4a), (n % 5) / 4.0f);
    fill(c, scale(wall, 0.3f));
    // Floor, ceiling and walls of a corridor receding into the dark.
    polygon(c, {{0, static_cast<float>(c.height)}, {static_cast<float>(c.width), static_cast<float>(c.height)}, {vx + fw, vy + fh}, {vx - fw, vy + fh}}, scale(wall, 0.55f));
    polygon(c, {{0, 0}, {static_cast<float>(c.width), 0}, {vx + fw, vy - fh}, {vx - fw, vy - fh}}, scale(wall, 0.4f));
    polygon(c, {{0, 0}, {vx - fw, vy - fh}, {vx - fw, vy + fh}, {0, static_cast<float>(c.height)}}, scale(wall, 0.8f));
    polygon(c, {{static_cast<float>(c.width), 0}, {vx + fw, vy - fh}, {vx + fw, vy + fh}, {static_cast<float>(c.width), static_cast<float>(c.height)}}, scale(wall, 0.7f));
    rect(c, vx - fw, vy - fh, vx + fw, vy + fh, hex(0x050505));
    texture(c, 0, 0, c.width, c.height, 10.0f, 0.7f, static_cast<uint32_t>(r.next()));
    // Pipes along the ceiling and lamps at intervals.
    for (int32_t k = 0; k < 3; k++) {
        float off = 30.0f + k * 25.0f;
        line(c, off * 2, 0, vx - fw + off * 0.2f, vy - fh + 4, 6 - k, hex(0x3a3028));
    }
    for (int32_t k = 1; k < 6; k++) {
        // t is the lamp's nearness, about 0.56 for k = 1 and 0.2 for k = 5. It scales position,
        // size and glow alike.
        float t = 1.0f / (1.0f + k * 0.8f);
        float x = vx + (c.width * 0.5f - vx) * t, y = vy - fh + (0 - vy + fh) * t + 6;
        ellipse(c, x, y, 6 * t + 2, 3 * t + 1, hex(0xfff4c0));
        // A lamp that fails this test keeps its shape but gives no light. Number 1 darkens the
        // third lamp; a number that leaves 3 when divided by 4 darkens the first and the fifth.
        if ((k + n) % 4 != 0)
            glow(c, x, y + 20 * t, 140 * t + 20, hex(0xffe0a0), 0.45f);
    }
    // A door on the left wall.
    float dt = 0.45f + (n % 3) * 0.1f;
    // dt places the door along the left wall: 0 would be the far corner and 1 the canvas edge. Its
    // width shares the factor, so nearer doors are wider.
    float dx0 = vx - fw - (vx - fw) * dt, dx1 = dx0 + 40 * dt;
    polygon(c, {{dx0, vy + fh + (c.height - vy - fh) * dt * 0.6f}, {dx1, vy + fh * 1.2f}, {dx1, vy - fh * 0.5f}, {dx0, vy - fh - 60 * dt}}, hex(0x3a2a20));
    grain(c, 0.08f, static_cast<uint32_t>(r.next()));
    vignette(c, 1.0f);
}

void paint_elevator(canvas &c, int32_t n, prng &r)
{
    fill(c, hex(0x3a3834));
    texture(c, 0, 0, c.width, c.height, 30.0f, 0.3f, static_cast<uint32_t>(r.next()));
    // The number is how far the doors have opened: closed at 1, and 12 pixels more per side for
    // each further number, so number 4 shows a gap of 72.
    float open = (n - 1) * 12.0f, cx = 200 + (n % 3 - 1) * 20.0f;
    // The lit car behind the doors, then brushed steel panels.
    rect(c, cx - 90, 30, cx + 90, 290, hex(0xe8d8b0));
    glow(c, cx, 40, 150, hex(0xffffff), 0.5f);
    uint32_t seed = static_cast<uint32_t>(r.next());
    for (int32_t side = -1; side <= 1; side += 2) {
        float x0 = side < 0 ? cx - 90 - open : cx + open, x1 = x0 + 90;
        // Panels are clipped 95 pixels from the centre, so an opening door vanishes into the wall.
        // The frame, painted afterwards from 90 to 100, covers the cut edge.
        for (int32_t y = 30; y < 290; y++)
            for (int32_t x = static_cast<int32_t>(std::max(x0, cx - 95)); x < static_cast<int32_t>(std::min(x1, cx + 95)); x++) {
                // Noise stretched along x and quick along y gives the horizontal grain of brushed
                // metal; adding side to the sine makes the two panels differ.
                float v = 0.55f + 0.25f * noise2(x / 60.0f, y * 2.0f, seed) + 0.1f * std::sin(x * 0.05f + side);
                blend(c, x, y, {v, v * 0.99f, v * 0.97f}, 1.0f);
            }
    }
    rect(c, cx - 100, 20, cx + 100, 30, hex(0x8a8a88));
    rect(c, cx - 100, 20, cx - 90, 295, hex(0x8a8a88));
    rect(c, cx + 90, 20, cx + 100, 295, hex(0x8a8a88));
    // The floor indicator and the call buttons.
    rect(c, cx - 24, 4, cx + 24, 18, hex(0x101010));
    char floor[8];
    snprintf(floor, sizeof floor, "%d", n);
    textmask m = type_set(FACE_BOLD, 12, floor);
    type_paint(c, m, static_cast<int32_t>(cx - m.width / 2), 5, hex(0xff5020));
    rect(c, cx + 120, 130, cx + 150, 200, hex(0x9a9a98));
    for (int32_t k = 0; k < 2; k++) {
        // Even numbers light the upper button, odd ones the lower; the glow below repeats the
        // test.
        ellipse(c, cx + 135, 150 + k * 30.0f, 7, 7, k == n % 2 ? hex(0xffa030) : hex(0xd0d0d0));
        if (k == n % 2)
            glow(c, cx + 135, 150 + k * 30.0f, 30, hex(0xffa030), 0.4f);
    }
    grain(c, 0.06f, static_cast<uint32_t>(r.next()));
    vignette(c, 0.8f);
}

// The figure is a set of dark shapes whose outline is shown by light from one side. Odd numbers
// put that light on the right, even ones on the left, and the other remainders shift the head and
// choose the background.
void paint_harvik(canvas &c, int32_t n, prng &r)
{
    const uint32_t backs[] = {0x2a3a5a, 0x5a2a2a, 0x2a4a3a, 0x4a3a5a, 0x6a5a3a, 0x1a1a2a, 0x3a5a6a, 0x5a4a4a};
    rgb back = hex(backs[n % 8]);
    vgradient(c, 0, c.height, scale(back, 1.4f), scale(back, 0.5f));
    for (int32_t i = 0; i < 25; i++)
        ellipse(c, r.range(0, c.width), r.range(0, 200), r.range(6, 24), r.range(6, 24), mix(back, hex(0xffe0a0), 0.6f), 0.15f);
    // A person in half profile, lit from one side.
    float cx = 160 + (n % 4) * 26.0f, cy = 120 + (n % 3) * 8.0f, side = n % 2 ? 1.0f : -1.0f;
    rgb skin = hex(0x2a1e1a), rim = hex(0xffd8a8);
    polygon(c, {{cx - 120, 300}, {cx - 90, 215}, {cx - 30, 195}, {cx + 30, 195}, {cx + 90, 215}, {cx + 120, 300}}, hex(0x16161a));
    rect(c, cx - 18, 160, cx + 18, 205, skin);
    ellipse(c, cx, cy, 46, 58, skin);
    // Shifted 4 pixels away from the light, so the hair leaves more of the face free on the lit
    // side.
    ellipse(c, cx - side * 4, cy - 36, 48, 30, hex(0x120e0c));
    for (int32_t y = static_cast<int32_t>(cy - 58); y < static_cast<int32_t>(cy + 58); y++) {
        // Half width of the face's ellipse at this row, so 46 and 58 must match the ellipse above.
        // The maximum guards the square root against a slightly negative value at the ends.
        float v = (y - cy) / 58.0f, half = 46 * std::sqrt(std::max(0.0f, 1 - v * v));
        // The strip lies 4 pixels inward from the edge, so its two ends swap roles with the side
        // of the light.
        rect(c, cx + side * half - (side > 0 ? 4 : 0), static_cast<float>(y), cx + side * half + (side > 0 ? 0 : 4), y + 1.0f, rim, 0.7f);
    }
    glow(c, cx + side * 140, cy - 40, 160, rim, 0.35f);
    grain(c, 0.07f, static_cast<uint32_t>(r.next()));
    vignette(c, 0.9f);
}

void paint_lapinkulta(canvas &c, prng &r)
{
    int32_t horizon = 190;
    vgradient(c, 0, horizon, hex(0x07122a), hex(0x2d5a7a));
    uint32_t seed = static_cast<uint32_t>(r.next());
    // Aurora ribbons over the fells.
    for (int32_t x = 0; x < c.width; x++) {
        // Two sines of different wavelength bend the ribbon without an obvious repeat; its centre
        // stays between rows 10 and 110.
        float band = 60 + 30 * std::sin(x * 0.006f) + 20 * std::sin(x * 0.017f + 1.3f);
        for (int32_t y = 0; y < horizon; y++) {
            float d = (y - band) / 28.0f;
            // The noise depends on x alone, so brightness changes from column to column and forms
            // upright curtains; the exponential fades them above and below the band.
            float a = std::exp(-d * d) * (0.4f + 0.6f * noise2(x / 9.0f, 0.5f, seed)) * 0.55f;
            addlight(c, x, y, mix(hex(0x40ff90), hex(0x60a0ff), clamp01((band - y) / 60.0f)), a);
        }
    }
    // Stars come before the fells, so a ridge that rises above row 100 hides those behind it.
    for (int32_t i = 0; i < 300; i++)
        blend(c, r.below(c.width), r.below(100), hex(0xffffff), r.range(0.3f, 0.9f));
    // Snowy fells, the lake with their reflection, spruce forest on the shore.
    for (int32_t x = 0; x < c.width; x++) {
        float ridge = horizon - 40 - 70 * fbm(x / 260.0f, 0.3f, 4, seed + 7);
        for (int32_t y = static_cast<int32_t>(ridge); y < horizon; y++) {
            // Despite its name this is the share of bare rock: 0 at the ridge, where the snow
            // colour shows, and 1 from 25 pixels below it.
            float snow = smoothstep(0, 25, y - ridge);
            blend(c, x, y, mix(hex(0xdde8f0), hex(0x6a7f90), snow), 1);
        }
    }
    vgradient(c, horizon, c.height, hex(0x1a3048), hex(0x0a1422));
    for (int32_t y = horizon; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            // Row horizon mirrors row horizon - 1, and so on outwards, with a wobble of up to 3
            // rows for ripples. Near the shore the wobble can point into the water, and far down
            // the mirror can pass the top, hence the test that follows. The forest and the cabin
            // are drawn later and have no reflection.
            int32_t my = 2 * horizon - y - 1 + static_cast<int32_t>(3 * std::sin(y * 0.7f + x * 0.02f));
            if (my >= 0 && my < horizon) {
                const float *q = c.at(x, my);
                blend(c, x, y, {q[0], q[1], q[2]}, 0.45f);
            }
        }
    for (float x = 0; x < c.width; x += r.range(4, 10)) {
        float h = r.range(14, 36), w = h * 0.3f, base = horizon + 3;
        polygon(c, {{x - w, base}, {x + w, base}, {x, base - h}}, hex(0x0a120e));
    }
    // The cabin's place is fixed between x = 816 and 850, so it shows only on a canvas wider than
    // that.
    rect(c, 820, horizon - 12, 846, horizon + 2, hex(0x4a2a1a)); // a cabin with a lit window
    polygon(c, {{816, horizon - 12.0f}, {850, horizon - 12.0f}, {833, horizon - 24.0f}}, hex(0x2a1a12));
    rect(c, 828, horizon - 8, 834, horizon - 3, hex(0xffd070));
    glow(c, 831, horizon - 6, 30, hex(0xffb050), 0.4f);
}

void paint_beer(canvas &c, prng &r)
{
    vgradient(c, 0, c.height, hex(0x1a120c), hex(0x3a2618));
    glow(c, 120, 80, 160, hex(0xffc070), 0.2f);
    float cx = c.width / 2.0f;
    std::vector<point> glass = {{cx - 52, 60}, {cx + 52, 60}, {cx + 40, 270}, {cx - 40, 270}};
    polygon(c, glass, hex(0xd08a1a));
    for (int32_t y = 60; y < 270; y++)
        for (int32_t x = 0; x < c.width; x++) {
            // Repeats the slope of the glass: half width 52 at row 60 and 40 at row 270. u is then
            // -1 and 1 at the sides, and the light is strongest at u = -0.3, left of the middle.
            float t = (y - 60) / 210.0f, half = 52 - 12 * t;
            float u = (x + 0.5f - cx) / half;
            if (std::fabs(u) < 1)
                addlight(c, x, y, hex(0xffd060), 0.35f * (1 - std::fabs(u + 0.3f)) * (1 - t * 0.5f));
        }
    for (int32_t i = 0; i < 60; i++)
        ellipse(c, cx + r.range(-36, 36), r.range(80, 265), 1.4f, 1.4f, hex(0xffeab0), 0.6f);
    uint32_t seed = static_cast<uint32_t>(r.next());
    // The noise has to beat a threshold that rises with height, about 0.37 at row 69 and 0.92 at
    // row 36. The foam is therefore dense at the rim and ragged at the top.
    for (int32_t y = 36; y < 70; y++)
        for (int32_t x = static_cast<int32_t>(cx - 56); x < static_cast<int32_t>(cx + 56); x++)
            if (fbm(x / 6.0f, y / 6.0f, 3, seed) > 0.35f + (70 - y) / 60.0f)
                blend(c, x, y, hex(0xf4eee0), 1);
    line(c, cx - 44, 70, cx - 34, 260, 3, hex(0xffffff), 0.35f);
    ellipse(c, cx, 274, 50, 6, hex(0x0a0806), 0.6f);
}

void paint_water(canvas &c, int32_t n, prng &r)
{
    vgradient(c, 0, c.height, hex(0x0a4a6a), hex(0x062a40));
    // Higher numbers give shorter waves and another phase, so the pictures of the series differ in
    // scale as well as in pattern.
    float fx = 0.03f + n * 0.008f, fy = 0.05f + n * 0.006f, ph = n * 1.7f;
    // Caustics: bright where several travelling waves agree.
    for (int32_t y = 0; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            float w = std::sin(x * fx + std::sin(y * fy) * 2 + ph) + std::sin(y * fx * 1.3f - x * fy * 0.7f + ph * 2) +
                      std::sin((x + y) * fy * 0.9f + ph * 0.5f);
            // The sum lies between -3 and 3, and the cube suppresses all but the peaks: a sum of 0
            // gives 0.008, 1.5 gives 0.34, and 2.4 or more gives full brightness.
            float caustic = std::pow(clamp01(w / 3.0f + 0.2f), 3.0f);
            addlight(c, x, y, hex(0x9af0ff), caustic * 0.8f);
        }
    for (int32_t k = 0; k < n + 1; k++) { // rings where drops fell
        float cx = r.range(40, 360), cy = r.range(40, 260);
        for (int32_t ring = 1; ring < 6; ring++)
            for (int32_t i = 0; i < 64; i++) {
                float t = i * 2 * pi / 64;
                // Rings widen by 9 pixels across but 5 down, which makes the surface look tilted,
                // and outer rings are fainter.
                blend(c, static_cast<int32_t>(cx + std::cos(t) * ring * 9), static_cast<int32_t>(cy + std::sin(t) * ring * 5), hex(0xd0ffff), 0.5f / ring);
            }
    }
    grain(c, 0.04f, static_cast<uint32_t>(r.next()));
}

void paint_help(canvas &c, int32_t n, prng &r)
{
    const daylight &d = light_for(n + 1);
    // The horizon sinks by 15 pixels per number, while the buoy further down moves right and
    // shrinks by 4; its radius stays positive for numbers below 12.
    int32_t horizon = 90 + n * 15;
    sky(c, horizon, hex(d.top), hex(d.low), 0.6f, hex(d.cloud), static_cast<uint32_t>(r.next()));
    vgradient(c, horizon, c.height, scale(hex(d.top), 0.8f), scale(hex(d.top), 0.35f));
    uint32_t seed = static_cast<uint32_t>(r.next());
    for (int32_t y = horizon; y < c.height; y++)
        for (int32_t x = 0; x < c.width; x++) {
            float w = fbm(x / 30.0f, y / 6.0f, 3, seed);
            addlight(c, x, y, hex(d.low), smoothstep(0.6f, 0.8f, w) * 0.4f);
        }
    // A lifebuoy afloat, red and white quarters, with its rope.
    float cx = 110 + n * 55.0f, cy = horizon + 60 + (n % 2) * 40.0f, rad = 48 - n * 4.0f;
    for (int32_t q = 0; q < 8; q++) {
        // One eighth of the ring: nine points along the outer edge, then nine back along the inner
        // one, which closes the shape without crossing. Heights are squashed to about 0.45 to lay
        // the ring flat on the water.
        std::vector<point> seg;
        for (int32_t i = 0; i <= 8; i++) {
            float t = (q + i / 8.0f) * pi / 4;
            seg.push_back({cx + std::cos(t) * rad, cy + std::sin(t) * rad * 0.45f});
        }
        for (int32_t i = 8; i >= 0; i--) {
            float t = (q + i / 8.0f) * pi / 4;
            seg.push_back({cx + std::cos(t) * rad * 0.55f, cy + std::sin(t) * rad * 0.25f});
        }
        polygon(c, seg, q % 2 ? hex(0xf0f0ec) : hex(0xd82020));
    }
    for (float t = 0; t < 2 * pi; t += 0.05f)
        blend(c, static_cast<int32_t>(cx + std::cos(t) * rad * 0.8f), static_cast<int32_t>(cy + std::sin(t) * rad * 0.36f), hex(0xe8d8a0), 0.8f);
    line(c, cx + rad, cy, c.width, cy - 60 + n * 10.0f, 1.5f, hex(0xe8d8a0));
    if (n % 2 == 0) // a hand reaching out of the water
        polygon(c, {{cx - rad - 40, c.height - 0.0f}, {cx - rad - 30, cy + 10}, {cx - rad - 24, cy - 6}, {cx - rad - 18, cy + 10}, {cx - rad - 10, c.height - 0.0f}}, hex(0x3a2a24));
    vignette(c, 0.6f);
}

void paint_design(canvas &c, int32_t n, prng &r)
{
    const uint32_t grounds[] = {0x101820, 0x201018, 0x102018, 0x181820};
    const uint32_t inks[] = {0xff6a3a, 0x3ac0ff, 0xf0d040, 0xc060ff};
    rgb ground = hex(grounds[n % 4]), ink = hex(inks[n % 4]);
    fill(c, ground);
    float cx = r.range(100, 300), cy = r.range(80, 220);
    // Discs go from radius 216 down to 18, so smaller ones stay visible on top; at half opacity
    // the larger ones still tint them.
    for (int32_t k = 12; k > 0; k--)
        ellipse(c, cx, cy, k * 18.0f, k * 18.0f, k % 2 ? ink : ground, 0.5f);
    for (int32_t x = 0; x < c.width; x += 20)
        line(c, static_cast<float>(x), 0, static_cast<float>(x), static_cast<float>(c.height), 0.6f, ink, 0.25f);
    for (int32_t i = 0; i < 6; i++) {
        float y = r.range(0, c.height);
        rect(c, 0, y, static_cast<float>(c.width), y + r.range(2, 14), mix(ink, hex(0xffffff), 0.5f), 0.4f);
    }
    polygon(c, {{0, static_cast<float>(c.height)}, {r.range(100, 300), 0}, {r.range(300, 400), static_cast<float>(c.height)}}, ink, 0.2f);
}

void paint_mixer(canvas &c, int32_t n, prng &r)
{
    fill(c, hex(0x1c1d22));
    // Zoom runs from 1 to 1.75 and shows 24, 19, 16 or 13 strips. ox shifts the desk left by 0 to
    // 59 pixels: number 2 gives 74 % 60 = 14.
    float zoom = 1.0f + (n % 4) * 0.25f, ox = -(n * 37 % 60) * 1.0f;
    int32_t strips = static_cast<int32_t>(24 / zoom);
    float sw = c.width / static_cast<float>(strips);
    for (int32_t s = 0; s < strips; s++) {
        float x = ox + s * sw * 1.1f;
        rect(c, x + 1, 0, x + sw - 1, static_cast<float>(c.height), hex(0x2a2c32));
        for (int32_t k = 0; k < 4; k++) { // gain and equaliser knobs
            float ky = (16 + k * 26) * zoom;
            ellipse(c, x + sw / 2, ky, sw * 0.3f, sw * 0.3f, k == 0 ? hex(0xc03030) : hex(0x8a8c94));
            float t = r.range(0, 2 * pi);
            line(c, x + sw / 2, ky, x + sw / 2 + std::cos(t) * sw * 0.28f, ky + std::sin(t) * sw * 0.28f, 1.2f, hex(0xffffff));
        }
        float slot = 130 * zoom, len = 150 * zoom;
        rect(c, x + sw / 2 - 1.5f, slot, x + sw / 2 + 1.5f, slot + len, hex(0x050505));
        // The cap stays between 10 and 90 percent of the slot, clear of both ends.
        float cap = slot + r.range(0.1f, 0.9f) * len;
        rect(c, x + sw * 0.2f, cap - 6 * zoom, x + sw * 0.8f, cap + 6 * zoom, hex(0xd8d8d8));
        for (int32_t led = 0; led < 10; led++) {
            bool on = led < r.below(10);
            // The top two lamps, 8 and 9, are red. Unlit lamps are painted at 0.15 opacity, so the
            // column stays visible.
            rect(c, x + sw * 0.78f, slot + len - led * 8 * zoom, x + sw * 0.92f, slot + len - led * 8 * zoom + 5 * zoom,
                 led > 7 ? hex(0xff3030) : hex(0x40ff60), on ? 1.0f : 0.15f);
        }
    }
    glow(c, r.range(0, 400), 0, 260, hex(0x6080ff), 0.25f);
    vignette(c, 0.7f);
}

// The variant picks panel, lettering and key size: 0 has keys 22 pixels wide, 1 has 20 and 2 has
// 18. It must not be negative, as it indexes tables by its remainder.
void paint_synth(canvas &c, int32_t variant, prng &r)
{
    const uint32_t panels[] = {0x2a2a2e, 0x3a3f48, 0x18181a};
    rgb panel = hex(panels[variant % 3]);
    vgradient(c, 0, c.height, scale(panel, 1.3f), scale(panel, 0.6f));
    float keytop = 150 + variant * 10.0f, kw = 22 - variant * 2.0f;
    // Keys along the bottom, black keys in groups of two and three.
    for (int32_t k = 0; k * kw < c.width; k++) {
        rect(c, k * kw + 1, keytop, (k + 1) * kw - 1, static_cast<float>(c.height), hex(0xf0ece4));
        rect(c, k * kw + 1, c.height - 8.0f, (k + 1) * kw - 1, static_cast<float>(c.height), hex(0xc8c4bc));
    }
    // Black keys need a second pass because they overlap the white key to their right, which the
    // first loop would paint over. Counting from C, white keys 2 and 6 of an octave have no black
    // key after them.
    for (int32_t k = 0; k * kw < c.width; k++)
        if (k % 7 != 2 && k % 7 != 6)
            rect(c, (k + 1) * kw - kw * 0.3f, keytop, (k + 1) * kw + kw * 0.3f, keytop + (c.height - keytop) * 0.6f, hex(0x101012));
    // The panel: display, buttons, sliders.
    rect(c, 30, 40, 180, 80, hex(0x0a1a10));
    const char *const names[] = {"EPS", "X5 PRG", "X5 SEQ"};
    textmask m = type_set(FACE_MONO, 16, names[variant % 3]);
    type_paint(c, m, 40, 52, hex(0x60ff90));
    glow(c, 105, 60, 90, hex(0x40ff80), 0.15f);
    for (int32_t i = 0; i < 8; i++)
        rect(c, 200 + i * 22.0f, 46, 216 + i * 22.0f, 56, r.uniform() < 0.3f ? hex(0xff9020) : hex(0x707478));
    for (int32_t i = 0; i < 2; i++) {
        rect(c, 30 + i * 30.0f, 96, 34 + i * 30.0f, 136, hex(0x050505));
        rect(c, 24 + i * 30.0f, 96 + r.range(0, 30), 40 + i * 30.0f, 104 + r.range(0, 30), hex(0xd0d0d0));
    }
    textmask brand = type_set(FACE_BOLD, 14, variant ? "ensemble" : "ensoniq");
    type_paint(c, brand, 240, 100, hex(0xd8d8d8), 0.8f);
    vignette(c, 0.6f);
}

// The family of a photo's file name and its number: "traffic10.jpg" is traffic, 10.
void family_of(const char *name, std::string *family, int32_t *number)
{
    // Everything before the first dot is kept, so the name must contain one.
    std::string s(name, strchr(name, '.'));
    size_t end = s.size();
    // Walks back over trailing digits. For traffic10 it stops at 7, giving "traffic" and 10; a
    // name without trailing digits keeps its full stem and gets number 0.
    while (end > 0 && s[end - 1] >= '0' && s[end - 1] <= '9')
        end--;
    *family = s.substr(0, end);
    *number = end < s.size() ? std::stoi(s.substr(end)) : 0;
}

} // namespace

// index must be a valid position in picture_filenames, and w and h set the canvas size. A family
// with no branch below gets no painter, just the grain and the opaque finish.
canvas paint_photo(int32_t index, int32_t w, int32_t h)
{
    const char *name = picture_filenames[index];
    canvas c(w, h);
    // The seed comes from the name and not from the index, so moving an entry within the table
    // leaves its picture as it was.
    prng r(hash_name(name));
    std::string f;
    int32_t n = 0;
    family_of(name, &f, &n);
    if (f == "factory")
        paint_factory(c, n, r);
    else if (f == "crane")
        paint_crane(c, n, r);
    else if (f == "shipyard")
        paint_shipyard(c, n, r);
    else if (f == "powerstation")
        paint_powerstation(c, n, r);
    else if (f == "traffic")
        paint_traffic(c, n, r);
    else if (f == "train")
        paint_train(c, n, r);
    else if (f == "laptop")
        paint_laptop(c, n, r);
    else if (f == "motherboard")
        paint_motherboard(c, r);
    else if (f == "phone")
        paint_phone(c, r);
    else if (f == "fuel")
        paint_fuel(c, n, r);
    else if (f == "eye")
        paint_eye(c, r);
    else if (f == "stairs")
        paint_stairs(c, n, r);
    else if (f == "basement")
        paint_basement(c, n, r);
    else if (f == "elevator")
        paint_elevator(c, n, r);
    else if (f == "harvik")
        paint_harvik(c, n, r);
    else if (f == "lapinkulta")
        paint_lapinkulta(c, r);
    else if (f == "beer")
        paint_beer(c, r);
    else if (f == "water")
        paint_water(c, n, r);
    else if (f == "help")
        paint_help(c, n, r);
    else if (f == "design")
        paint_design(c, n, r);
    else if (f == "mixer")
        paint_mixer(c, n, r);
    else if (f == "eps")
        paint_synth(c, 0, r);
    else if (f == "x")
        paint_synth(c, n - 50, r);
    // The design family keeps its flat colours free of grain. Some painters have added grain of
    // their own already, and this comes on top.
    if (f != "design")
        grain(c, 0.03f, static_cast<uint32_t>(r.next()));
    // Photos are opaque whatever a painter left.
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            c.at(x, y)[3] = 1.0f;
    return c;
}
