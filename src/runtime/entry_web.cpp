// entry_web: the browser's entry. main runs the start-up once the page has put data/ in place
// and returns; the page's Play button calls web_play, which starts the sound and plays one frame
// per animation frame. A last argument "--offline" selects the offline mode: no sound, 40 ms a
// frame as fast as the browser allows, frames left on the canvas for the page to read.

#include <cstring>

#include <emscripten.h>

#include "runtime/main.h"

static frameplayer player;

// One frame; after the last one, shut down and tell the page.
static void web_frame()
{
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
    emscripten_set_main_loop(web_frame, 0, 0);
    if (savetodisk)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

// The picture time of the last frame, ms.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_curtime()
{
    return curtime;
}
