// scenefixture: an in-memory production for scene and frame tests — every picture, the render
// buffer and a screen buffer of its own, without files or SDL. RAII: the destructor frees all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "buffer/buffer.h"
#include "production/production.h"

struct scene_fixture {
    // sizes: picture index -> (width, height); every other picture is default_w x default_h.
    // Each picture is filled with a deterministic opaque pattern that differs per picture.
    explicit scene_fixture(const std::map<int32_t, std::pair<int32_t, int32_t>> &sizes = {},
                           int32_t default_w = 64, int32_t default_h = 48);
    ~scene_fixture();
    scene_fixture(const scene_fixture &) = delete;
    scene_fixture &operator=(const scene_fixture &) = delete;

    // Runs one frame at time t the way the frame loop does: timeline functions are not
    // called; the current effectlist is walked with params then run.
    void frame(int32_t t);

    // The screen's pixel at (x, y).
    uint32_t &at(int32_t x, int32_t y) { return screen[static_cast<size_t>(y) * screenwidth + x]; }
    uint32_t at(int32_t x, int32_t y) const
    {
        return screen[static_cast<size_t>(y) * screenwidth + x];
    }

    std::vector<uint32_t> screen; // the screen's pixels, screenwidth x screenheight
};

// What an add of colour 0 leaves of pixel p: it sets the alpha byte and raises every even
// colour byte by one.
inline uint32_t after_empty_add(uint32_t p)
{
    return p | 0xff010101u;
}

// The pattern pixel a fixture picture holds at (x, y).
uint32_t scene_fixture_pixel(int32_t picture, int32_t x, int32_t y);
