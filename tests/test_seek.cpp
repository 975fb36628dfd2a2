// Seeking into a scene: the frame drawn at a rand-free offline frame time after a seek is the
// frame the offline program draws there, for seeks into every scene, forward and back, and into
// the same scenes again; hundreds of random seeks leave no chain behind (the sanitizer build's
// leak check sees any). The rand-free frames come from the facts tool.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "factsrun.h"
#include "production/production.h"
#include "runtime/main.h"
#include "runtime/platform.h"

namespace {

constexpr uint64_t fnv_offset = 14695981039346656037ull; // 64-bit FNV-1a over the pixels
constexpr uint64_t fnv_prime = 1099511628211ull;
constexpr uint32_t rgb_mask = 0x00ffffffu;               // what a frame file keeps of a pixel
constexpr int32_t step = reference_offline_step_ms;
// The rand-free frames the Windows and web comparisons measured, and the scenes that hold some;
// the facts must not fall below either.
constexpr size_t randomfree_floor = 2266;
constexpr size_t scenes_with_randomfree_floor = 11;

int32_t kit_places(const char *name, char (*paths)[loader_path_size])
{
    snprintf(paths[0], loader_path_size, "%s/%s", VKR_TEST_KIT, name);
    return 1;
}

// The production loaded from the test kit, drawn into a screen of its own, and the offline
// frames' hashes from one whole in-memory run.
class Seek : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startupfailure failure;
        loaded = production_startup(kit_places, &failure);
        if (!loaded)
            return;
        screen.assign(static_cast<size_t>(screenwidth) * screenheight, 0);
        screenbuffer = {screen.data(), screenwidth, screenheight};
        curtime = 0;
        timelinepos = 0;
        quit = 0;
        while (!quit) {
            frame_run(&player);
            offline[curtime] = hash();
        }
    }
    static void TearDownTestSuite()
    {
        production_shutdown();
        screenbuffer = {nullptr, 0, 0};
    }

    static uint64_t hash()
    {
        uint64_t h = fnv_offset;
        for (uint32_t p : screen)
            h = (h ^ (p & rgb_mask)) * fnv_prime;
        return h;
    }

    // Seeks to ms as the keys do, then draws the frame at ms; returns its hash.
    static uint64_t seek_and_draw(int32_t ms)
    {
        quit = 0;
        EXPECT_TRUE(timeline_seek(ms, step));
        curtime = ms - step;
        frame_run(&player);
        EXPECT_EQ(curtime, ms);
        return hash();
    }

    static bool loaded;
    static std::vector<uint32_t> screen;
    static std::map<int32_t, uint64_t> offline; // offline frame time -> hash
    static constexpr frameplayer player = {step, false, nullptr, nullptr, false, effectlist_run};
};

bool Seek::loaded = false;
std::vector<uint32_t> Seek::screen;
std::map<int32_t, uint64_t> Seek::offline;

} // namespace

TEST_F(Seek, FramesAfterASeekAreTheOfflineFramesInEveryScene)
{
    ASSERT_TRUE(loaded) << "the test kit did not load";
    const facts_output facts = run_facts(std::string("randomfree '") + VKR_TEST_KIT + "'");
    ASSERT_EQ(facts.status, 0);
    // The rand-free frames of each scene's row.
    std::map<int32_t, std::vector<int32_t>> free_by_row;
    size_t free_frames = 0;
    for (const facts_line &l : facts_of_kind(facts, "frame")) {
        if (facts_number(l, 5) != 1)
            continue;
        free_frames++;
        const int32_t row = facts_number(l, 3);
        if (row >= 0 && timeline[row + 1].function) // a scene's row, not the last one
            free_by_row[row].push_back(facts_number(l, 2));
    }
    ASSERT_GE(free_frames, randomfree_floor) << "the facts hold fewer rand-free frames than measured";
    ASSERT_GE(free_by_row.size(), scenes_with_randomfree_floor) << "fewer scenes hold rand-free frames than measured";
    ASSERT_EQ(offline.size(), facts_of_kind(facts, "frame").size());

    // Into every scene that has rand-free frames: every eighth of them, forward through the
    // demo; then each scene's first, middle and last one back through the demo and forward again.
    constexpr size_t every = 8;
    std::vector<int32_t> order, ends;
    for (const auto &[row, times] : free_by_row) {
        for (size_t i = 0; i < times.size(); i += every)
            order.push_back(times[i]);
        for (int32_t t : {times.front(), times[times.size() / 2], times.back()})
            ends.push_back(t);
    }
    order.insert(order.end(), ends.rbegin(), ends.rend());
    order.insert(order.end(), ends.begin(), ends.end());

    size_t compared = 0;
    for (int32_t t : order) {
        SCOPED_TRACE("seek to " + std::to_string(t) + " ms");
        ASSERT_EQ(seek_and_draw(t), offline.at(t));
        compared++;
    }
    std::printf("compared %zu frames after seeks into %zu scenes (%zu rand-free frames)\n", compared,
                free_by_row.size(), free_frames);
}

TEST_F(Seek, HundredsOfRandomSeeksLeaveNoChainBehind)
{
    ASSERT_TRUE(loaded) << "the test kit did not load";
    constexpr int32_t seeks = 300;
    uint32_t state = 12345;
    const int32_t end = timeline_end();
    for (int32_t i = 0; i < seeks; i++) {
        state = state * 1103515245u + 12345u;
        const int32_t t = static_cast<int32_t>(state % static_cast<uint32_t>(end));
        quit = 0;
        ASSERT_TRUE(timeline_seek(t, step));
        curtime = t - step;
        frame_run(&player);
    }
    // The end: the next frame runs the last row, which frees the chain and ends the loop.
    ASSERT_TRUE(timeline_seek(end, step));
    curtime = end - step;
    frame_run(&player);
    EXPECT_EQ(quit, 1);
    EXPECT_EQ(effectlist, nullptr);
}
