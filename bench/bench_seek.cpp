// bench_seek: how long a seek takes from the key press to the first frame of the new time, as
// the real-time program does it without the audio lock: the soundtrack moved (seekmp3), the
// scene rebuilt and brought to the time (timeline_seek), and one frame drawn. For every scene,
// a seek to just before its end (the longest catch-up of its parameter functions) and to its
// start, from data/ in the working folder. Reports each row's median over the passes and the
// worst of all against the goal of one frame (40 ms).
// Usage: bench_seek [passes]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "music/mp3.h"
#include "runtime/main.h"
#include "runtime/platform.h"

namespace {

using bench_clock = std::chrono::steady_clock;

constexpr int32_t default_passes = 9;
constexpr int32_t device_bytes = 16384; // the real-time program's device buffer
constexpr int32_t before_end_ms = 40;   // the seek near a scene's end lands this far before it
constexpr double goal_ms = 40.0;        // one frame

double elapsed_ms(bench_clock::time_point a, bench_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One seek to ms and the frame drawn there, ms of wall time.
double seek_once(int32_t ms, const mp3_userdata *tables, const frameplayer *player)
{
    const auto t0 = bench_clock::now();
    production_mp3_levels();
    seekmp3(tables, ms);
    if (!timeline_seek(ms, reference_offline_step_ms)) {
        fputs("Couldn't allocate memory\n", stderr);
        exit(1);
    }
    curtime = ms - reference_offline_step_ms;
    quit = 0;
    frame_run(player);
    return elapsed_ms(t0, bench_clock::now());
}

} // namespace

int main(int argc, char *argv[])
{
    const int32_t passes = argc > 1 ? atoi(argv[1]) : default_passes;
    if (passes < 1) {
        fprintf(stderr, "Usage: %s [passes]\n", argv[0]);
        return 1;
    }
    program_startup();
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    for (int32_t i = 0; i < production_mp3_files; i++) {
        char path[platform_path_size];
        snprintf(path, sizeof path, "data/%s", production_mp3_filename[i]);
        if (openmp3(path, device_bytes, 0) != 0) {
            fprintf(stderr, "Couldn't open MP3 file %s\n", path);
            return 1;
        }
    }
    const mp3_userdata tables = {production_mp3_time, production_mp3_volume};
    const frameplayer player = {reference_offline_step_ms, false, nullptr, nullptr, false, effectlist_run};

    printf("| row | start ms | seek to its start, ms | seek to %d ms before its end, ms |\n", before_end_ms);
    printf("|----:|---------:|----------------------:|---------------------------------:|\n");
    double worst = 0.0;
    for (int32_t row = 0; timeline[row + 1].function; row++) {
        const int32_t start = timeline[row].time;
        const int32_t late = timeline[row + 1].time - before_end_ms;
        std::vector<double> at_start, at_end;
        for (int32_t p = 0; p < passes; p++) {
            at_start.push_back(seek_once(start, &tables, &player));
            at_end.push_back(seek_once(late, &tables, &player));
        }
        const double a = median(at_start), b = median(at_end);
        worst = std::max({worst, a, b});
        printf("| %d | %d | %.3f | %.3f |\n", row, start, a, b);
    }
    printf("\nworst median %.3f ms, %.2f of the goal of one frame (%.0f ms)\n", worst, worst / goal_ms, goal_ms);
    closemp3();
    production_shutdown();
    return 0;
}
