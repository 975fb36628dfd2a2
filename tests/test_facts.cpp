// The facts tool (tools/facts), run as the scripts run it: its timeline lists every row in
// ascending time and ends with the quit row, the offline frames run 40 ms apart until that row,
// the picture list is the program's, and the rand-free frames, played from the test kit, leave
// out every frame of a row from its first random draw on.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "production/production.h"
#include "runtime/platform.h"
#include "scenes/parts.h"

namespace {

using line = std::vector<std::string>;

struct tool_output {
    int status;              // exit status, or -1 when it did not exit
    std::vector<line> lines; // standard output, split at blanks
};

tool_output run_facts(const std::string &arguments)
{
    tool_output out{-1, {}};
    FILE *pipe = popen((std::string("'") + VKR_FACTS + "' " + arguments + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        text.append(chunk, got);
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        std::istringstream words(l);
        line fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        out.lines.push_back(fields);
    }
    return out;
}

// The lines whose first word is kind.
std::vector<line> of_kind(const tool_output &out, const std::string &kind)
{
    std::vector<line> found;
    for (const line &l : out.lines)
        if (!l.empty() && l[0] == kind)
            found.push_back(l);
    return found;
}

int32_t number(const line &l, size_t field)
{
    return field < l.size() ? std::stoi(l[field]) : -999;
}

int32_t program_rows()
{
    int32_t n = 0;
    while (timeline[n].function)
        n++;
    return n;
}

} // namespace

TEST(Facts, TimelineListsEveryRowInAscendingTimeEndingWithTheQuitRow)
{
    const tool_output out = run_facts("timeline");
    ASSERT_EQ(out.status, 0);
    const std::vector<line> rows = of_kind(out, "row");
    ASSERT_EQ(static_cast<int32_t>(rows.size()), program_rows());
    ASSERT_EQ(of_kind(out, "rows").size(), 1u);
    EXPECT_EQ(number(of_kind(out, "rows")[0], 1), program_rows());
    for (int32_t i = 0; i < program_rows(); i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_EQ(number(rows[i], 1), i);
        EXPECT_EQ(number(rows[i], 2), timeline[i].time);
        if (i > 0) {
            EXPECT_LT(number(rows[i - 1], 2), number(rows[i], 2));
        }
        const bool last = i + 1 == program_rows();
        const char *name = last ? "production_quit" : part_name(timeline[i].function);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(rows[i][3], name);
    }
}

TEST(Facts, OfflineFramesRunUntilTheQuitRow)
{
    const tool_output out = run_facts("frames");
    ASSERT_EQ(out.status, 0);
    const std::vector<line> frames = of_kind(out, "frame");
    const int32_t quit_row = program_rows() - 1;
    ASSERT_EQ(frames.size(), 4610u);
    const std::vector<line> summary = of_kind(out, "frames");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(number(summary[0], 1), 4610);
    EXPECT_EQ(number(summary[0], 2), reference_offline_step_ms);
    for (size_t n = 0; n < frames.size(); n++) {
        SCOPED_TRACE(n);
        const int32_t time = reference_offline_step_ms * static_cast<int32_t>(n + 1);
        const int32_t row = number(frames[n], 3);
        EXPECT_EQ(number(frames[n], 1), static_cast<int32_t>(n));
        EXPECT_EQ(number(frames[n], 2), time);
        // The row on screen is the last whose start has come.
        ASSERT_GE(row, 0);
        EXPECT_LE(timeline[row].time, time);
        if (row < quit_row) {
            EXPECT_GT(timeline[row + 1].time, time);
        }
        EXPECT_EQ(row == quit_row, n + 1 == frames.size());
    }
}

TEST(Facts, PicturesAreTheProgramsList)
{
    const tool_output out = run_facts("pictures");
    ASSERT_EQ(out.status, 0);
    const std::vector<line> pictures = of_kind(out, "picture");
    ASSERT_EQ(pictures.size(), static_cast<size_t>(PIC_COUNT));
    for (int32_t i = 0; i < PIC_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(number(pictures[i], 1), i);
        EXPECT_EQ(pictures[i].at(2), picture_filenames[i]);
    }
}

TEST(Facts, RandomFreeFramesLeaveOutEveryFrameOfARowFromItsFirstDraw)
{
    const tool_output out = run_facts(std::string("randomfree '") + VKR_TEST_KIT + "'");
    ASSERT_EQ(out.status, 0);
    const std::vector<line> expected = of_kind(run_facts("frames"), "frame");
    const std::vector<line> frames = of_kind(out, "frame");
    ASSERT_EQ(frames.size(), expected.size());

    std::vector<bool> drawn(program_rows(), false);
    std::vector<int32_t> free_frames;
    int64_t draws = 0;
    for (size_t n = 0; n < frames.size(); n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(frames[n].size(), 6u);
        EXPECT_EQ(line(frames[n].begin(), frames[n].begin() + 4), expected[n]);
        const int32_t row = number(frames[n], 3);
        ASSERT_GE(row, 0);
        draws += number(frames[n], 4);
        if (number(frames[n], 4) > 0)
            drawn[row] = true;
        if (number(frames[n], 5) == 1) {
            EXPECT_FALSE(drawn[row]) << "a frame of row " << row << " after its first draw";
            free_frames.push_back(static_cast<int32_t>(n));
        }
    }
    // The demo's scenes draw random numbers; none counted would mean its rand() is not the tool's.
    EXPECT_GT(draws, 0);
    ASSERT_FALSE(free_frames.empty());

    // The stretches cover exactly the rand-free frames; the summary counts them.
    std::vector<int32_t> stretched;
    for (const line &s : of_kind(out, "free")) {
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(number(s, 3), number(frames.at(number(s, 1)), 2));
        EXPECT_EQ(number(s, 4), number(frames.at(number(s, 2)), 2));
        for (int32_t n = number(s, 1); n <= number(s, 2); n++)
            stretched.push_back(n);
    }
    EXPECT_EQ(stretched, free_frames);
    const std::vector<line> summary = of_kind(out, "summary");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0], (line{"summary", "frames", std::to_string(frames.size()), "randomfree",
                                std::to_string(free_frames.size()), "sequences", summary[0].at(6)}));
    EXPECT_GE(number(summary[0], 6), 3);
}

TEST(Facts, RefusesWhatItCannotAnswer)
{
    struct refusal {
        const char *arguments;
        int status;
    };
    const refusal cases[] = {
        {"", 2},
        {"randomfree", 2},
        {"timeline extra", 2},
        {"sound", 2},
        {"randomfree /nonexistent-vkr-data", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const tool_output out = run_facts(c.arguments);
        EXPECT_EQ(out.status, c.status);
        EXPECT_TRUE(out.lines.empty());
    }
}
