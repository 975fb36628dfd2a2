// contactsheet: one PNG showing every picture of a data folder, scaled into a labelled grid
// over a checkerboard (so transparency shows), for the README and for looking at the kit.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas.h"
#include "datakit.h"
#include "production/production.h"
#include "type.h"

namespace {

constexpr int32_t sheet_columns = 16;
constexpr int32_t cell_w = 104, cell_h = 98;  // one picture and its label, pixels
constexpr int32_t box_w = 96, box_h = 72;     // the picture is fitted into this box
constexpr int32_t label_size = 9;             // label type, pixels
constexpr int32_t checker = 6;                // checkerboard square, pixels

} // namespace

int datakit_contactsheet(const char *dir, const char *path)
{
    if (!type_ready())
        return -1;
    int32_t rows = (PIC_COUNT + sheet_columns - 1) / sheet_columns;
    canvas sheet(sheet_columns * cell_w, rows * cell_h);
    fill(sheet, hex(0x202226));
    for (int32_t i = 0; i < PIC_COUNT; i++) {
        std::string file = std::string(dir) + "/" + picture_filenames[i];
        buffer *b = buffer_load(file.c_str());
        if (!b) {
            fprintf(stderr, "Couldn't load %s\n", file.c_str());
            return -1;
        }
        int32_t cx = (i % sheet_columns) * cell_w, cy = (i / sheet_columns) * cell_h;
        // Fit the picture into the box, never enlarging it more than twice.
        float k = std::min({static_cast<float>(box_w) / b->width, static_cast<float>(box_h) / b->height, 2.0f});
        int32_t w = std::max(1, static_cast<int32_t>(b->width * k)), h = std::max(1, static_cast<int32_t>(b->height * k));
        int32_t ox = cx + (cell_w - w) / 2, oy = cy + 4 + (box_h - h) / 2;
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                bool light = ((x / checker) + (y / checker)) % 2;
                blend(sheet, ox + x, oy + y, light ? hex(0x9a9a9a) : hex(0x6a6a6a), 1.0f);
                uint32_t p = b->pixels[static_cast<size_t>(y * b->height / h) * b->width + x * b->width / w];
                blend(sheet, ox + x, oy + y, hex(p & 0xffffff), static_cast<float>(p >> 24) / 255.0f);
            }
        char label[96];
        snprintf(label, sizeof label, "%d %s %dx%d", i, picture_filenames[i], b->width, b->height);
        buffer_free(b);
        textmask m = type_set(FACE_CONDENSED_BOLD, label_size, label);
        if (m.width > cell_w - 2)
            m = type_set(FACE_SANS, label_size - 2, label);
        type_paint(sheet, m, cx + std::max(1, (cell_w - m.width) / 2), cy + box_h + 10, hex(0xe8e8e8));
    }
    std::vector<uint32_t> words = to_words(sheet);
    buffer out{words.data(), sheet.width, sheet.height};
    if (datakit_save(&out, path)) {
        fprintf(stderr, "Couldn't write %s\n", path);
        return -1;
    }
    return 0;
}
