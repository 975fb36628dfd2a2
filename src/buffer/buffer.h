// buffer: the 32-bit image record every picture, the render buffer and the screen use,
// with PNG/JPEG loading and PNM or PNG frame writing. Pixel words are 0xAARRGGBB.
#pragma once

#include <cstdint>

// Largest picture side the loader accepts; larger headers are refused before allocating. The
// fuzz targets build with a smaller one, so that any single allocation beyond one picture's
// pixels stands out.
#ifndef VKR_BUFFER_MAX_SIDE
#define VKR_BUFFER_MAX_SIDE 16384
#endif
constexpr int32_t buffer_max_side = VKR_BUFFER_MAX_SIDE;

struct buffer {
    uint32_t *pixels; // width * height words, row by row from the top, no gap
    int32_t width;    // pixels per row
    int32_t height;   // number of rows
};

// Allocates a record and a zero-filled pixel block (every word 0); null when memory runs out.
buffer *buffer_new(int32_t width, int32_t height);
// Releases the pixel block, then the record; null does nothing.
void buffer_free(buffer *buf);
// Reads a PNG or JPEG file (told by its signature, not its name). Null on any failure.
buffer *buffer_load(const char *path);
// Writes a binary PNM (P6) frame; failures are silent, a null buffer does nothing.
void buffer_save(const buffer *buf, const char *path);
// Writes a PNG frame, 8-bit RGBA with each pixel's alpha byte; failures are silent, a null
// buffer does nothing.
void buffer_save_png(const buffer *buf, const char *path);
