// production: the demo's built-in descriptor (names, soundtrack list and timeline in
// descriptor.cpp; the picture list and sizes in pictures/pictures.h), the tables made at
// start-up and their release (startup.cpp), and the timeline's last function (quit.cpp). The
// production owns every picture.
#pragma once

#include <cstdint>

#include "production/loader.h"
#include "production/sizecheck.h"
#include "pictures/pictures.h"

// Non-zero ends the frame loop after the current frame: set by production_quit, and by the
// runtime on the release of Escape or a quit event.
extern int32_t quit;

extern const char *const production_name;
extern const char *const production_window_title;
extern const char *const production_mp3_filename[];
extern const int32_t production_mp3_files;

struct timelinerow {
    int32_t time;          // start time, ms
    void (*function)();    // scene function; null ends the table
};
extern const timelinerow timeline[];

extern int32_t *production_mp3_time;   // start of each soundtrack on the music's time line, ms
extern int32_t *production_mp3_volume; // mp3_full_volume = unchanged; the audio callback zeroes an ended stream

// What a failed start-up could not do; one of the three is set.
struct startupfailure {
    bool outofmemory;      // a table or the render buffer could not be allocated
    int32_t unloaded;      // the first picture (index) that loaded at none of its places, or -1
    sizeviolation misfit;  // misfit.picture >= 0: the first picture that breaks a layout
};

// Loads every picture from its places and creates the render buffer. Returns true when all is
// ready; otherwise false with what went wrong in *failure, and what was made so far left for
// production_shutdown.
bool production_startup(loader_places places, startupfailure *failure);
// Puts every soundtrack's volume back to its level at start-up (the first at full volume, the
// others silent), which the audio callback lowers to 0 when a stream ends.
void production_mp3_levels();
// Frees the effect list, every buffer and the soundtrack tables.
void production_shutdown();
// The timeline's last function: frees the effect list and ends the frame loop.
void production_quit();
