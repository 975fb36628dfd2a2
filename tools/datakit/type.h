// type: anti-aliased text set with FreeType in the DejaVu fonts, as a coverage mask.
// Main thread only; the library and the faces stay loaded until the process ends.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas.h"

// The fonts the kit uses: DejaVu Sans, Sans Bold and Sans Mono come with fonts-dejavu-core,
// the condensed, light, oblique and serif faces with fonts-dejavu-extra.
enum typeface : int32_t {
    FACE_SANS,
    FACE_BOLD,
    FACE_CONDENSED_BOLD,
    FACE_LIGHT,
    FACE_OBLIQUE,
    FACE_SERIF_ITALIC,
    FACE_SERIF_BOLD_ITALIC,
    FACE_MONO,
    FACE_COUNT
};

// Coverage 0..255 of a line of text, cropped to its ink; baseline is the row of the baseline.
struct textmask {
    int32_t width = 0, height = 0, baseline = 0;
    std::vector<uint8_t> cover;
};

// False with a message on stderr when a font cannot be opened.
bool type_ready();
// Sets text at the pixel size; tracking adds pixels between letters.
textmask type_set(typeface face, int32_t pixelsize, const char *text, int32_t tracking = 0);
// Paints the mask with colour col at opacity a, its top-left corner at (x, y).
void type_paint(canvas &c, const textmask &m, int32_t x, int32_t y, rgb col, float a = 1.0f);
