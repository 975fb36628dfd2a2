// scenefixture: builds the in-memory production used by scene and frame tests.

#include "scenefixture.h"

#include <cstdlib>

#include "effects/effect.h"
#include "production/production.h"
#include "runtime/main.h"

// Fills the production's global tables with generated pictures and points the global screen buffer
// at the fixture's own pixels, so only one fixture can be live at a time. Colour bytes wrap at
// 256: picture 1 at (2, 3) gives red 27, green 44, blue 4, or 0xff1b2c04.
uint32_t scene_fixture_pixel(int32_t picture, int32_t x, int32_t y)
{
    uint32_t r = static_cast<uint32_t>(x * 7 + picture * 13) & 0xff;
    uint32_t g = static_cast<uint32_t>(y * 5 + picture * 29) & 0xff;
    uint32_t b = static_cast<uint32_t>((x ^ y) + picture * 3) & 0xff;
    return 0xff000000u | r << 16 | g << 8 | b;
}

scene_fixture::scene_fixture(const std::map<int32_t, std::pair<int32_t, int32_t>> &sizes,
                             int32_t default_w, int32_t default_h)
    : screen(static_cast<size_t>(screenwidth) * screenheight, 0)
{
    // The slot after the last picture, index PIC_COUNT, is for the render buffer.
    npictures = PIC_COUNT + 1;
    pictures = static_cast<buffer **>(calloc(npictures, sizeof(buffer *)));
    for (int32_t i = 0; i < PIC_COUNT; i++) {
        int32_t w = default_w, h = default_h;
        auto it = sizes.find(i);
        if (it != sizes.end()) {
            w = it->second.first;
            h = it->second.second;
        }
        buffer *b = buffer_new(w, h);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                b->pixels[y * w + x] = scene_fixture_pixel(i, x, y);
        pictures[i] = b;
    }
    pictures[PIC_COUNT] = buffer_new(renderwidth, renderheight);
    production_mp3_time = static_cast<int32_t *>(calloc(1, sizeof(int32_t)));
    production_mp3_volume = static_cast<int32_t *>(calloc(1, sizeof(int32_t)));
    // Borrowed from the vector, which must not be resized while the fixture lives.
    screenbuffer.pixels = screen.data();
    screenbuffer.width = screenwidth;
    screenbuffer.height = screenheight;
    effectlist = nullptr;
    quit = 0;
    curtime = 0;
}

// The screen vector goes away after this body, so the global is cleared to leave no dangling
// pointer.
scene_fixture::~scene_fixture()
{
    production_shutdown();
    screenbuffer = buffer{};
}

void scene_fixture::frame(int32_t t)
{
    // Set so that code reading the global sees the same time as the walk is given.
    curtime = t;
    effectlist_run(effectlist, t);
}
