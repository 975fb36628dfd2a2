// entry_web: the browser's entry. main runs the start-up once the page has put data/ in place
// and returns; the page's Play button calls web_play, which starts the sound and plays one frame
// per animation frame. A last argument "--offline" selects the offline mode: no sound, 40 ms a
// frame as fast as the browser allows, frames left on the canvas for the page to read. The
// program's millisecond clock is the page's: in real time the played sound's position, or the
// page's own clock from Play when the browser's sound could not start.

#include <cstdint>
#include <cstring>

#include <SDL.h>
#include <emscripten.h>

#include "runtime/main.h"
#include "runtime/platform.h"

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

// The page's clock, ms (Module.clock in page.js). In real time it is the sound's position as it is
// heard, held still across a gap in the sound: the browser's SDL layer feeds the sound from the
// page's thread, so a busy page can leave it waiting, and the browser's audio clock need not keep
// pace with the wall clock. Picture time then follows the sound, not the wall clock.
EM_JS(double, page_clock_ms, (), { return Module.clock(); });

int32_t platform_ticks()
{
    // Wraps like the 32-bit tick counter of the other builds.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(page_clock_ms())));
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

// sound 0: the page plays without sound. The audio is closed at once: the browser's SDL layer
// would otherwise call the audio callback every frame even while paused, decoding sound that is
// never played and moving the time base. Picture time then counts from Play on the page's clock.
// show 0: the frames are drawn in memory only, as the whole-demo benchmark draws them (the
// tests' cost passes: the canvas work of one frame slows the next).
extern "C" EMSCRIPTEN_KEEPALIVE void web_play(int32_t sound, int32_t show)
{
    program_play(&player);
    if (!sound)
        program_silence();
    if (!show)
        player.screen = nullptr;
    player.save = false;
    player.walk = timed_walk;
    emscripten_set_main_loop(web_frame, 0, 0);
    if (savetodisk)
        emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

// The sound already handed to the browser is dropped when the demo seeks or pauses, so that
// what is heard next is the sound from the new time (page.js, Module.dropSound).
EM_JS(void, page_drop_sound, (), {
    if (Module.dropSound)
        Module.dropSound();
});

// Moves the demo to picture time ms, as the desktop's keys do (program_seek).
extern "C" EMSCRIPTEN_KEEPALIVE void web_seek(int32_t ms)
{
    program_seek(ms);
    page_drop_sound();
}

// Pauses (non-zero) or resumes (0) the picture and the sound together.
extern "C" EMSCRIPTEN_KEEPALIVE void web_pause(int32_t pause)
{
    program_pause(pause != 0);
    page_drop_sound();
}

// The browser's key codes (KeyboardEvent.keyCode) of the desktop's keys, and SDL's names for them.
struct pagekey {
    int32_t code;
    int32_t key;
};
constexpr pagekey page_keys[] = {
    {32, SDLK_SPACE}, {37, SDLK_LEFT}, {39, SDLK_RIGHT}, {33, SDLK_PAGEUP}, {34, SDLK_PAGEDOWN}, {36, SDLK_HOME},
};
constexpr int32_t page_escape_code = 27;

// A key pressed on the page, by its browser key code: the desktop's keys while playing, and
// Escape ends the demo. Returns whether the key did something; the page leaves others alone.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_key(int32_t code)
{
    if (code == page_escape_code) {
        quit = 1;
        return 1;
    }
    for (const pagekey &k : page_keys) {
        if (k.code == code) {
            if (player.step_ms || !program_key(k.key))
                return 0;
            page_drop_sound();
            return 1;
        }
    }
    return 0;
}

// Whether the demo is paused.
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_paused()
{
    return program_paused();
}

// The timeline for the page's seek bar: the number of scenes, a scene's start, the demo's end (ms).
extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_scenes()
{
    int32_t n = 0;
    while (timeline[n + 1].function)
        n++;
    return n;
}

extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_scene_start(int32_t scene)
{
    return timeline[scene].time;
}

extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_end()
{
    return timeline_end();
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
