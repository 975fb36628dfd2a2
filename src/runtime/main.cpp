// main: the program — options, start-up order, the frame loop with the timeline and the effect
// walk, pausing and seeking, the offline mode and shutdown. Every fatal failure, at start-up or
// from the layers below during playback, prints one "Couldn't" line here and exits with status 1.

#include "runtime/main.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "music/mp3.h"
#include "runtime/platform.h"

int32_t curtime = 0;
int32_t timelinepos = 0;
int32_t curframe = 0;
int32_t savetodisk = 0;

constexpr int audio_channels = 2;
constexpr int audio_samples = 4096;          // sample frames per device buffer
constexpr Uint32 paused_poll_ms = 10;        // paused, how often the frame loop looks for keys

bool timeline_walk(const timelinerow *table, int32_t *pos, int32_t time)
{
    while (table[*pos].function && time >= table[*pos].time) {
        table[*pos].function();
        (*pos)++;
        if (effect_allocationfailed)
            return false;
    }
    return true;
}

int32_t timeline_end()
{
    int32_t row = 0;
    while (timeline[row + 1].function)
        row++;
    return timeline[row].time;
}

bool timeline_seek(int32_t ms, int32_t step)
{
    effectlist_clear();
    int32_t row = 0;
    while (timeline[row + 1].function && timeline[row + 1].time <= ms)
        row++;
    timelinepos = row;
    // The demo's last row ends it in the next frame's walk.
    if (!timeline[row + 1].function)
        return true;
    int32_t t = std::max(step, (timeline[row].time + step - 1) / step * step); // the scene's first frame
    if (t >= ms)
        return true;
    timeline[row].function();
    timelinepos = row + 1;
    if (effect_allocationfailed)
        return false;
    for (; t + step < ms; t += step)
        effectlist_params(effectlist, t);
    effectlist_run(effectlist, t);
    return !effect_allocationfailed;
}

// True when the surface is 4 bytes per pixel, 0x00RRGGBB, with rows exactly screenwidth apart,
// so the effects can draw straight into it.
static bool surface_is_plain(const SDL_Surface *surface)
{
    const SDL_PixelFormat *f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00ff0000u && f->Gmask == 0x0000ff00u &&
           f->Bmask == 0x000000ffu && surface->pitch == 4 * screenwidth && surface->w == screenwidth &&
           surface->h == screenheight;
}

// True when the surface is 4 bytes per pixel with each of red, green and blue a whole byte and
// rows exactly screenwidth apart (the browser's layer keeps red in the low byte): our own
// buffer is converted into it by moving bytes.
static bool surface_is_bytewise(const SDL_Surface *surface)
{
    const SDL_PixelFormat *f = surface->format;
    auto whole_byte = [](Uint32 mask) {
        return mask == 0x000000ffu || mask == 0x0000ff00u || mask == 0x00ff0000u || mask == 0xff000000u;
    };
    return f->BytesPerPixel == 4 && whole_byte(f->Rmask) && whole_byte(f->Gmask) && whole_byte(f->Bmask) &&
           surface->pitch == 4 * screenwidth && surface->w == screenwidth && surface->h == screenheight;
}

// Bit position of a whole-byte mask's lowest bit.
static int mask_shift(Uint32 mask)
{
    int shift = 0;
    while (shift < 24 && !(mask & (1u << shift)))
        shift += 8;
    return shift;
}

// Copies 0xAARRGGBB pixels into a bytewise surface in its own channel order.
static void convert_into(const buffer *src, SDL_Surface *dst)
{
    const SDL_PixelFormat *f = dst->format;
    const int rs = mask_shift(f->Rmask), gs = mask_shift(f->Gmask), bs = mask_shift(f->Bmask);
    SDL_LockSurface(dst);
    auto *out = static_cast<uint32_t *>(dst->pixels);
    const size_t count = static_cast<size_t>(src->width) * static_cast<size_t>(src->height);
    for (size_t i = 0; i < count; i++) {
        const uint32_t p = src->pixels[i];
        out[i] = ((p >> 16) & 0xffu) << rs | ((p >> 8) & 0xffu) << gs | (p & 0xffu) << bs;
    }
    SDL_UnlockSurface(dst);
}

// Start-up state the frame loop and the shutdown need.
static mp3_userdata userdata = {nullptr, nullptr};
static bool audio_open = false;    // the sound device is open and fed
static bool streams_open = false;  // the soundtrack streams are open (closemp3 at the end)
// The stretch of picture time the options ask for: from startms, to endms (-1: the demo's end).
static int32_t startms = 0;
static int32_t endms = -1;
// Picture time at the time base: where the last seek went (0 from the start).
static int32_t timeoffset = 0;
// After a seek the picture holds at timeoffset until the sound from there is heard: the audio
// callback's first call after the seek moves the time base (to when its buffer is heard) and
// sets soundanchored again. From the start, without a seek, picture time counts from below zero
// up to the time base as it always has.
static std::atomic<bool> soundanchored{true};
static bool sought = false;
static bool paused = false;
static bool redraw = false; // paused: draw the next frame once (after a seek)
static SDL_Surface *screen = nullptr;
static buffer *ownscreen = nullptr;
static SDL_Surface *ownsurface = nullptr;

// A fatal failure once the audio device is open closes it first, so the audio thread is gone
// before the process exits.
[[noreturn]] static void fail()
{
    if (audio_open)
        SDL_CloseAudio();
    exit(1);
}

// Memory that cannot be had, at start-up and during playback alike, ends the program, so
// nothing ever goes on with a null block.
[[noreturn]] static void outofmemory()
{
    fputs("Couldn't allocate memory\n", stderr);
    fail();
}

// The block p, or the end of the program when its allocation failed.
template <typename T>
static T *allocated(T *p)
{
    if (!p)
        outofmemory();
    return p;
}

void program_startup()
{
    startupfailure failure;
    if (production_startup(platform_data_places, &failure))
        return;
    if (failure.outofmemory)
        outofmemory();
    if (failure.unloaded >= 0) {
        char text[2 * platform_path_size];
        platform_data_places_text(picture_filenames[failure.unloaded], text, sizeof text);
        fprintf(stderr, "Couldn't load %s\n", text);
    } else {
        fputs(failure.misfit.message, stderr);
    }
    fail();
}

// Opens a soundtrack file from the first of its places that works.
static bool open_soundtrack(const char *name, int32_t buffersize)
{
    char paths[platform_max_places][platform_path_size];
    int32_t count = platform_data_places(name, paths);
    for (int32_t i = 0; i < count; i++) {
        if (openmp3(paths[i], buffersize, 0) == 0)
            return true;
    }
    return false;
}

// The value of --start or --end: a whole number of milliseconds from 0 to the demo's end; any
// other value ends the program with one line naming the option.
static int32_t time_option(const char *option, const char *value)
{
    const int32_t end = timeline_end();
    char *rest = nullptr;
    errno = 0;
    const long v = strtol(value, &rest, 10);
    if (value[0] < '0' || value[0] > '9' || *rest != '\0' || errno != 0 || v > end) {
        fprintf(stderr, "%s wants a whole number of milliseconds from 0 to %d, not \"%s\"\n", option, end, value);
        fail();
    }
    return static_cast<int32_t>(v);
}

// The time base hook: the sound from the last seek (or the start) is heard from now on.
static void anchor_timebase(int32_t len)
{
    platform_timebase_audio(len);
    soundanchored.store(true, std::memory_order_release);
}

bool program_open(int argc, char *argv[])
{
    Uint32 videoflags = platform_videoflags;
    bool waitformouse = false;
    SDL_AudioSpec desired;
    SDL_AudioSpec obtained;
    memset(&desired, 0, sizeof desired);
    memset(&obtained, 0, sizeof obtained);
    desired.freq = mp3_rate;
    desired.format = platform_audioformat;
    desired.channels = audio_channels;
    desired.silence = 0;
    desired.samples = audio_samples;
    desired.size = 0;
    desired.callback = playmp3;
    desired.userdata = &userdata;

    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--windowed") == 0)
            videoflags = SDL_DOUBLEBUF;
        else if (strcmp(argv[i], "--waitformouse") == 0)
            waitformouse = true;
        else if (strcmp(argv[i], "--start") == 0 || strcmp(argv[i], "--end") == 0) {
            const char *option = argv[i];
            const char *value = i + 1 < argc ? argv[++i] : "";
            const int32_t ms = time_option(option, value);
            if (strcmp(option, "--start") == 0)
                startms = ms;
            else
                endms = ms;
        } else
            fprintf(stderr, "Unsupported command line argument %s\n", argv[i]);
    }
    if (endms >= 0 && endms < startms) {
        fprintf(stderr, "--end %d comes before --start %d\n", endms, startms);
        fail();
    }

    program_startup();

#ifndef _WIN32
    // Let sdl12-compat's flip wait for the display: no tearing, no core spinning. The user may
    // override. (SDL 1.2 itself, as on Windows, has no such setting.)
    setenv("SDL12COMPAT_SYNC_TO_VBLANK", "1", 0);
#endif
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
        fail();
    }

    if (!savetodisk) {
        userdata.time = production_mp3_time;
        userdata.volume = production_mp3_volume;
        starttimehook = anchor_timebase;
        if (SDL_OpenAudio(&desired, &obtained) < 0) {
            fprintf(stderr, "Couldn't open audio: %s\n", SDL_GetError());
            fail();
        }
        audio_open = true;
        // The browser's audio layer leaves the size unset: one buffer of 16-bit samples.
        if (obtained.size == 0)
            obtained.size = static_cast<Uint32>(obtained.samples) * obtained.channels * 2;
        for (int32_t i = 0; i < production_mp3_files; i++) {
            if (!open_soundtrack(production_mp3_filename[i], static_cast<int32_t>(obtained.size))) {
                char places[2 * platform_path_size];
                platform_data_places_text(production_mp3_filename[i], places, sizeof places);
                fprintf(stderr, "Couldn't open MP3 file %s\n", places);
                fail();
            }
        }
        streams_open = true;
    }

    screen = SDL_SetVideoMode(screenwidth, screenheight, 32, videoflags);
    if (!screen) {
        fprintf(stderr, "Couldn't set %dx%dx32 video mode: %s\n", screenwidth, screenheight, SDL_GetError());
        fail();
    }
    SDL_WM_SetCaption(production_window_title, production_window_title);
    SDL_ShowCursor(0);
    return waitformouse;
}

void program_play(frameplayer *player)
{
    // Draw straight into the surface when it has our pixel layout; otherwise into a buffer of
    // our own that is converted into the surface before each flip.
    bool convert = false;
    if (surface_is_plain(screen)) {
        screenbuffer.pixels = static_cast<uint32_t *>(screen->pixels);
    } else {
        ownscreen = allocated(buffer_new(screenwidth, screenheight));
        convert = surface_is_bytewise(screen);
        if (!convert)
            ownsurface = allocated(SDL_CreateRGBSurfaceFrom(ownscreen->pixels, screenwidth, screenheight, 32,
                                                            4 * screenwidth, 0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0));
        screenbuffer.pixels = ownscreen->pixels;
    }
    screenbuffer.width = screenwidth;
    screenbuffer.height = screenheight;
    *player = {savetodisk ? platform_offline_step_ms : 0, savetodisk != 0, screen, ownsurface, convert,
               effectlist_run};

    srand(platform_timebase_start());

    // A later start, as if sought there.
    if (startms > 0)
        program_seek(startms);

    if (!savetodisk)
        SDL_PauseAudio(0);
}

// The sound from picture time ms on: the streams move there and the audio callback's next call
// makes the time base; without a sound device the time base is now. The picture holds at ms
// until then.
static void restart_time(int32_t ms)
{
    if (audio_open) {
        SDL_LockAudio();
        production_mp3_levels();
        seekmp3(&userdata, ms);
        soundanchored.store(false, std::memory_order_relaxed);
        starttimereset = 0;
        SDL_UnlockAudio();
    } else {
        platform_timebase_start();
    }
    timeoffset = ms;
    sought = true;
}

// The offline mode's seek: its frames keep the numbers and times of a whole run (frame n shows
// (n + 1) steps), and the next one is the first that shows ms or a later time.
static void seek_offline(int32_t ms)
{
    const int32_t step = platform_offline_step_ms;
    const int32_t first = std::max(1, (ms + step - 1) / step);
    curframe = first - 1;
    curtime = curframe * step;
    if (!timeline_seek(first * step, step))
        outofmemory();
}

void program_seek(int32_t ms)
{
    ms = std::clamp(ms, 0, timeline_end());
    if (savetodisk) {
        seek_offline(ms);
        return;
    }
    restart_time(ms);
    if (!timeline_seek(ms, platform_offline_step_ms))
        outofmemory();
    curtime = ms;
    redraw = true;
}

void program_pause(bool pause)
{
    if (pause == paused)
        return;
    paused = pause;
    if (pause) {
        if (audio_open)
            SDL_PauseAudio(1);
        return;
    }
    // The sound goes on from the held picture time, sample for sample.
    restart_time(curtime);
    if (audio_open)
        SDL_PauseAudio(0);
}

bool program_paused()
{
    return paused;
}

void program_silence()
{
    if (audio_open)
        SDL_CloseAudio();
    audio_open = false;
}

// The start of the scene before picture time ms (of the scene itself when ms lies more than
// program_scene_back_ms into it), or of the scene after it (the demo's end after the last).
static int32_t scene_start_before(int32_t ms)
{
    int32_t start = 0;
    for (int32_t row = 0; timeline[row + 1].function && timeline[row].time < ms - program_scene_back_ms; row++)
        start = timeline[row].time;
    return start;
}

static int32_t scene_start_after(int32_t ms)
{
    int32_t row = 0;
    while (timeline[row + 1].function && timeline[row].time <= ms)
        row++;
    return std::max(timeline[row].time, ms);
}

bool program_key(int32_t key)
{
    switch (key) {
    case SDLK_SPACE: program_pause(!paused); return true;
    case SDLK_LEFT: program_seek(curtime - program_seek_step_ms); return true;
    case SDLK_RIGHT: program_seek(curtime + program_seek_step_ms); return true;
    case SDLK_PAGEUP: program_seek(scene_start_before(curtime)); return true;
    case SDLK_PAGEDOWN: program_seek(scene_start_after(curtime)); return true;
    case SDLK_HOME: program_seek(0); return true;
    default: return false;
    }
}

void frame_run(const frameplayer *player)
{
    // Paused, the picture is drawn only once after a seek.
    if (!paused || redraw) {
        redraw = false;
        if (player->step_ms) {
            curtime += player->step_ms;
        } else if (!soundanchored.load(std::memory_order_acquire)) {
            curtime = timeoffset;
        } else {
            const int32_t since = platform_curtime();
            curtime = (sought ? std::max(since, 0) : since) + timeoffset;
        }
        if (!timeline_walk(timeline, &timelinepos, curtime))
            outofmemory();
        player->walk(effectlist, curtime);
        if (effect_allocationfailed)
            outofmemory();
    }

    if (player->save) {
        platform_save_frame(&screenbuffer, curframe);
        curframe++;
    }
    // The stretch the options asked for ends with its last frame.
    if (endms >= 0 && curtime + player->step_ms > endms)
        quit = 1;

    if (!player->screen)
        return;
    if (player->ownsurface)
        SDL_BlitSurface(player->ownsurface, nullptr, player->screen, nullptr);
    else if (player->convert)
        convert_into(&screenbuffer, player->screen);
    SDL_Flip(player->screen);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE)
            quit = 1;
        else if (event.type == SDL_QUIT)
            quit = 1;
        else if (event.type == SDL_KEYDOWN && !player->step_ms)
            program_key(event.key.keysym.sym);
    }
}

void program_close()
{
    if (audio_open)
        SDL_CloseAudio();
    if (ownsurface)
        SDL_FreeSurface(ownsurface);
    buffer_free(ownscreen);
    SDL_Quit();
    if (streams_open)
        closemp3();
    production_shutdown();
}

int SDL_main(int argc, char *argv[])
{
    if (program_open(argc, argv)) {
        SDL_Event event;
        event.type = 0;
        while (event.type != SDL_MOUSEBUTTONDOWN) {
            // A failing wait ends the wait rather than spinning on it.
            if (!SDL_WaitEvent(&event))
                break;
        }
    }

    frameplayer player;
    program_play(&player);
    while (!quit) {
        frame_run(&player);
        // Paused, the loop only waits for keys.
        if (paused)
            SDL_Delay(paused_poll_ms);
    }

    program_close();
    return 0;
}
