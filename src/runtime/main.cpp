// main: the program — options, start-up order, the frame loop with the timeline and the effect
// walk, the offline mode and shutdown. Every fatal failure, at start-up or from the layers below
// during playback, prints one "Couldn't" line here and exits with status 1.

#include "runtime/main.h"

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
static bool audio_open = false;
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
        else
            fprintf(stderr, "Unsupported command line argument %s\n", argv[i]);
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
        starttimehook = platform_timebase_audio;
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

    if (!savetodisk)
        SDL_PauseAudio(0);
}

void frame_run(const frameplayer *player)
{
    if (player->step_ms)
        curtime += player->step_ms;
    else
        curtime = platform_curtime();

    if (!timeline_walk(timeline, &timelinepos, curtime))
        outofmemory();
    player->walk(effectlist, curtime);
    if (effect_allocationfailed)
        outofmemory();

    if (player->save) {
        platform_save_frame(&screenbuffer, curframe);
        curframe++;
    }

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
    if (audio_open)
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
    while (!quit)
        frame_run(&player);

    program_close();
    return 0;
}
