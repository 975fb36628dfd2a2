// platform: everything in which the platform builds differ, behind one interface. The reference
// build (platform_reference.cpp: the Windows behaviour, millisecond clock, PNM frames) and the
// Mac OS X build (platform_macosx.cpp: microsecond clock, shared data folder, PNG frames) each
// implement it; CMake's VKR_PLATFORM picks one. On Windows the reference build's entry and clock
// come from platform_windows.cpp. Nothing else in the program tells the builds apart but the
// copy effect's edge rule, a build-time constant of the effects (effects/effect.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "buffer/buffer.h"
#include "production/loader.h"

// "reference" or "macosx".
extern const char *const platform_name;

// --- Entry -----------------------------------------------------------------------------------

// The application shell: adjusts the command line and the working directory as the platform's
// launcher does, then runs SDL_main and returns its result.
int platform_main(int argc, char *argv[]);

// --- Clock and time base -----------------------------------------------------------------------

// Before audio starts: the time base becomes the current time. Returns the random seed.
unsigned platform_timebase_start();
// The audio callback's first call: the time base becomes the moment a device buffer of len
// bytes, starting now, has played out.
void platform_timebase_audio(int32_t len);
// A real-time frame's time: milliseconds from the time base to now.
int32_t platform_curtime();

// --- Video and audio ---------------------------------------------------------------------------

extern const uint32_t platform_videoflags;  // video mode flags without "--windowed"
extern const uint16_t platform_audioformat; // signed 16-bit samples in the order the build plays

// --- Data files --------------------------------------------------------------------------------

// The picture loader's limits, which every data file keeps to.
constexpr size_t platform_path_size = loader_path_size;
constexpr int32_t platform_max_places = loader_max_places;

// Fills paths with the places a data file is looked for, in order; returns how many.
int32_t platform_data_places(const char *name, char (*paths)[platform_path_size]);
// The places of a data file as the failure messages name them ("data/x", or "... or data/x").
void platform_data_places_text(const char *name, char *text, size_t size);

// --- Offline mode ------------------------------------------------------------------------------

// The reference build's picture time per offline frame, ms: its offline frame n shows picture
// time (n + 1) times this. The tools, benchmarks and tests that read or imitate those frames use
// it in every build.
constexpr int32_t reference_offline_step_ms = 40;
extern const int32_t platform_offline_step_ms; // this build's picture time per offline frame

// Writes the screen as offline frame number frame (0 for the first), named, announced and in
// the format of the build.
void platform_save_frame(const buffer *screen, int32_t frame);

// --- The reference build's own clock (platform_reference.cpp, platform_windows.cpp) ----------

// A free-running 32-bit millisecond counter that wraps; take differences in 32-bit two's
// complement.
int32_t platform_ticks();
// The clock reading that is picture time zero, ms. The main thread writes it before audio
// starts and reads it every frame; the audio callback writes it once.
extern std::atomic<int32_t> starttc;
