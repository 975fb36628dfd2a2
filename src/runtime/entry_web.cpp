// entry_web: the browser's entry. main runs the start-up once the page has put data/ in place
// and returns; the page's Play button calls web_play, which starts the sound and plays one frame
// per animation frame. A last argument "--offline" selects the offline mode: no sound, 40 ms a
// frame as fast as the browser allows, frames left on the canvas for the page to read.

#include <cstring>

#include <emscripten.h>

#include "runtime/main.h"

static frameplayer player;
static double frame_start = 0.0; // ms on the browser's clock
static double frame_ms = 0.0;    // the last frame's time, its timeline and effect walks

// The effect walk, noting when the frame's own work (time, timeline, effects) is done: the
// whole-demo benchmark's measure of a frame, without the conversion and the canvas upload.
static void timed_walk(effectlistentry *list, int32_t time)
{
    effectlist_run(list, time);
    frame_ms = emscripten_get_now() - frame_start;
}

// One frame; after the last one, shut down and tell the page.
static void web_frame()
{
    frame_start = emscripten_get_now();
    frame_run(&player);
    if (quit) {
        emscripten_cancel_main_loop();
        program_close();
        EM_ASM({
            if (Module.onDemoEnd)
                Module.onDemoEnd();
        });
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1 && strcmp(argv[argc - 1], "--offline") == 0) {
        savetodisk = 1;
        argc--;
    }
    program_open(argc, argv);
    return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void web_play()
{
    program_play(&player);
    player.save = false;
    player.walk = timed_walk;
    emscripten_set_main_loop(web_frame, 0, 0);
    if (savetodisk)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

// The picture time of the last frame, ms.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_curtime()
{
    return curtime;
}

// The last frame's own work, ms (see timed_walk).
extern "C" EMSCRIPTEN_KEEPALIVE double web_frame_ms()
{
    return frame_ms;
}
