// main: the frame loop's globals and the program's main function, the top of the program: the
// layers below return their failures, and the program ends here with the message and status.
// The main thread owns all of the globals; the time base lives with the platform
// (runtime/platform.h); the screen buffer, the quit flag (production) and the effect list
// (effects) live with the layers that use them.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"
#include "effects/effect.h"
#include "production/production.h"

extern int32_t curtime;                 // this frame's time since the time base, ms
extern int32_t timelinepos;             // next timeline row to run; only grows
extern int32_t curframe;                // number of the next offline frame file
// Non-zero selects the offline mode: no audio, fixed time step, every frame to a file.
// The offline program's entry sets it before SDL_main runs.
extern int32_t savetodisk;

struct SDL_Surface;

// What one frame does beyond the timeline and effect walks: the real-time and offline programs,
// the web page and the in-memory tools (frame sheet, benchmark) each fill one.
struct frameplayer {
    int32_t step_ms;           // picture time per frame; 0 reads the clock (real time)
    bool save;                 // write each frame as an offline frame file
    SDL_Surface *screen;       // flipped after drawing, then events drained; null: in memory only
    SDL_Surface *ownsurface;   // our own buffer's surface, blitted into screen before the flip, or null
    bool convert;              // convert our own buffer into screen (a 32-bit layout of another order)
    void (*walk)(effectlistentry *list, int32_t time); // the effect walk (effectlist_run)
};

// Runs every row of table from *pos on whose time has come (time >= row time), in order,
// advancing *pos past each; stops for good at the null terminator. Returns false, at once, when
// a row's function could not get the memory its scene needed (effect_allocationfailed).
bool timeline_walk(const timelinerow *table, int32_t *pos, int32_t time);
// The time of the timeline's last row, the one that ends the demo, ms.
int32_t timeline_end();
// Makes the scene of picture time ms current as the offline program has it at ms, with its
// frames step ms apart: frees the chain, runs the scene function of the last row due by ms and
// brings its parameter records there by running their functions at every offline step from the
// scene's first frame, without drawing but for the step just before ms (some scenes draw over
// what a frame left on the screen). A scene that starts at ms itself, and the demo's last row,
// are left for the next frame's walk. False when the scene could not get its memory.
bool timeline_seek(int32_t ms, int32_t step);

// One frame: its time, the timeline walk, the effect walk, the frame file, the flip and the
// pending events (release of Escape or a quit event sets quit). Memory that the scene or the
// effects could not have ends the program before the frame is saved or shown.
void frame_run(const frameplayer *player);

// The production's start-up from the platform's data places; a failure prints its one
// "Couldn't" line and ends the program with status 1.
void program_startup();

// The program's halves, for a host that cannot block (the web page): program_open reads the
// options and does the start-up up to the wait for a click; it returns whether the click was
// asked for. program_play wraps the screen, fixes the time base, starts audio and fills player.
// program_close shuts down after the last frame.
bool program_open(int argc, char *argv[]);
void program_play(frameplayer *player);
void program_close();

// The keys while playing in real time: Space pauses and resumes, Left and Right go back and
// forward this far, Page Up and Page Down to the previous and next scene start, Home to 0.
constexpr int32_t program_seek_step_ms = 5000;
// Page Up this soon after a scene's start goes to the start of the scene before.
constexpr int32_t program_scene_back_ms = 1000;
// Moves the playing demo to picture time ms (clamped to 0 .. the demo's end): the scene of that
// time is built (timeline_seek), the sound goes on from the same sample, and the next frames show
// ms until the sound from there is heard, then follow it. Paused, it stays paused at ms. In the
// offline mode the next frame is the first of a whole run's frames that shows ms or later.
void program_seek(int32_t ms);
// Pauses (sound and picture stop) or resumes (both go on from the held time).
void program_pause(bool pause);
bool program_paused();
// A key pressed while playing in real time, as SDL names it (SDLK_...): the keys above; false for
// any other key, which does nothing.
bool program_key(int32_t key);
// Plays on without sound (a host whose sound could not start): the device is closed, and picture
// time follows the clock from now on, from the start, a seek or a resume.
void program_silence();

// The program: options, start-up, frame loop, shutdown. Returns 0; start-up failures and memory
// that cannot be had end it with status 1.
// C linkage, as SDL's entry (SDLmain on Windows) calls it.
extern "C" int SDL_main(int argc, char *argv[]);
