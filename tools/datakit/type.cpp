// type: FreeType text setting for the data kit's word pictures, labels and panel lettering.

#include "type.h"

#include <algorithm>
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr const char *font_dir = "/usr/share/fonts/truetype/dejavu/";
const char *const font_files[FACE_COUNT] = {
    "DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",  "DejaVuSansCondensed-Bold.ttf",
    "DejaVuSans-ExtraLight.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSerif-Italic.ttf",
    "DejaVuSerif-BoldItalic.ttf", "DejaVuSansMono.ttf",
};

// The library and its faces, opened once.
struct fonts {
    // A face that fails to open stays null and the loop goes on, so one run names every font that
    // is missing; a single failure is enough to make ok false.
    fonts()
    {
        if (FT_Init_FreeType(&library))
            return;
        ok = true;
        for (int32_t i = 0; i < FACE_COUNT; i++) {
            char path[256];
            snprintf(path, sizeof path, "%s%s", font_dir, font_files[i]);
            if (FT_New_Face(library, path, 0, &faces[i])) {
                fprintf(stderr, "Couldn't open the font %s\n", path);
                faces[i] = nullptr;
                ok = false;
            }
        }
    }
    // Faces go before the library, because FT_Done_FreeType frees whatever faces remain and their
    // handles would then dangle.
    ~fonts()
    {
        for (FT_Face f : faces)
            if (f)
                FT_Done_Face(f);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face faces[FACE_COUNT] = {};
    bool ok = false;
};

fonts &shared_fonts()
{
    // Built on the first call, so FreeType starts only when text is first needed.
    static fonts f;
    return f;
}

} // namespace

bool type_ready() { return shared_fonts().ok; }

textmask type_set(typeface face, int32_t pixelsize, const char *text, int32_t tracking)
{
    textmask m;
    FT_Face f = shared_fonts().faces[face];
    if (!f || FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelsize)))
        return m;
    // First pass: place the glyphs on a baseline at y = 0 and find the ink's extent.
    struct placed {
        int32_t x, top;
        std::vector<uint8_t> bits;
        int32_t w, h;
    };
    std::vector<placed> glyphs;
    // The extents start inside out, so text without ink leaves maxx below minx.
    int32_t pen = 0, minx = 1 << 20, maxx = -(1 << 20), miny = 1 << 20, maxy = -(1 << 20);
    FT_UInt previous = 0;
    for (const char *s = text; *s; s++) {
        // Each byte is one character code from 0 to 255, so UTF-8 sequences are not joined; the
        // cast keeps bytes above 127 from turning negative.
        FT_UInt index = FT_Get_Char_Index(f, static_cast<uint8_t>(*s));
        if (previous && FT_HAS_KERNING(f)) {
            FT_Vector k;
            if (!FT_Get_Kerning(f, previous, index, FT_KERNING_DEFAULT, &k))
                pen += static_cast<int32_t>(k.x >> 6);
        }
        if (FT_Load_Glyph(f, index, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot g = f->glyph;
        placed p{pen + g->bitmap_left, -g->bitmap_top, {}, static_cast<int32_t>(g->bitmap.width),
                 static_cast<int32_t>(g->bitmap.rows)};
        // The pixels are copied because the next FT_Load_Glyph reuses the slot. Rows step by
        // pitch, which can be wider than the glyph.
        for (int32_t y = 0; y < p.h; y++)
            for (int32_t x = 0; x < p.w; x++)
                p.bits.push_back(g->bitmap.buffer[y * g->bitmap.pitch + x]);
        // A space has no bitmap: it moves the pen but must not stretch the ink box.
        if (p.w && p.h) {
            minx = std::min(minx, p.x), maxx = std::max(maxx, p.x + p.w);
            miny = std::min(miny, p.top), maxy = std::max(maxy, p.top + p.h);
        }
        glyphs.push_back(std::move(p));
        // Advances are in 64ths of a pixel: 448 >> 6 moves the pen 7 pixels.
        pen += static_cast<int32_t>(g->advance.x >> 6) + tracking;
        previous = index;
    }
    if (maxx <= minx)
        return m;
    m.width = maxx - minx;
    m.height = maxy - miny;
    // With ink from -9 to 3, the height is 12 and the baseline is row 9.
    m.baseline = -miny;
    m.cover.assign(static_cast<size_t>(m.width) * m.height, 0);
    for (const placed &p : glyphs)
        for (int32_t y = 0; y < p.h; y++)
            for (int32_t x = 0; x < p.w; x++) {
                uint8_t &d = m.cover[static_cast<size_t>(p.top - miny + y) * m.width + (p.x - minx + x)];
                // Where neighbouring glyphs overlap the stronger coverage wins; a sum could wrap
                // past 255.
                d = std::max(d, p.bits[static_cast<size_t>(y) * p.w + x]);
            }
    return m;
}

void type_paint(canvas &c, const textmask &m, int32_t x, int32_t y, rgb col, float a)
{
    for (int32_t j = 0; j < m.height; j++)
        for (int32_t i = 0; i < m.width; i++) {
            uint8_t v = m.cover[static_cast<size_t>(j) * m.width + i];
            // Coverage scales the opacity: v = 51 at a = 0.5 blends at 0.1.
            if (v)
                blend(c, x + i, y + j, col, a * static_cast<float>(v) / 255.0f);
        }
}
