// bench_timebase: how long after the audio callback's first call the program shows its first
// frame of picture time 0 or later. Runs the real program in this process (SDL's dummy drivers
// unless the environment says otherwise, data/ in the working folder) while a watcher thread
// samples the time base flag and the frame time; ends the demo after each measurement.
// Usage: bench_timebase   (run where data/ holds the kit; one measurement per process, since
// the program's globals start from zero only once)

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "music/mp3.h"
#include "runtime/main.h"

namespace {

using clock_type = std::chrono::steady_clock;

// The watched values are plain globals written by the program's own threads; the watcher only
// reads them, through relaxed atomic views, to time their changes.
int32_t watch(const int32_t &value) { return std::atomic_ref<const int32_t>(value).load(std::memory_order_relaxed); }

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    double shift_ms = -1;
    std::thread watcher([&] {
        while (!watch(starttimereset))
            std::this_thread::yield();
        auto callback = clock_type::now();
        // The frame loop sees the moved time base from its next frame on: wait for a frame time
        // below zero, then for the first one at zero or later.
        while (watch(curtime) >= 0)
            std::this_thread::yield();
        while (watch(curtime) < 0)
            std::this_thread::yield();
        shift_ms = std::chrono::duration<double, std::milli>(clock_type::now() - callback).count();
        // SDL turns this into a quit event, which ends the demo the normal way.
        kill(getpid(), SIGTERM);
    });
    char name[] = "bench_timebase";
    char *args[] = {name, nullptr};
    SDL_main(1, args);
    watcher.join();
    printf("first callback to first frame at time >= 0: %.1f ms\n", shift_ms);
    return 0;
}
