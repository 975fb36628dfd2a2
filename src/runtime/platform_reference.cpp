// platform_reference: the reference (Windows) behaviour — a millisecond time base, full-screen
// default, little-endian samples, data from data/, 40 ms offline steps written as numbered PNM
// frames. On POSIX systems the clock is the monotonic clock and the entry runs SDL_main
// directly; on Windows both come from platform_windows.cpp; in the browser entry_web.cpp has its
// own entry and takes the clock from the page.

#include "runtime/platform.h"

#include <cstdio>
#include <ctime>

#include <SDL.h>

#include "music/mp3.h"
#include "runtime/main.h"

std::atomic<int32_t> starttc{0};

const char *const platform_name = "reference";
const uint32_t platform_videoflags = SDL_FULLSCREEN;
const uint16_t platform_audioformat = AUDIO_S16LSB;
const int32_t platform_offline_step_ms = reference_offline_step_ms;

constexpr int32_t ms_per_10ms = 10;
constexpr size_t frame_name_size = 16; // "%.4d.pnm" of any int32_t, and its terminator

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
int platform_main(int argc, char *argv[])
{
    return SDL_main(argc, argv);
}

int32_t platform_ticks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Unsigned arithmetic wraps like a 32-bit tick counter instead of overflowing.
    uint32_t ms = static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
    return static_cast<int32_t>(ms);
}
#endif

unsigned platform_timebase_start()
{
    int32_t start = platform_ticks();
    starttc.store(start, std::memory_order_relaxed);
    return static_cast<unsigned>(start);
}

void platform_timebase_audio(int32_t len)
{
    uint32_t base = static_cast<uint32_t>(platform_ticks()) +
                    static_cast<uint32_t>((ms_per_10ms * len) / mp3_bytes_per_10ms);
    starttc.store(static_cast<int32_t>(base), std::memory_order_relaxed);
}

int32_t platform_curtime()
{
    return static_cast<int32_t>(static_cast<uint32_t>(platform_ticks()) -
                                static_cast<uint32_t>(starttc.load(std::memory_order_relaxed)));
}

int32_t platform_data_places(const char *name, char (*paths)[platform_path_size])
{
    snprintf(paths[0], platform_path_size, "data/%s", name);
    return 1;
}

void platform_data_places_text(const char *name, char *text, size_t size)
{
    snprintf(text, size, "data/%s", name);
}

void platform_save_frame(const buffer *screen, int32_t frame)
{
    char name[frame_name_size];
    snprintf(name, sizeof name, "%.4d.pnm", frame);
    buffer_save(screen, name);
}
