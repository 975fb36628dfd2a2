// platform_macosx: the Mac OS X application's behaviour — a microsecond time base from
// gettimeofday, full screen double-buffered by default, samples in the machine's order, data
// from the shared demo folder before data/, 20 ms offline steps written as announced PNG frames
// numbered from 4114, and the application shell's handling of a Finder start. (Its scaled copies
// keep fractional source sizes: a build-time constant of the effects, effects/effect.h.)

#include "runtime/platform.h"

#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "production/production.h"
#include "runtime/main.h"
#include "runtime/timevalue.h"

const char *const platform_name = "macosx";
const uint32_t platform_videoflags = SDL_FULLSCREEN | SDL_DOUBLEBUF;
const uint16_t platform_audioformat = AUDIO_S16SYS;
const int32_t platform_offline_step_ms = 20;

constexpr int32_t first_frame_number = 4114;
constexpr size_t frame_name_size = 16;        // "%.5d.png" of any int32_t, and its terminator
constexpr const char *finder_argument = "-psn"; // how the Finder's process serial number starts
constexpr const char *bundle_executable_folder = ".app/Contents/MacOS";
constexpr const char *bundle_to_its_folder = "/../../../";
// Tests point the shared folder elsewhere with this variable; the build setting is the default.
constexpr const char *shared_folder_variable = "VKR_SHARED_FOLDER";

// The time base, seconds and microseconds packed into one word so that the audio thread's
// single write is never seen half done: seconds × 1000000 + microseconds.
static std::atomic<int64_t> starttv{0};

static timevalue now()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return {static_cast<int64_t>(tv.tv_sec), static_cast<int64_t>(tv.tv_usec)};
}

static void store_timebase(timevalue t)
{
    starttv.store(t.seconds * microseconds_per_second + t.microseconds, std::memory_order_relaxed);
}

static timevalue load_timebase()
{
    int64_t packed = starttv.load(std::memory_order_relaxed);
    return {packed / microseconds_per_second, packed % microseconds_per_second};
}

// The folder that holds this executable, or "" when it cannot be told.
static void executable_folder(char *folder, size_t size)
{
    char path[PATH_MAX];
    folder[0] = 0;
#if defined(__APPLE__)
    uint32_t length = sizeof path;
    char raw[PATH_MAX];
    if (_NSGetExecutablePath(raw, &length) != 0 || !realpath(raw, path))
        return;
#else
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return;
    path[length] = 0;
#endif
    char *slash = strrchr(path, '/');
    if (!slash)
        return;
    *slash = 0;
    snprintf(folder, size, "%s", path);
}

// True when folder is "<name>.app/Contents/MacOS", the executable's place in a bundle.
static bool is_bundle_folder(const char *folder)
{
    size_t length = strlen(folder);
    size_t tail = strlen(bundle_executable_folder);
    if (length <= tail || strcmp(folder + length - tail, bundle_executable_folder) != 0)
        return false;
    return folder[length - tail - 1] != '/';
}

int platform_main(int argc, char *argv[])
{
    // Started from the Finder: its arguments are not options, and the data lies beside the bundle.
    if (argc > 1 && strncmp(argv[1], finder_argument, strlen(finder_argument)) == 0) {
        argc = 1;
        char folder[PATH_MAX];
        executable_folder(folder, sizeof folder);
        if (is_bundle_folder(folder)) {
            char target[PATH_MAX + 16];
            int length = snprintf(target, sizeof target, "%s%s", folder, bundle_to_its_folder);
            if (length < 0 || static_cast<size_t>(length) >= sizeof target)
                fprintf(stderr, "The application's folder name is too long to change to\n");
            else if (chdir(target) != 0)
                perror(target);
        }
    }
    return SDL_main(argc, argv);
}

unsigned platform_timebase_start()
{
    timevalue t = now();
    store_timebase(t);
    return static_cast<unsigned>(t.microseconds);
}

void platform_timebase_audio(int32_t len)
{
    store_timebase(timevalue_after_sound(now(), len));
}

int32_t platform_curtime()
{
    return timevalue_ms_since(load_timebase(), now());
}

static const char *shared_folder()
{
    const char *folder = getenv(shared_folder_variable);
    return folder ? folder : VKR_SHARED_FOLDER;
}

int32_t platform_data_places(const char *name, char (*paths)[platform_path_size])
{
    snprintf(paths[0], platform_path_size, "%s/%s/%s", shared_folder(), production_name, name);
    snprintf(paths[1], platform_path_size, "data/%s", name);
    return 2;
}

void platform_data_places_text(const char *name, char *text, size_t size)
{
    snprintf(text, size, "%s/%s/%s or data/%s", shared_folder(), production_name, name, name);
}

void platform_save_frame(const buffer *screen, int32_t frame)
{
    char name[frame_name_size];
    snprintf(name, sizeof name, "%.5d.png", frame + first_frame_number);
    fprintf(stderr, "Saving %s\n", name);
    buffer_save_png(screen, name);
}
