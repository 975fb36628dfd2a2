// Memory that cannot be had: the program's own allocations (the linker routes those of the
// project's libraries through the wrappers below) fail one at a time, the Nth call. At start-up
// and during playback alike the program then ends with one "Couldn't" line and status 1, never
// going on with a null block; the layers below the program's entry hand the failure up and
// leave nothing half-built; the soundtrack opener refuses the file and leaves its tables
// usable. Each failing run of the program is a forked copy of this process, so the parent's
// loaded pictures serve every case.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imagefiles.h"
#include "kitfolder.h"
#include "music/mp3.h"
#include "production/production.h"
#include "runtime/main.h"
#include "runtime/platform.h"
#include "scenes/builders.h"

namespace {

// The loader's threads allocate too.
std::atomic<int64_t> allocations{0}; // calls through the wrappers so far
std::atomic<int64_t> fail_at{-1};    // the call that fails, or -1
bool in_child = false;

bool fails_now()
{
    return allocations.fetch_add(1) + 1 == fail_at.load();
}

} // namespace

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *block, size_t size);

void *__wrap_malloc(size_t size)
{
    return fails_now() ? nullptr : __real_malloc(size);
}

void *__wrap_calloc(size_t count, size_t size)
{
    return fails_now() ? nullptr : __real_calloc(count, size);
}

void *__wrap_realloc(void *block, size_t size)
{
    return fails_now() ? nullptr : __real_realloc(block, size);
}

// A process ended by a failure keeps what it allocated, as the program does: the forked runs
// skip the leak check of the sanitizer build.
int __lsan_is_turned_off()
{
    return in_child ? 1 : 0;
}
}

namespace {

struct forked_result {
    int status; // exit status, or 128 + signal
    std::string err;
};

// Runs body in a forked copy of this process, the allocation after `after` more calls failing;
// a body that returns exits with status 0.
forked_result run_failing(int64_t after, const std::function<void()> &body)
{
    temp_dir dir;
    const std::string errpath = dir.path + "/err";
    fflush(nullptr); // nothing buffered is written twice
    pid_t pid = fork();
    if (pid == 0) {
        in_child = true;
        int fd = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        fail_at = allocations + after;
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_bytes(errpath)};
}

// Allocations body makes when nothing fails.
int64_t count_allocations(const std::function<void()> &body)
{
    int64_t before = allocations;
    body();
    return allocations - before;
}

// The one line at the end of what a failed run printed (libraries may warn before it).
std::string couldnt_line(const std::string &err)
{
    size_t at = err.find("Couldn't");
    return at == std::string::npos || err.rfind("Couldn't") != at ? err : err.substr(at);
}

// production_startup in folder dir, which holds data/.
void startup_in(const std::string &dir)
{
    std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    program_startup();
    std::filesystem::current_path(cwd);
}

} // namespace

// Start-up: every picture record, row table, libpng block and table of the production, the
// render buffer included. Each failure ends with "Couldn't load" for the picture being read,
// or "Couldn't allocate memory".
TEST(Allocation, StartupFailuresEndWithOneLine)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    const int64_t total = count_allocations([&] { startup_in(dir.path); });
    production_shutdown();
    ASSERT_GT(total, 0);
    // Every one of the first calls and the last, and calls spread evenly between them (the
    // loader's threads take the pictures in no fixed order, so any call is as good a sample).
    std::vector<int64_t> picks;
    constexpr int64_t first_calls = 8, spread = 48;
    for (int64_t n = 1; n <= first_calls; n++)
        picks.push_back(n);
    for (int64_t k = 1; k <= spread; k++)
        picks.push_back(first_calls + (total - first_calls) * k / spread);
    for (int64_t n : picks) {
        SCOPED_TRACE(n);
        forked_result r = run_failing(n, [&] { startup_in(dir.path); });
        EXPECT_EQ(r.status, 1) << r.err;
        std::string line = couldnt_line(r.err);
        EXPECT_TRUE(line == "Couldn't allocate memory\n" ||
                    (line.rfind("Couldn't load data/", 0) == 0 && line.find('\n') == line.size() - 1))
            << r.err;
    }
}

// The production's own start-up hands each failure back instead of ending the program: the
// tables and the render buffer as memory, a picture being read as that picture; what was made
// is released by production_shutdown (the sanitizer build checks for leaks).
TEST(Allocation, StartupReturnsEachFailure)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    startupfailure failure;
    const int64_t total = count_allocations([&] { EXPECT_TRUE(production_startup(platform_data_places, &failure)); });
    production_shutdown();
    ASSERT_GT(total, 0);
    struct pick {
        int64_t n;
        bool memory; // only memory can have failed: the tables before loading, the render buffer after
    };
    std::vector<pick> picks = {{1, true}, {2, true}, {3, true}, {total, true}};
    constexpr int64_t spread = 16; // calls between, any of them a picture's or a table's
    for (int64_t k = 1; k < spread; k++)
        picks.push_back({3 + (total - 3) * k / spread, false});
    for (const pick &p : picks) {
        SCOPED_TRACE(p.n);
        fail_at = allocations + p.n;
        const bool ready = production_startup(platform_data_places, &failure);
        fail_at = -1;
        EXPECT_FALSE(ready);
        EXPECT_NE(failure.outofmemory, failure.unloaded >= 0);
        EXPECT_TRUE(failure.outofmemory || !p.memory);
        EXPECT_EQ(failure.misfit.picture, -1);
        production_shutdown();
        EXPECT_EQ(pictures, nullptr);
    }
    std::filesystem::current_path(cwd);
}

// Playback: each scene's effects, records, masks and list nodes as the timeline builds them,
// then the first frame's working memory of its effects (blurs, wide scaled copies).
TEST(Allocation, PlaybackFailuresEndWithOneLine)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    startup_in(dir.path);
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    effectlist = nullptr;
    int64_t cases = 0;
    for (int32_t row = 0; timeline[row].function != production_quit; row++) {
        SCOPED_TRACE(row);
        const timelinerow &scene = timeline[row];
        // A frame a little into the scene, where every one of its effects draws.
        // The scenes' random draws are seeded alike in every run, so each makes the same calls.
        const int32_t frame_time = scene.time + 1000;
        constexpr unsigned seed = 1;
        srand(seed);
        const int64_t build = count_allocations(scene.function);
        const int64_t frame = count_allocations([&] { effectlist_run(effectlist, frame_time); });
        ASSERT_GT(build, 0);
        for (int64_t n = 1; n <= build + frame; n++) {
            SCOPED_TRACE(n);
            // The program's own frame: the scene switch at its row, then the effect walk.
            forked_result r = run_failing(n, [&] {
                srand(seed);
                timelinepos = row;
                curtime = scene.time;
                const frameplayer player = {frame_time - scene.time, false, nullptr, nullptr, false, effectlist_run};
                frame_run(&player);
            });
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_EQ(r.err, "Couldn't allocate memory\n");
            cases++;
        }
    }
    EXPECT_GT(cases, 0);
    production_shutdown();
    screenbuffer = buffer{};
}

// A scene's effect whose effect record, parameter record or list node cannot be had is left
// out whole: the list stays as it was, nothing leaks (the sanitizer build checks), the failure
// is recorded, and the scene gets a zeroed record that no effect owns. After that the scene's
// later effects and masks allocate nothing.
TEST(Allocation, EffectThatCannotBeBuiltIsLeftOutWhole)
{
    scene_begin();
    buffer picture = {};
    copy_data *kept = scene_add<copy_data>(copy_new, nullptr);
    kept->alpha = 7;
    effectlistentry *const before = effectlist;
    constexpr int64_t effect_allocations = 3; // the effect, its parameter record, its list node
    for (int64_t n = 1; n <= effect_allocations; n++) {
        SCOPED_TRACE(n);
        fail_at = allocations + n;
        copy_data *d = scene_add<copy_data>(copy_new, nullptr);
        fail_at = -1;
        EXPECT_TRUE(effect_allocationfailed);
        EXPECT_EQ(effectlist, before);
        EXPECT_EQ(before->next, nullptr);
        ASSERT_NE(d, kept);
        const copy_data zero{};
        EXPECT_EQ(memcmp(d, &zero, sizeof zero), 0);
        // Written as a scene would; the next failure hands it out zeroed again.
        d->alpha = 255;
        d->src = d->dst = &picture;
        EXPECT_EQ(count_allocations([] { scene_add<stripes_data>(verticalstripes_new, nullptr); }), 0);
        EXPECT_EQ(count_allocations([] { EXPECT_EQ(scene_mask(8), nullptr); }), 0);
        effect_allocationfailed = false;
    }
    fail_at = allocations + 1;
    EXPECT_EQ(scene_mask(8), nullptr);
    fail_at = -1;
    EXPECT_TRUE(effect_allocationfailed);
    effect_allocationfailed = false;
    EXPECT_EQ(kept->alpha, 7);
    scene_begin();
}

// The soundtrack opener: a failing table, file image or decode buffer refuses the file (the
// runtime then prints "Couldn't open MP3 file ..."), and the next stream opens and plays.
TEST(Allocation, SoundtrackOpenerRefusesAndStaysUsable)
{
    constexpr int32_t bufsize = 16384; // bytes, the runtime's device buffer
    const std::string path = std::string(VKR_TEST_KIT) + "/morvane.mp3";
    closemp3();
    const int64_t total = count_allocations([&] { EXPECT_EQ(openmp3(path.c_str(), bufsize, 0), 0); });
    closemp3();
    ASSERT_GT(total, 0);
    int32_t time[2] = {0, 0}, volume[2] = {256, 256};
    mp3_userdata userdata = {time, volume};
    for (int64_t n = 1; n <= total; n++) {
        SCOPED_TRACE(n);
        fail_at = allocations + n;
        EXPECT_EQ(openmp3(path.c_str(), bufsize, 0), -1);
        fail_at = -1;
        EXPECT_EQ(numfiles, 0);
        ASSERT_EQ(openmp3(path.c_str(), bufsize, 0), 0);
        std::vector<int16_t> out(bufsize / 2, 0);
        playmp3(&userdata, reinterpret_cast<uint8_t *>(out.data()), bufsize);
        EXPECT_NE(out, std::vector<int16_t>(bufsize / 2, 0));
        closemp3();
        volume[0] = 256;
    }
}
