// VKr-ostrel-facts: prints the demo's facts, taken from the program's own tables and frame loop
// (never from its source text), for the scripts and tests that compare its frames with another
// build's: the timeline, the offline frames, the picture list and the frames no random draw
// reaches.
//
// Usage: VKr-ostrel-facts timeline | frames | pictures | randomfree DATA
//
// Plain text, one fact per line, its first word naming the kind:
//   timeline         row INDEX START_MS NAME       every timeline row in order (NAME: the scene
//                                                  function, part_NN; the last is production_quit)
//                    rows COUNT
//   frames           frame N TIME_MS ROW           every offline frame: frame N shows picture
//                                                  time 40 (N + 1) ms; ROW is the timeline row
//                                                  on screen (-1 before the first)
//                    frames COUNT STEP_MS
//   pictures         picture INDEX FILE            the picture list in load order
//                    pictures COUNT
//   randomfree DATA  frame N TIME_MS ROW DRAWS FREE
//                                                  DRAWS: the most rand() calls the frame made in
//                                                  any run; FREE: 1 when no random draw reaches it
//                    free FROM_N TO_N FROM_MS TO_MS
//                                                  each stretch of rand-free frames
//                    summary frames COUNT randomfree COUNT sequences COUNT
//
// randomfree plays the whole demo's offline frames in memory, from the pictures in DATA (a data
// kit folder), once per random sequence of the tool's own: the demo's rand() is linked to
// __wrap_rand below, which counts the draws. Each run is a child process forked after the
// pictures loaded (the scenes keep private statics, so a process plays the demo only once) and
// reports each frame's draws and a hash of its pixels through a pipe. A frame is reached by a
// random draw when its timeline row drew one at it or at an earlier frame of that row in any
// run, or when its pixels differ between the runs (what a scene draws at random can stay on the
// screen into the next scene).
//
// Exit status: 0; 1 when the pictures cannot be loaded, the timeline has no quit row, or a run
// fails or plays other frames than the timeline gives; 2 for a wrong command line.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "production/production.h"
#include "runtime/main.h"
#include "runtime/platform.h"
#include "scenes/parts.h"

namespace {

constexpr int32_t sequences = 3;                            // random sequences the demo plays with
constexpr uint64_t lcg_multiplier = 6364136223846793005ull; // Knuth's 64-bit MMIX generator
constexpr uint64_t lcg_increment = 1442695040888963407ull;
constexpr int lcg_shift = 33;                               // rand() is the top 31 bits: 0 to 2^31 - 1
constexpr uint64_t fnv_offset = 14695981039346656037ull;    // 64-bit FNV-1a, one pixel per step
constexpr uint64_t fnv_prime = 1099511628211ull;
constexpr uint32_t rgb_mask = 0x00ffffffu;                  // what a frame file keeps of a pixel

uint64_t lcg_state = 0; // the run's random sequence
int64_t draws = 0;      // rand() calls since the frame began

const char *data_folder = nullptr; // randomfree's DATA

// One offline frame as the timeline gives it.
struct frame_fact {
    int32_t time; // picture time, ms
    int32_t row;  // timeline row on screen, -1 before the first
};

// One frame of one run, as a child reports it.
struct frame_record {
    int32_t time;
    int32_t row;
    int64_t draws;
    uint64_t hash; // of the screen's red, green and blue
};

} // namespace

extern "C" {

// The demo's rand(): counts the draw and steps the run's own sequence.
int __wrap_rand()
{
    draws++;
    lcg_state = lcg_state * lcg_multiplier + lcg_increment;
    return static_cast<int>(lcg_state >> lcg_shift);
}

// The demo's srand(): each run's sequence is seeded by the tool, never by the demo's clock.
void __wrap_srand(unsigned) {}
}

namespace {

int32_t timeline_rows()
{
    int32_t n = 0;
    while (timeline[n].function)
        n++;
    return n;
}

// The row that ends the frame loop, or -1.
int32_t quit_row()
{
    for (int32_t i = 0; timeline[i].function; i++)
        if (timeline[i].function == production_quit)
            return i;
    return -1;
}

const char *row_name(int32_t row)
{
    void (*fn)() = timeline[row].function;
    if (fn == production_quit)
        return "production_quit";
    const char *name = part_name(fn);
    return name ? name : "unnamed";
}

// Every offline frame up to the one whose timeline walk runs the quit row, with the row on
// screen after the walk (the walk runs every row whose time has come, as timeline_walk does).
// Empty, having said why, when the timeline has no quit row.
std::vector<frame_fact> offline_frames()
{
    std::vector<frame_fact> frames;
    const int32_t last = quit_row();
    if (last < 0) {
        fputs("The timeline has no quit row: the offline frames never end\n", stderr);
        return frames;
    }
    int32_t row = -1;
    for (int32_t n = 0; row < last; n++) {
        const int32_t time = reference_offline_step_ms * (n + 1);
        while (timeline[row + 1].function && time >= timeline[row + 1].time)
            row++;
        frames.push_back({time, row});
    }
    return frames;
}

int32_t data_places(const char *name, char (*paths)[loader_path_size])
{
    snprintf(paths[0], loader_path_size, "%s/%s", data_folder, name);
    return 1;
}

// Loads the pictures from data_folder; prints the one "Couldn't" line on failure.
bool load_pictures()
{
    startupfailure failure;
    if (production_startup(data_places, &failure))
        return true;
    if (failure.outofmemory)
        fputs("Couldn't allocate memory\n", stderr);
    else if (failure.unloaded >= 0)
        fprintf(stderr, "Couldn't load %s/%s\n", data_folder, picture_filenames[failure.unloaded]);
    else
        fputs(failure.misfit.message, stderr);
    return false;
}

bool write_all(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In a child: plays the demo's offline frames with the sequence seed, at most max_frames,
// writing one frame_record per frame to fd. Returns the exit status: 0 when the quit row ended
// the loop.
int play(uint64_t seed, int fd, size_t max_frames)
{
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    lcg_state = seed;
    const frameplayer player = {reference_offline_step_ms, false, nullptr, nullptr, false, effectlist_run};
    for (size_t n = 0; n < max_frames && !quit; n++) {
        draws = 0;
        frame_run(&player);
        uint64_t hash = fnv_offset;
        for (uint32_t p : screen)
            hash = (hash ^ (p & rgb_mask)) * fnv_prime;
        const frame_record record = {curtime, timelinepos - 1, draws, hash};
        if (!write_all(fd, &record, sizeof record))
            return 1;
    }
    return quit ? 0 : 1;
}

// Plays the demo in a forked child with the sequence seed; fills records with its frames.
// False when the child failed or could not be started.
bool run_sequence(uint64_t seed, size_t max_frames, std::vector<frame_record> &records)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        const int status = play(seed, fds[1], max_frames);
        close(fds[1]);
        _exit(status);
    }
    close(fds[1]);
    std::vector<char> bytes;
    char chunk[1 << 16];
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    records.resize(bytes.size() / sizeof(frame_record));
    if (!records.empty())
        memcpy(records.data(), bytes.data(), records.size() * sizeof(frame_record));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && bytes.size() % sizeof(frame_record) == 0;
}

int print_timeline()
{
    const int32_t rows = timeline_rows();
    for (int32_t i = 0; i < rows; i++)
        printf("row %d %d %s\n", i, timeline[i].time, row_name(i));
    printf("rows %d\n", rows);
    return 0;
}

int print_frames()
{
    const std::vector<frame_fact> frames = offline_frames();
    if (frames.empty())
        return 1;
    for (size_t n = 0; n < frames.size(); n++)
        printf("frame %zu %d %d\n", n, frames[n].time, frames[n].row);
    printf("frames %zu %d\n", frames.size(), reference_offline_step_ms);
    return 0;
}

int print_pictures()
{
    for (int32_t i = 0; i < PIC_COUNT; i++)
        printf("picture %d %s\n", i, picture_filenames[i]);
    printf("pictures %d\n", static_cast<int32_t>(PIC_COUNT));
    return 0;
}

int print_randomfree()
{
    const std::vector<frame_fact> frames = offline_frames();
    if (frames.empty())
        return 1;
    if (!load_pictures())
        return 1;
    std::vector<std::vector<frame_record>> runs(sequences);
    for (int32_t s = 0; s < sequences; s++) {
        if (!run_sequence(static_cast<uint64_t>(s) + 1, frames.size(), runs[s])) {
            fprintf(stderr, "Couldn't play the demo with random sequence %d (%zu frames played)\n", s + 1,
                    runs[s].size());
            production_shutdown();
            return 1;
        }
        bool same = runs[s].size() == frames.size();
        for (size_t n = 0; same && n < frames.size(); n++)
            same = runs[s][n].time == frames[n].time && runs[s][n].row == frames[n].row;
        if (!same) {
            fprintf(stderr, "The demo played %zu frames with random sequence %d, not the timeline's %zu\n",
                    runs[s].size(), s + 1, frames.size());
            production_shutdown();
            return 1;
        }
    }
    production_shutdown();

    // drawn[row + 1]: the row has drawn a random number at this frame or an earlier one.
    std::vector<bool> drawn(static_cast<size_t>(timeline_rows()) + 1, false);
    std::vector<bool> rand_free(frames.size(), false);
    size_t free_count = 0;
    for (size_t n = 0; n < frames.size(); n++) {
        int64_t most = 0;
        bool differ = false;
        for (const auto &run : runs) {
            most = run[n].draws > most ? run[n].draws : most;
            differ = differ || run[n].hash != runs[0][n].hash;
        }
        const size_t slot = static_cast<size_t>(frames[n].row + 1);
        if (most > 0)
            drawn[slot] = true;
        rand_free[n] = !drawn[slot] && !differ;
        free_count += rand_free[n];
        printf("frame %zu %d %d %lld %d\n", n, frames[n].time, frames[n].row, static_cast<long long>(most),
               rand_free[n] ? 1 : 0);
    }
    for (size_t n = 0; n < frames.size(); n++) {
        if (!rand_free[n] || (n > 0 && rand_free[n - 1]))
            continue;
        size_t last = n;
        while (last + 1 < frames.size() && rand_free[last + 1])
            last++;
        printf("free %zu %zu %d %d\n", n, last, frames[n].time, frames[last].time);
    }
    printf("summary frames %zu randomfree %zu sequences %d\n", frames.size(), free_count, sequences);
    return 0;
}

int usage(const char *program)
{
    fprintf(stderr, "Usage: %s timeline | frames | pictures | randomfree DATA\n", program);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && strcmp(argv[1], "timeline") == 0)
        return print_timeline();
    if (argc == 2 && strcmp(argv[1], "frames") == 0)
        return print_frames();
    if (argc == 2 && strcmp(argv[1], "pictures") == 0)
        return print_pictures();
    if (argc == 3 && strcmp(argv[1], "randomfree") == 0) {
        data_folder = argv[2];
        return print_randomfree();
    }
    return usage(argv[0]);
}
