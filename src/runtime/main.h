// main: the frame loop's globals and the program's main function.
// The main thread owns all of them; the time base lives with the platform (runtime/platform.h).
#pragma once

#include <cstdint>

#include "buffer/buffer.h"
#include "effects/effect.h"
#include "production/production.h"

extern int32_t curtime;                 // this frame's time since the time base, ms
extern int32_t quit;                    // non-zero ends the loop after the current frame
extern int32_t timelinepos;             // next timeline row to run; only grows
extern effectlistentry *effectlist;     // the current scene's chain, or null
extern int32_t curframe;                // number of the next offline frame file
extern buffer screenbuffer;             // the screen as a buffer (not owned)

// Runs every row of table from *pos on whose time has come (time >= row time), in order,
// advancing *pos past each; stops for good at the null terminator.
void timeline_walk(const timelinerow *table, int32_t *pos, int32_t time);

// The program: options, start-up, frame loop, shutdown. Returns 0; start-up failures exit 1.
// C linkage, as SDL's entry (SDLmain on Windows) calls it.
extern "C" int SDL_main(int argc, char *argv[]);
