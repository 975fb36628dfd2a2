// The timeline walk: due rows run once each, in order, and the terminator ends the walk.

#include <gtest/gtest.h>

#include <string>

#include "production/production.h"
#include "runtime/main.h"

namespace {

std::string ran;
void row_a() { ran += "a"; }
void row_b() { ran += "b"; }
void row_c() { ran += "c"; }

const timelinerow table[] = {{0, row_a}, {100, row_b}, {100, row_c}, {250, row_a}, {0, nullptr}};

} // namespace

TEST(Timeline, WalksDueRowsInOrderOnce)
{
    struct step {
        int32_t time;
        const char *expected; // everything run so far
        int32_t pos;
    };
    // Times as a frame loop sees them: a jump runs every passed row in one frame,
    // a clock that goes back runs nothing again, and the terminator stops for good.
    const step steps[] = {
        {-92, "", 0}, {0, "a", 1}, {40, "a", 1}, {99, "a", 1}, {100, "abc", 3},
        {50, "abc", 3}, {1000000, "abca", 4}, {2000000, "abca", 4},
    };
    ran.clear();
    int32_t pos = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.time);
        timeline_walk(table, &pos, s.time);
        EXPECT_EQ(ran, s.expected);
        EXPECT_EQ(pos, s.pos);
    }

    ran.clear();
    pos = 0;
    timeline_walk(table, &pos, 300);
    EXPECT_EQ(ran, "abca");
}

TEST(Timeline, EndsWithQuitAtTheDemoLength)
{
    int32_t n = 0;
    while (timeline[n].function)
        n++;
    ASSERT_GT(n, 0);
    EXPECT_EQ(timeline[n - 1].time, 184375);
    EXPECT_EQ(timeline[n - 1].function, production_quit);
    for (int32_t i = 1; i < n; i++)
        EXPECT_LE(timeline[i - 1].time, timeline[i].time) << "row " << i;
}

TEST(Production, QuitFreesTheListAndEndsTheLoop)
{
    quit = 0;
    effectlist = effectlistentry_new(effect_new(add_new, nullptr), nullptr);
    production_quit();
    EXPECT_EQ(effectlist, nullptr);
    EXPECT_EQ(quit, 1);
    quit = 0;
}
