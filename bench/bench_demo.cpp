// bench_demo: plays the whole demo in memory as the offline program does (40 ms a frame, from
// data/ in the working folder, no frames written) and times every frame and every effect call.
// Reports per timeline row the median and worst frame, each against the memcpy of one frame
// (480,000 bytes, F) measured in the same run, and per effect kind the cost of its calls.
// A frame's bytes are those its effect calls write plus those a scene's start writes with a
// copy of its own (the flicker scenes' eye frame), which the program calls directly: the link
// sends those calls through the counting wrapper below.
// Usage: bench_demo [passes] [seed]   (each frame's time is its median over the passes)
// The effects run at the machine's level of their hot loops, or the lower one VKR_PIXEL_LEVEL names.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/pixel.h"
#include "runtime/main.h"
#include "runtime/platform.h"

namespace {

using bench_clock = std::chrono::steady_clock;

constexpr size_t frame_bytes = static_cast<size_t>(screenwidth) * screenheight * sizeof(uint32_t);
constexpr int32_t floor_samples = 301; // memcpy timings per floor measurement
constexpr int32_t default_passes = 9;

enum kind : int32_t {
    KIND_COPY,         // same size source and destination
    KIND_COPY_NEAREST, // scaled, nearest pixel
    KIND_COPY_SMOOTH,  // scaled, bilinear
    KIND_ADD,
    KIND_VERTICALBLUR,
    KIND_HORIZONTALBLUR,
    KIND_HORIZONTALSTRETCH,
    KIND_VERTICALSTRETCH,
    KIND_VERTICALSTRIPES,
    KIND_HORIZONTALSTRIPES,
    KIND_COUNT
};
const char *const kind_names[KIND_COUNT] = {
    "copy", "copy scaled nearest", "copy scaled bilinear", "add", "vertical blur",
    "horizontal blur", "horizontal stretch", "vertical stretch", "vertical stripes",
    "horizontal stripes",
};

struct call {
    int32_t time;   // curtime, ms
    int32_t kind;
    int64_t pixels; // destination pixels the call writes, clipped to the destination
    double ns;
};

struct frame {
    int32_t time;   // curtime, ms
    int32_t row;    // timeline row of the scene on screen
    int64_t pixels; // sum of the calls' pixels
    double ns;      // timeline step and every effect, params included
};

double elapsed_ns(bench_clock::time_point a, bench_clock::time_point b)
{
    return std::chrono::duration<double, std::nano>(b - a).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Median time of one memcpy of a full frame, ns.
double measure_floor()
{
    std::vector<uint32_t> a(frame_bytes / sizeof(uint32_t), 1), b(a.size());
    std::vector<double> samples;
    for (int32_t i = 0; i < floor_samples; i++) {
        auto t0 = bench_clock::now();
        memcpy(b.data(), a.data(), frame_bytes);
        auto t1 = bench_clock::now();
        samples.push_back(elapsed_ns(t0, t1));
        a[i % a.size()] = b[(i * 7) % b.size()] + 1; // keeps the copies from being dropped
    }
    return median(samples);
}

int64_t clipped(int32_t w, int32_t h, const buffer *dst)
{
    return static_cast<int64_t>(std::clamp(w, 0, dst->width)) * std::clamp(h, 0, dst->height);
}

// The kind of an effect and the pixels its call writes, read after its params ran.
call describe(const effect *e)
{
    if (e->create == copy_new) {
        const auto *d = static_cast<const copy_data *>(e->data);
        int32_t k = d->srcwidth == d->dstwidth && d->srcheight == d->dstheight ? KIND_COPY
                    : d->smooth                                                 ? KIND_COPY_SMOOTH
                                                                                : KIND_COPY_NEAREST;
        return {curtime, k, clipped(d->dstwidth, d->dstheight, d->dst), 0.0};
    }
    if (e->create == add_new) {
        const auto *d = static_cast<const add_data *>(e->data);
        return {curtime, KIND_ADD, clipped(d->width, d->height, d->dst), 0.0};
    }
    if (e->create == verticalblur_new || e->create == horizontalblur_new) {
        const auto *d = static_cast<const blur_data *>(e->data);
        int32_t k = e->create == verticalblur_new ? KIND_VERTICALBLUR : KIND_HORIZONTALBLUR;
        return {curtime, k, clipped(d->dst->width, d->dst->height, d->dst), 0.0};
    }
    if (e->create == horizontalstretch_new || e->create == verticalstretch_new) {
        const auto *d = static_cast<const stretch_data *>(e->data);
        int32_t run = std::abs(d->length);
        if (e->create == horizontalstretch_new)
            return {curtime, KIND_HORIZONTALSTRETCH, clipped(run, d->dst->height, d->dst), 0.0};
        return {curtime, KIND_VERTICALSTRETCH, clipped(d->dst->width, run, d->dst), 0.0};
    }
    const auto *d = static_cast<const stripes_data *>(e->data);
    int32_t k = e->create == verticalstripes_new ? KIND_VERTICALSTRIPES : KIND_HORIZONTALSTRIPES;
    return {curtime, k, clipped(d->width, d->height, d->dst), 0.0};
}

// The calls of the frame being played, kept apart so that growing a pass's list stays outside
// the timing.
std::vector<call> frame_calls;
// Pixels written this frame by copies the program calls directly rather than through the walk.
int64_t direct_copy_pixels = 0;

// The effect walk, timing each effect's params and run apart from describing the call.
void timed_walk(effectlistentry *list, int32_t time)
{
    for (effectlistentry *node = list; node; node = node->next) {
        effect *e = node->effect;
        auto c0 = bench_clock::now();
        if (e->params)
            e->params(e->data, time);
        auto c1 = bench_clock::now();
        call c = describe(e);
        auto c2 = bench_clock::now();
        if (e->run)
            e->run(e->data, time);
        auto c3 = bench_clock::now();
        c.ns = elapsed_ns(c0, c1) + elapsed_ns(c2, c3);
        frame_calls.push_back(c);
    }
}

// One play of the whole demo from time zero; fills frames and calls in order.
void play(unsigned seed, std::vector<frame> &frames, std::vector<call> &calls)
{
    curtime = 0;
    timelinepos = 0;
    quit = 0;
    srand(seed);
    const frameplayer player = {reference_offline_step_ms, false, nullptr, nullptr, false, timed_walk};
    while (!quit) {
        frame_calls.clear();
        auto t0 = bench_clock::now();
        frame_run(&player);
        auto t1 = bench_clock::now();
        int64_t pixels = direct_copy_pixels;
        direct_copy_pixels = 0;
        for (const call &c : frame_calls)
            pixels += c.pixels;
        calls.insert(calls.end(), frame_calls.begin(), frame_calls.end());
        frames.push_back({curtime, timelinepos - 1, pixels, elapsed_ns(t0, t1)});
    }
}

// Per timeline row: frames, median and worst frame, both against F, and the worst frame against
// the memcpy floor of the pixels it writes.
void report_rows(const std::vector<frame> &frames, double floor_ns)
{
    printf("\n| row | start ms | frames | median ms | median/F | worst ms | worst/F | worst at ms | worst/floor of bytes written |\n");
    printf("|----:|---------:|-------:|----------:|---------:|---------:|--------:|------------:|-----------------------------:|\n");
    std::vector<double> all;
    for (int32_t row = 0; timeline[row].function; row++) {
        std::vector<double> times;
        double worst = 0.0, worst_touched = 0.0;
        int32_t worst_at = 0;
        for (const frame &f : frames) {
            if (f.row != row)
                continue;
            times.push_back(f.ns);
            all.push_back(f.ns);
            if (f.ns > worst) {
                worst = f.ns;
                worst_at = f.time;
            }
            if (f.pixels == 0)
                continue;
            double touched_floor = floor_ns * static_cast<double>(f.pixels) *
                                   sizeof(uint32_t) / frame_bytes;
            worst_touched = std::max(worst_touched, f.ns / touched_floor);
        }
        if (times.empty())
            continue;
        double med = median(times);
        printf("| %2d | %6d | %4zu | %7.3f | %5.1f | %7.3f | %5.1f | %6d | %5.1f |\n", row, timeline[row].time,
               times.size(), med / 1e6, med / floor_ns, worst / 1e6, worst / floor_ns, worst_at, worst_touched);
    }
    double worst = *std::max_element(all.begin(), all.end());
    printf("| all | | %zu | %7.3f | %5.1f | %7.3f | %5.1f | | |\n", all.size(), median(all) / 1e6,
           median(all) / floor_ns, worst / 1e6, worst / floor_ns);
}

// Per effect kind: calls, median and worst call against F, and the median cost per full frame
// of pixels written (time scaled to 400 x 300 pixels, against F).
void report_kinds(const std::vector<call> &calls, double floor_ns)
{
    constexpr double frame_pixels = static_cast<double>(screenwidth) * screenheight;
    printf("\n| effect kind | calls | median us | median/F | worst us | worst/F | worst at ms | worst's pixels | median per full frame /F |\n");
    printf("|-------------|------:|----------:|---------:|---------:|--------:|------------:|---------------:|-------------------------:|\n");
    for (int32_t k = 0; k < KIND_COUNT; k++) {
        std::vector<double> times, per_frame;
        const call *worst = nullptr;
        for (const call &c : calls) {
            if (c.kind != k)
                continue;
            times.push_back(c.ns);
            if (!worst || c.ns > worst->ns)
                worst = &c;
            if (c.pixels > 0)
                per_frame.push_back(c.ns * frame_pixels / static_cast<double>(c.pixels) / floor_ns);
        }
        if (times.empty())
            continue;
        double med = median(times);
        printf("| %s | %zu | %8.1f | %5.2f | %8.1f | %5.2f | %6d | %6lld | %5.2f |\n", kind_names[k], times.size(),
               med / 1e3, med / floor_ns, worst->ns / 1e3, worst->ns / floor_ns, worst->time,
               static_cast<long long>(worst->pixels), median(per_frame));
    }
}

} // namespace

// The link (-Wl,--wrap) sends the program's direct calls of copy_run here; the effect walk's
// calls go through the effect record and stay unwrapped.
extern "C" void __real__Z8copy_runPvi(void *data, int32_t time);
extern "C" void __wrap__Z8copy_runPvi(void *data, int32_t time)
{
    const auto *d = static_cast<const copy_data *>(data);
    direct_copy_pixels += clipped(d->dstwidth, d->dstheight, d->dst);
    __real__Z8copy_runPvi(data, time);
}

int main(int argc, char *argv[])
{
    int32_t passes = argc > 1 ? atoi(argv[1]) : default_passes;
    unsigned seed = argc > 2 ? static_cast<unsigned>(atoi(argv[2])) : 1;
    if (passes < 1) {
        fprintf(stderr, "Usage: %s [passes] [seed]\n", argv[0]);
        return 1;
    }

    program_startup();
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};

    std::vector<double> floors = {measure_floor()};
    std::vector<std::vector<frame>> frame_runs(passes);
    std::vector<std::vector<call>> call_runs(passes);
    for (int32_t p = 0; p < passes; p++) {
        play(seed, frame_runs[p], call_runs[p]);
        floors.push_back(measure_floor());
        if (frame_runs[p].size() != frame_runs[0].size() || call_runs[p].size() != call_runs[0].size()) {
            fprintf(stderr, "Pass %d played a different demo from pass 0\n", p);
            return 1;
        }
    }
    production_shutdown();

    // Each frame and each call: its median over the passes.
    std::vector<frame> frames = frame_runs[0];
    std::vector<call> calls = call_runs[0];
    std::vector<double> samples(passes);
    for (size_t i = 0; i < frames.size(); i++) {
        for (int32_t p = 0; p < passes; p++)
            samples[p] = frame_runs[p][i].ns;
        frames[i].ns = median(samples);
    }
    for (size_t i = 0; i < calls.size(); i++) {
        for (int32_t p = 0; p < passes; p++)
            samples[p] = call_runs[p][i].ns;
        calls[i].ns = median(samples);
    }

    double floor_ns = median(floors);
    printf("floor F: memcpy of %zu bytes, median %.1f us; %zu frames, %d passes; effects at level %s\n",
           frame_bytes, floor_ns / 1e3, frames.size(), passes, pixel_level_name(pixel_level_current));
    report_rows(frames, floor_ns);
    report_kinds(calls, floor_ns);
    return 0;
}
