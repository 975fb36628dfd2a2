// graphics: word pictures (FreeType text with a real alpha channel), drawn graphics and the
// thumbnails. Words that are blended by their alpha get a soft dark halo so they read on any
// photo; pictures that the scenes replace or scale are opaque.

#include "graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "production/production.h"
#include "type.h"

namespace {

// Paints the pictures that are not photos and returns each as a canvas by value. paint_graphic is
// the entry: it looks the index up in the words table, then looks for "small" in the filename, and
// last switches over the drawn pictures, so an earlier match wins. A word goes from type_set,
// which yields a coverage mask, through haloed or type_paint onto a canvas sized from that mask.
// Most of the drawings use a fixed canvas with coordinates set by hand, y growing downward. The
// helpers share constants but no changing state; the thumbnails and the factory poster also depend
// on the photo passed in.
constexpr float pi = 3.14159265358979f;
constexpr int32_t halo_pad = 4;   // pixels of transparent margin around a word, for its halo
constexpr int32_t halo_radius = 2; // blur radius of the halo, pixels
constexpr int32_t thumb_w = 40, thumb_h = 30; // thumbnails fit slots 41 columns apart
constexpr int32_t binary_lines = 7, binary_pitch = 11, binary_glyph_rows = 7;

// WORD_HALO gives a word the blurred dark backing and a margin of halo_pad; WORD_PLAIN paints bare
// type with a one-pixel margin.
enum wordstyle : int32_t { WORD_HALO, WORD_PLAIN };

// One row of the words table: picture is the index that paint_graphic matches, and colour is
// 0xRRGGBB, turned into an rgb by hex when the word is painted.
struct wordart {
    int32_t picture;
    const char *text;
    typeface face;
    int32_t size; // pixels
    uint32_t colour;
    wordstyle style;
};

const rgb halo_colour = {0.02f, 0.02f, 0.04f};

// Searched from the top before any other rule in paint_graphic, so a picture listed here gets its
// word even if its filename or a switch case would also match.
const wordart words[] = {
    {PIC_ASSEMBLY_PNG, "assembly", FACE_BOLD, 24, 0xf4efe2, WORD_HALO},
    {PIC_COLON_PNG, ":", FACE_BOLD, 24, 0xf4efe2, WORD_HALO},
    {PIC_2002_PNG, "2002", FACE_BOLD, 24, 0xf4efe2, WORD_HALO},
    {PIC_ZU_PNG, "zU", FACE_BOLD, 22, 0xffffff, WORD_HALO},
    {PIC_VELKOR_PNG, "VeLKoR", FACE_BOLD, 30, 0xffffff, WORD_HALO},
    {PIC_PRESENT_PNG, "present", FACE_SERIF_ITALIC, 20, 0xf0e6d0, WORD_HALO},
    {PIC_CROSSPLATFORM_PNG, "crossplatform", FACE_BOLD, 24, 0x202830, WORD_PLAIN},
    {PIC_DEMO_PNG, "demo", FACE_BOLD, 22, 0x202830, WORD_PLAIN},
    {PIC_TRAFFIC_PNG, "traffic", FACE_BOLD, 24, 0xffffff, WORD_HALO},
    {PIC_JAM_PNG, "jam", FACE_BOLD, 24, 0xffd040, WORD_HALO},
    {PIC_INSTANT_PNG, "instant", FACE_BOLD, 17, 0xffffff, WORD_HALO},
    {PIC_MOBILITY_PNG, "mobility", FACE_BOLD, 17, 0xffd040, WORD_HALO},
    {PIC_TRAFFICBULLSHIT1_PNG, "traffic bullshit", FACE_SANS, 14, 0xffffff, WORD_HALO},
    {PIC_TRAFFICBULLSHIT2_PNG, "mobility bullshit", FACE_SANS, 14, 0xffffff, WORD_HALO},
    {PIC_STRAIGHTELECTRIC_PNG, "straight electric", FACE_BOLD, 16, 0xffffff, WORD_HALO},
    {PIC_LOCOMOTIVES_PNG, "locomotives", FACE_BOLD, 16, 0xffffff, WORD_HALO},
    {PIC_TAKE_PNG, "take", FACE_BOLD, 20, 0xffffff, WORD_HALO},
    {PIC_YOU_PNG, "you", FACE_BOLD, 20, 0xffffff, WORD_HALO},
    {PIC_THERE_PNG, "there", FACE_BOLD, 20, 0xffffff, WORD_HALO},
    {PIC_BUT_PNG, "but", FACE_SERIF_ITALIC, 18, 0xffffff, WORD_HALO},
    {PIC_WHERE_PNG, "where?", FACE_BOLD, 26, 0xffffff, WORD_HALO},
    {PIC_ENERGY_PNG, "energy", FACE_BOLD, 44, 0xffffff, WORD_HALO},
    {PIC_MACHINERY_PNG, "machinery", FACE_BOLD, 44, 0xffffff, WORD_HALO},
    {PIC_ELECTRICITY_PNG, "electricity", FACE_BOLD, 44, 0xffffff, WORD_HALO},
    {PIC_TECHNOLOGY_PNG, "technology", FACE_BOLD, 44, 0xffffff, WORD_HALO},
    {PIC_MOBILE_PNG, "mobile", FACE_BOLD, 30, 0xffffff, WORD_HALO},
    {PIC_COMPUTING_PNG, "computing", FACE_BOLD, 28, 0xb8e0ff, WORD_HALO},
    {PIC_WHENEVER_PNG, "whenever", FACE_BOLD, 30, 0xffffff, WORD_HALO},
    {PIC_WHEREEVER_PNG, "whereever", FACE_BOLD, 28, 0xb8e0ff, WORD_HALO},
    {PIC_TECHNOLOGY2_PNG, "technology", FACE_SANS, 20, 0xffffff, WORD_HALO},
    {PIC_POSSIBILITY_PNG, "possibility", FACE_SANS, 20, 0xffe0a0, WORD_HALO},
    {PIC_ANSWER_PNG, "answer", FACE_SANS, 22, 0xffffff, WORD_HALO},
    {PIC_PROBLEMS_PNG, "problems", FACE_SANS, 22, 0xffe0a0, WORD_HALO},
    {PIC_WHAT_PNG, "what", FACE_BOLD, 24, 0xffffff, WORD_HALO},
    {PIC_ABOUT_PNG, "about", FACE_BOLD, 24, 0xffffff, WORD_HALO},
    {PIC_THE_PNG, "the", FACE_BOLD, 24, 0xffffff, WORD_HALO},
    {PIC_PROBLEMS2_PNG, "problems", FACE_BOLD, 24, 0xffd0b0, WORD_HALO},
    {PIC_OFTHE_PNG, "of the", FACE_BOLD, 24, 0xffffff, WORD_HALO},
    {PIC_MIND_PNG, "mind", FACE_BOLD, 28, 0xffd0b0, WORD_HALO},
    {PIC_FEAR_PNG, "fear", FACE_BOLD, 48, 0xffffff, WORD_HALO},
    {PIC_INSECURITY_PNG, "insecurity", FACE_BOLD, 40, 0xffffff, WORD_HALO},
    {PIC_LONELINESS_PNG, "loneliness", FACE_BOLD, 40, 0xffffff, WORD_HALO},
    {PIC_INSANITY_PNG, "insanity", FACE_BOLD, 44, 0xffffff, WORD_HALO},
    {PIC_PEACEOFMIND_PNG, "peace of mind", FACE_SERIF_ITALIC, 20, 0xfff4e0, WORD_HALO},
    {PIC_ESCAPINGREALITY_PNG, "escaping reality", FACE_SERIF_ITALIC, 32, 0xfff4e0, WORD_HALO},
    {PIC_CREDITS_PNG, "credits", FACE_BOLD, 36, 0xffffff, WORD_HALO},
    {PIC_KODE_PNG, "kode", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_GFX_PNG, "gfx", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_MUSIK_PNG, "musik", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_DESIGN_PNG, "design", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_HARVIK_PNG, "harvik", FACE_BOLD, 28, 0xffe0a0, WORD_HALO},
    {PIC_THANKS_PNG, "thanks", FACE_BOLD, 36, 0xffffff, WORD_HALO},
    {PIC_INSPIRATION_PNG, "inspiration", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_PLARN_PNG, "plarn", FACE_BOLD, 28, 0xffe0a0, WORD_HALO},
    {PIC_DORWELLE_PNG, "dorwelle", FACE_BOLD, 28, 0xffe0a0, WORD_HALO},
    {PIC_SUPPORT_PNG, "support", FACE_LIGHT, 24, 0xffffff, WORD_HALO},
    {PIC_QUELBO_PNG, "quelbo", FACE_BOLD, 28, 0xffe0a0, WORD_HALO},
    {PIC_VKR_PNG, "vkr", FACE_BOLD, 28, 0xffe0a0, WORD_HALO},
};

// Spreads coverage by a box blur of the given radius (both directions), for halos.
std::vector<float> spread(const std::vector<float> &a, int32_t w, int32_t h, int32_t radius)
{
    // The blur runs as a row pass into tmp and a column pass into out; writing in place would feed
    // already blurred values into later sums. With radius 2, a lone 1.0 away from the edges
    // becomes 0.2 in five pixels of its row, then 0.04 over a 5x5 square.
    std::vector<float> tmp(a.size()), out(a.size());
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            float s = 0;
            // Clamping repeats the edge pixel instead of reading outside the row: at x = 0 with
            // radius 2, column 0 counts three times. The divisor can therefore stay 2 * radius + 1
            // everywhere.
            for (int32_t k = -radius; k <= radius; k++)
                s += a[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
            tmp[static_cast<size_t>(y) * w + x] = s / (2 * radius + 1);
        }
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            float s = 0;
            for (int32_t k = -radius; k <= radius; k++)
                s += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
            out[static_cast<size_t>(y) * w + x] = s / (2 * radius + 1);
        }
    return out;
}

// Paints a mask at (x, y) with a soft dark halo under it.
void haloed(canvas &c, const textmask &m, int32_t x, int32_t y, rgb col, float halo)
{
    // The coverage is copied to a plane as large as the canvas, not the mask, so that the blur has
    // room to spread past the letters into the margin.
    std::vector<float> cover(static_cast<size_t>(c.width) * c.height, 0.0f);
    for (int32_t j = 0; j < m.height; j++)
        for (int32_t i = 0; i < m.width; i++)
            if (x + i >= 0 && x + i < c.width && y + j >= 0 && y + j < c.height)
                cover[static_cast<size_t>(y + j) * c.width + x + i] = m.cover[static_cast<size_t>(j) * m.width + i] / 255.0f;
    std::vector<float> soft = spread(cover, c.width, c.height, halo_radius);
    // Blurring thins the coverage, so it is doubled and capped: from 0.5 upwards the halo has its
    // full strength. A blurred value of 0.3 with halo 0.6 gives an opacity of 0.36. The type must
    // be painted after this loop, or the halo would darken the letters.
    for (int32_t j = 0; j < c.height; j++)
        for (int32_t i = 0; i < c.width; i++)
            blend(c, i, j, halo_colour, std::min(1.0f, soft[static_cast<size_t>(j) * c.width + i] * 2.0f) * halo);
    type_paint(c, m, x, y, col);
}

// The margin goes on both sides, so a halo word is 8 pixels wider and higher than its mask.
// halo_pad must stay at least halo_radius, or the blur would be cut off at the canvas edge.
canvas word_picture(const wordart &w)
{
    textmask m = type_set(w.face, w.size, w.text);
    int32_t pad = w.style == WORD_HALO ? halo_pad : 1;
    canvas c(m.width + 2 * pad, m.height + 2 * pad);
    if (w.style == WORD_HALO)
        haloed(c, m, pad, pad, hex(w.colour), 0.6f);
    else
        type_paint(c, m, pad, pad, hex(w.colour));
    return c;
}

// A translucent band with one word repeated along it, knocked out in the opposite colour.
canvas strip(bool white)
{
    constexpr int32_t strip_w = 388, strip_h = 18;
    canvas c(strip_w, strip_h);
    rgb band = white ? hex(0xffffff) : hex(0x000000), ink = white ? hex(0x101010) : hex(0xffffff);
    rect(c, 0, 0, strip_w, strip_h, band, 0.55f);
    textmask m = type_set(FACE_CONDENSED_BOLD, 13, "bullshit");
    // The step is the word's width plus a 14-pixel gap, so x advances even if the mask is empty.
    // The test looks at where a word starts, so the last one may run past the right edge.
    for (int32_t x = 4; x < strip_w; x += m.width + 14)
        type_paint(c, m, x, (strip_h - m.height) / 2, ink, 0.9f);
    return c;
}

canvas title()
{
    textmask m = type_set(FACE_SERIF_BOLD_ITALIC, 76, "Ostrel");
    textmask sub = type_set(FACE_SANS, 13, "z U   V e L K o R");
    // The height stacks the title, a gap of 10 rows that holds the rule, the subtitle and the
    // margins. The width comes from the title alone and the subtitle is centred in it, so the
    // subtitle has to stay the narrower of the two.
    int32_t w = m.width + 2 * halo_pad, h = m.height + sub.height + 12 + 2 * halo_pad;
    canvas c(w, h);
    haloed(c, m, halo_pad, halo_pad, hex(0xf6efe0), 0.5f);
    rect(c, halo_pad, halo_pad + m.height + 4.0f, w - halo_pad, halo_pad + m.height + 5.0f, hex(0xd0a060));
    type_paint(c, sub, (w - sub.width) / 2, halo_pad + m.height + 10, hex(0xd0a060));
    return c;
}

canvas helsinki()
{
    canvas c(84, 62);
    rgb col = hex(0xf4efe2);
    // The cathedral on its hill: a drum with a green dome and four small towers.
    rect(c, 22, 26, 62, 44, col, 0.9f);
    // Seven grey columns, 2 pixels wide and 5 apart, starting at x = 25 and ending with the one at
    // 55, inside the body that spans 22 to 62.
    for (float x = 25; x < 60; x += 5)
        rect(c, x, 30, x + 2, 44, hex(0x8a8a8a), 0.7f);
    rect(c, 34, 16, 50, 26, col, 0.9f);
    // This is a whole ellipse, from row 7 to row 25; its lower half covers most of the drum, which
    // is why the drum is painted first.
    ellipse(c, 42, 16, 10, 9, hex(0x6fa890), 0.95f);
    rect(c, 41, 2, 43, 8, col);
    for (float x : {24.0f, 58.0f}) {
        rect(c, x - 3, 20, x + 3, 26, col, 0.9f);
        ellipse(c, x, 20, 3.5f, 3.5f, hex(0x6fa890), 0.95f);
    }
    polygon(c, {{0, 46}, {84, 46}, {84, 48}, {0, 48}}, col, 0.8f);
    textmask m = type_set(FACE_SANS, 12, "helsinki");
    type_paint(c, m, (84 - m.width) / 2, 50, col);
    return c;
}

// A line drawing of circles, rules and a grid: the design pictures laid faintly over photos.
canvas design_lines(int32_t variant)
{
    canvas c(400, 72);
    rgb col = variant ? hex(0xffe8c0) : hex(0xc0e8ff);
    for (int32_t k = 0; k < 8; k++) {
        // The modulus scatters the radii between 10 and 31, so a ring around row 36 stays inside
        // the 72 rows. For k = 3, variant 0 gives centre 180 and radius 31, variant 1 centre 200
        // and radius 14. With variant 1 the last centre is x = 400, so half of that ring lies
        // beyond the canvas and relies on blend to drop it.
        float cx = 30 + k * 50.0f + variant * 20, r = 10 + (k * 7 + variant * 5) % 22;
        // A fixed 120 points per ring: at radius 10 they overlap into a closed line, at radius 31
        // they are about 1.6 pixels apart and the ring looks dotted.
        for (int32_t i = 0; i < 120; i++) {
            float t = i * 2 * pi / 120;
            blend(c, static_cast<int32_t>(cx + std::cos(t) * r), static_cast<int32_t>(36 + std::sin(t) * r), col, 0.9f);
        }
        line(c, cx, 4, cx, 68, 1, col, 0.6f);
    }
    line(c, 0, 36, 400, 36, 1, col, 0.8f);
    // Dashes of 4 pixels with gaps of 4, along the top for variant 0 and along the bottom for
    // variant 1.
    for (int32_t x = 0; x < 400; x += 8)
        rect(c, x, variant ? 64.0f : 6.0f, x + 4.0f, variant ? 66.0f : 8.0f, col, 0.8f);
    return c;
}

// Full-screen overlays: a grid with rings (design3) or diagonal rules (design4), half clear.
canvas design_overlay(int32_t variant)
{
    canvas c(400, 300);
    rgb col = variant ? hex(0xff9a60) : hex(0x80d0ff);
    if (variant == 0) {
        for (int32_t x = 0; x < 400; x += 25)
            line(c, x, 0, x, 300, 1, col, 0.7f);
        for (int32_t y = 0; y < 300; y += 25)
            line(c, 0, y, 400, y, 1, col, 0.7f);
        // Five rings around (260, 120) with radii 22 to 110; the largest reaches up to row 10 and
        // so still fits.
        for (int32_t k = 1; k < 6; k++)
            for (int32_t i = 0; i < 400; i++) {
                float t = i * 2 * pi / 400;
                blend(c, static_cast<int32_t>(260 + std::cos(t) * k * 22), static_cast<int32_t>(120 + std::sin(t) * k * 22), col, 1.0f);
            }
    } else {
        // Each rule climbs from the bottom edge to the top while moving 300 pixels right. Starting
        // at x = -300 makes the first one end at the top left corner; starting at 0 would leave
        // the upper left triangle empty.
        for (int32_t x = -300; x < 400; x += 18)
            line(c, x, 300, x + 300, 0, 2, col, 0.6f);
        rect(c, 40, 40, 360, 260, col, 0.15f);
    }
    return c;
}

canvas symbol()
{
    canvas c(56, 56);
    rgb col = hex(0xf0e6d0);
    for (int32_t y = 0; y < 56; y++)
        for (int32_t x = 0; x < 56; x++) {
            // Adding 0.5 measures from the pixel's centre, which keeps the ring symmetric about
            // the middle of the 56-pixel canvas.
            float d = std::sqrt((x + 0.5f - 28) * (x + 0.5f - 28) + (y + 0.5f - 28) * (y + 0.5f - 28));
            // Gives a smooth edge: full strength within half a pixel of radius 24, fading to
            // nothing 1.5 pixels away. A pixel at distance 25 gets 0.5.
            float ring = clamp01(1.5f - std::fabs(d - 24.0f));
            blend(c, x, y, col, ring);
        }
    polygon(c, {{12, 14}, {20, 14}, {28, 36}, {36, 14}, {44, 14}, {31, 44}, {25, 44}}, col);
    rect(c, 14, 24, 42, 27, hex(0xd04030));
    return c;
}

// Seven lines of binary digits, one every 11 rows, glyphs 7 rows high: 73 rows in all.
canvas binary()
{
    constexpr int32_t columns = 14;
    // Seeding from the name gives the same digits on every run. The digits are drawn left to
    // right, line by line, so an extra draw would change those after it.
    prng r(hash_name("binary.png"));
    std::vector<textmask> lines;
    int32_t width = 0;
    for (int32_t j = 0; j < binary_lines; j++) {
        char text[columns + 1];
        for (int32_t i = 0; i < columns; i++)
            text[i] = r.below(2) ? '1' : '0';
        text[columns] = '\0';
        lines.push_back(type_set(FACE_MONO, 10, text));
        width = std::max(width, lines.back().width);
    }
    // One spare pixel on either side, and (7 - 1) * 11 + 7 = 73 rows: the last line needs no gap
    // below it.
    canvas c(width + 2, (binary_lines - 1) * binary_pitch + binary_glyph_rows);
    for (int32_t j = 0; j < binary_lines; j++) {
        // Keep the bottom glyph rows of the set line, so every line sits on one baseline.
        const textmask &m = lines[j];
        textmask cut = m;
        cut.height = std::min(m.height, binary_glyph_rows);
        // The mask is stored row by row from the top, so its last height * width values are the
        // bottom rows. A mask of 6 rows is kept whole and painted one row lower, which leaves its
        // bottom edge level with a full 7-row line.
        cut.cover.assign(m.cover.end() - static_cast<ptrdiff_t>(cut.height) * m.width, m.cover.end());
        type_paint(c, cut, 1, j * binary_pitch + (binary_glyph_rows - cut.height), hex(0x90ffb0));
    }
    return c;
}

canvas globalcoverage()
{
    canvas c(400, 300);
    rgb col = hex(0x9ad8ff);
    float cx = 200, cy = 118, rad = 96;
    ellipse(c, cx, cy, rad, rad, hex(0x0a2a4a), 0.45f);
    // Seven circles of latitude, 24 rows apart. half is the globe's half-width at that row, by
    // Pythagoras: k = 2 gives y = 166 and about 83. Squashing them to 0.12 of their width makes
    // the globe look slightly tilted.
    for (int32_t k = -3; k <= 3; k++) { // parallels
        float y = cy + rad * k / 4.0f, half = std::sqrt(std::max(0.0f, rad * rad - (y - cy) * (y - cy)));
        for (int32_t i = 0; i < 240; i++) {
            float t = i * 2 * pi / 240;
            blend(c, static_cast<int32_t>(cx + std::cos(t) * half), static_cast<int32_t>(y + std::sin(t) * half * 0.12f), col, 0.85f);
        }
    }
    // Half-widths follow the cosine in steps of 30 degrees: 96, 83, 48, 0, 48, 83. k = 3 is
    // therefore the straight centre line, and k = 4 and 5 go over the ellipses of 2 and 1 again,
    // which makes those denser.
    for (int32_t k = 0; k < 6; k++) { // meridians
        float rx = rad * std::fabs(std::cos(k * pi / 6));
        for (int32_t i = 0; i < 360; i++) {
            float t = i * 2 * pi / 360;
            blend(c, static_cast<int32_t>(cx + std::cos(t) * rx), static_cast<int32_t>(cy + std::sin(t) * rad), col, 0.85f);
        }
    }
    // The outline is drawn at radii 95, 96 and 97, with enough points that no gaps show at this
    // size.
    for (int32_t i = 0; i < 720; i++) {
        float t = i * 2 * pi / 720;
        for (float w = -1; w <= 1; w += 1)
            blend(c, static_cast<int32_t>(cx + std::cos(t) * (rad + w)), static_cast<int32_t>(cy + std::sin(t) * (rad + w)), col, 0.9f);
    }
    for (int32_t k = 1; k <= 3; k++) // signal arcs from a mast on the globe's shoulder
        for (int32_t i = 0; i < 90; i++) {
            // Runs from -135 to -45 degrees; as y grows downward, negative angles point up, so the
            // arcs open above (290, 50) at radii 14, 28 and 42.
            float t = -pi * 0.75f + i * (pi * 0.5f) / 90;
            blend(c, static_cast<int32_t>(290 + std::cos(t) * k * 14), static_cast<int32_t>(50 + std::sin(t) * k * 14), hex(0xffffff), 0.9f);
        }
    textmask m = type_set(FACE_BOLD, 32, "global coverage");
    haloed(c, m, (400 - m.width) / 2, 236, hex(0xffffff), 0.6f);
    return c;
}

canvas phonebox()
{
    canvas c(134, 290);
    rgb red = hex(0xc81e1e), dark = hex(0x7a1010);
    polygon(c, {{10, 30}, {124, 30}, {116, 14}, {67, 4}, {18, 14}}, red);
    rect(c, 14, 30, 120, 290, red);
    rect(c, 14, 30, 20, 290, dark);
    rect(c, 114, 30, 120, 290, dark);
    rect(c, 24, 36, 110, 52, hex(0x101010));
    textmask m = type_set(FACE_CONDENSED_BOLD, 11, "TELEPHONE");
    type_paint(c, m, 67 - m.width / 2, 40, hex(0xf8f4e8));
    // Only the panes are painted; the bars are the red body showing between them, 5 pixels wide
    // upright and 4 across. The panes end at x = 104 and y = 234, clear of the dark edge and the
    // base.
    for (int32_t row = 0; row < 8; row++) // glazing bars
        for (int32_t col = 0; col < 3; col++) {
            float x = 28 + col * 27.0f, y = 62 + row * 22.0f;
            rect(c, x, y, x + 22, y + 18, hex(0xd8e4e8), 0.85f);
        }
    rect(c, 96, 150, 102, 170, hex(0xb0a070)); // the door handle
    rect(c, 14, 244, 120, 290, dark, 0.4f);
    return c;
}

canvas trainside()
{
    canvas c(300, 110);
    rgb body = hex(0xeeeeea), stripe = hex(0xc02820);
    // A long nose, then the coach: body, window band, stripe, bogies.
    polygon(c, {{0, 92}, {0, 60}, {28, 30}, {70, 22}, {300, 22}, {300, 92}}, body);
    polygon(c, {{8, 58}, {30, 34}, {62, 30}, {62, 56}}, hex(0x1a2430));
    // The last window starts at x = 286 and would end at 306, beyond the canvas, so the coach
    // seems to run on past the picture.
    for (float x = 78; x < 296; x += 26)
        rect(c, x, 34, x + 20, 54, hex(0x1a2430));
    rect(c, 0, 66, 300, 74, stripe);
    rect(c, 0, 92, 300, 96, hex(0x404040));
    for (float x : {40.0f, 80.0f, 220.0f, 260.0f}) {
        ellipse(c, x, 100, 9, 9, hex(0x202020));
        ellipse(c, x, 100, 3, 3, hex(0x808080));
    }
    rect(c, 120, 8, 122, 22, hex(0x303030)); // pantograph
    line(c, 121, 8, 160, 2, 1.5f, hex(0x303030));
    line(c, 160, 2, 140, 22, 1.5f, hex(0x303030));
    return c;
}

// The stylised factory of the title scene: the photo reduced to three warm tones.
canvas factory_poster(const canvas &photo)
{
    // The loops read the photo's top left 400 by 300 pixels without scaling, so the photo must be
    // at least that large.
    canvas c(400, 300);
    const rgb tones[] = {hex(0x1a0c08), hex(0x8a3a18), hex(0xf0a040), hex(0xfff0d0)};
    for (int32_t y = 0; y < 300; y++)
        for (int32_t x = 0; x < 400; x++) {
            const float *p = photo.at(x, y);
            float lum = 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
            // Ordered 2x2 dither between the tones.
            float v = lum * 3.0f + ((x & 1) * 2 + (y & 1) - 1.5f) * 0.2f;
            int32_t k = std::clamp(static_cast<int32_t>(v + 0.5f), 0, 3);
            float *q = c.at(x, y);
            q[0] = tones[k].r, q[1] = tones[k].g, q[2] = tones[k].b, q[3] = 1.0f;
        }
    return c;
}

canvas endscreen()
{
    canvas c(400, 300);
    vgradient(c, 0, 300, hex(0x1a1c2a), hex(0x050508));
    glow(c, 200, 130, 220, hex(0x5a3a20), 0.5f);
    // The lines are 8 rows apart at the left edge and 10 at the right, so they fan out across the
    // screen.
    for (int32_t k = 0; k < 24; k++)
        line(c, 0, 60 + k * 8.0f, 400, 40 + k * 10.0f, 0.6f, hex(0x404868), 0.4f);
    canvas sym = symbol();
    // Copies the symbol through its own alpha, so the gradient shows around it; 172 is (400 - 56)
    // / 2, which centres it.
    for (int32_t y = 0; y < sym.height; y++)
        for (int32_t x = 0; x < sym.width; x++)
            blend(c, 172 + x, 28 + y, {sym.at(x, y)[0], sym.at(x, y)[1], sym.at(x, y)[2]}, sym.at(x, y)[3]);
    textmask t = type_set(FACE_SERIF_BOLD_ITALIC, 64, "Ostrel");
    haloed(c, t, (400 - t.width) / 2, 100, hex(0xf6efe0), 0.7f);
    textmask g = type_set(FACE_BOLD, 18, "zU VeLKoR");
    type_paint(c, g, (400 - g.width) / 2, 186, hex(0xd0a060));
    textmask e = type_set(FACE_LIGHT, 14, "assembly 2002 : helsinki");
    type_paint(c, e, (400 - e.width) / 2, 222, hex(0xb0b4c8));
    textmask f = type_set(FACE_SANS, 11, "the end");
    type_paint(c, f, (400 - f.width) / 2, 268, hex(0x808498));
    // Sets full opacity last, after the blending, so that datakit_save finds no transparent pixel
    // and writes the picture without an alpha channel.
    for (int32_t y = 0; y < 300; y++)
        for (int32_t x = 0; x < 400; x++)
            c.at(x, y)[3] = 1.0f;
    return c;
}

// Thumbnail k (1-based) of its photo: a 4:3 crop moving along the picture, downscaled.
canvas thumbnail(const canvas &photo, int32_t k, int32_t count)
{
    // The crop is three quarters of the photo's height and about as wide as the full height: 300
    // rows give a crop of 300 by 225. The photo must be at least as wide as it is high, or x below
    // turns negative.
    int32_t ch = photo.height * 3 / 4, cw = ch * 4 / 3;
    // k = 1 starts at the left edge and k = count ends at the right edge. For a photo 1200 by 300
    // and count 12, k = 2 starts at 81. A count of 1 is kept apart because it would divide by
    // zero.
    int32_t x = count > 1 ? (photo.width - cw) * (k - 1) / (count - 1) : 0;
    // (k * 7) % 3 equals k % 3, so the crop cycles through middle, bottom and top: 37, 75 and 0
    // for a photo 300 rows high.
    int32_t y = (photo.height - ch) * ((k * 7) % 3) / 2;
    canvas t = downscale(photo, x, y, cw, ch, thumb_w, thumb_h);
    for (int32_t j = 0; j < thumb_h; j++) // a one-pixel light frame
        for (int32_t i = 0; i < thumb_w; i++)
            if (i == 0 || j == 0 || i == thumb_w - 1 || j == thumb_h - 1)
                blend(t, i, j, hex(0xffffff), 0.6f);
    return t;
}

} // namespace

canvas paint_graphic(int32_t index, const canvas &photo)
{
    for (const wordart &w : words)
        if (w.picture == index)
            return word_picture(w);
    const char *name = picture_filenames[index];
    const char *small = strstr(name, "small");
    if (small) {
        // atoi stops at the first character that is not a digit, so "small7.png" gives 7. The set
        // size passed below rests on the order of the picture indices: from
        // PIC_LAPINKULTASMALL1_PNG on a set has 12 thumbnails, before it 3.
        int32_t k = atoi(small + strlen("small"));
        return thumbnail(photo, k, index >= PIC_LAPINKULTASMALL1_PNG ? 12 : 3);
    }
    switch (index) {
    case PIC_HELSINKI_PNG: return helsinki();
    case PIC_FACTORY1_PNG: return factory_poster(photo);
    case PIC_DESIGN1_PNG: return design_lines(0);
    case PIC_DESIGN2_PNG: return design_lines(1);
    case PIC_OSTREL_PNG: return title();
    case PIC_BULLSHITWHITE_PNG: return strip(true);
    case PIC_BULLSHITBLACK_PNG: return strip(false);
    case PIC_TRAIN_PNG: return trainside();
    case PIC_PHONEBOX_PNG: return phonebox();
    case PIC_GLOBALCOVERAGE_PNG: return globalcoverage();
    case PIC_BINARY_PNG: return binary();
    case PIC_DESIGN3_PNG: return design_overlay(0);
    case PIC_DESIGN4_PNG: return design_overlay(1);
    case PIC_SYMBOL_PNG: return symbol();
    // An index that nothing above has matched also ends up here, so a new drawn picture shows the
    // end screen until it has its own case.
    case PIC_ENDSCREEN_PNG:
    default: return endscreen();
    }
}
