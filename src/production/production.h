// production: the demo's built-in descriptor (sizes, names, soundtrack and picture lists,
// timeline) and the tables made at start-up. The production owns every picture.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"
#include "production/pictures.h"

constexpr int32_t renderwidth = 400;  // render buffer, pixels
constexpr int32_t renderheight = 300;
constexpr int32_t screenwidth = 400;  // video mode and screenbuffer, pixels
constexpr int32_t screenheight = 300;

// Non-zero selects the offline mode: no audio, fixed time step, every frame to a file.
// The offline program's entry sets it before SDL_main runs.
extern int32_t savetodisk;

extern const char *const production_name;
extern const char *const production_window_title;
extern const char *const production_mp3_filename[];
extern const int32_t production_mp3_files;
extern const char *const picture_filenames[]; // PIC_COUNT names and a null

struct timelinerow {
    int32_t time;          // start time, ms
    void (*function)();    // scene function; null ends the table
};
extern const timelinerow timeline[];

extern buffer **pictures;            // npictures entries: the pictures, then the render buffer
extern int32_t npictures;
extern int32_t *production_mp3_time;   // start of each soundtrack on the music's time line, ms
extern int32_t *production_mp3_volume; // 256 = unchanged; the audio callback zeroes an ended stream

// Loads every picture from data/ and creates the render buffer; exits with a message on failure.
void production_startup();
// Frees the effect list, every buffer and the soundtrack tables.
void production_shutdown();
// The timeline's last function: frees the effect list and ends the frame loop.
void production_quit();

// The render buffer, the entry after the last picture.
inline buffer *renderbuffer() { return pictures[npictures - 1]; }
