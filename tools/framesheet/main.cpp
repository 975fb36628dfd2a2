// VKr-ostrel-framesheet: plays the whole demo the way the offline program does (40 ms a frame,
// from data/ in the working folder) without writing frames, and keeps the first frame at or
// after every interval as a labelled thumbnail in one PNG: a contact sheet of the demo.
// Usage: VKr-ostrel-framesheet sheet.png [interval_ms] [seed]

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "canvas.h"
#include "datakit.h"
#include "runtime/main.h"
#include "runtime/platform.h"
#include "type.h"

namespace {

constexpr int32_t thumb_w = 200, thumb_h = 150; // half the screen
constexpr int32_t label_h = 14;
constexpr int32_t columns = 8;
constexpr int32_t label_size = 11;        // pixels

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        fprintf(stderr, "Usage: %s sheet.png [interval_ms] [seed]\n", argv[0]);
        return 1;
    }
    const char *out = argv[1];
    int32_t interval = argc > 2 ? atoi(argv[2]) : 500;
    unsigned seed = argc > 3 ? static_cast<unsigned>(atoi(argv[3])) : 1;
    if (interval <= 0 || !type_ready())
        return 1;

    program_startup();
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    srand(seed);

    struct shot {
        int32_t time;
        std::vector<uint32_t> pixels;
    };
    std::vector<shot> shots;
    int32_t next = interval;
    const frameplayer player = {reference_offline_step_ms, false, nullptr, nullptr, false, effectlist_run};
    while (!quit) {
        frame_run(&player);
        if (curtime >= next) {
            std::vector<uint32_t> small(static_cast<size_t>(thumb_w) * thumb_h);
            for (int32_t y = 0; y < thumb_h; y++)
                for (int32_t x = 0; x < thumb_w; x++)
                    small[y * thumb_w + x] = screen[(y * screenheight / thumb_h) * screenwidth + x * screenwidth / thumb_w];
            shots.push_back({curtime, std::move(small)});
            while (next <= curtime)
                next += interval;
        }
    }

    int32_t rows = (static_cast<int32_t>(shots.size()) + columns - 1) / columns;
    canvas sheet(columns * thumb_w, rows * (thumb_h + label_h));
    fill(sheet, hex(0x101114));
    for (size_t i = 0; i < shots.size(); i++) {
        int32_t cx = static_cast<int32_t>(i % columns) * thumb_w;
        int32_t cy = static_cast<int32_t>(i / columns) * (thumb_h + label_h);
        for (int32_t y = 0; y < thumb_h; y++)
            for (int32_t x = 0; x < thumb_w; x++)
                blend(sheet, cx + x, cy + y, hex(shots[i].pixels[y * thumb_w + x] & 0xffffff), 1.0f);
        char label[32];
        snprintf(label, sizeof label, "%d.%03d s", shots[i].time / 1000, shots[i].time % 1000);
        type_paint(sheet, type_set(FACE_SANS, label_size, label), cx + 4, cy + thumb_h + 1, hex(0xd0d0d0));
    }
    std::vector<uint32_t> words = to_words(sheet);
    buffer result{words.data(), sheet.width, sheet.height};
    production_shutdown();
    if (datakit_save(&result, out)) {
        fprintf(stderr, "Couldn't write %s\n", out);
        return 1;
    }
    return 0;
}
