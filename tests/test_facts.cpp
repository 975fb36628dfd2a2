// The facts tool (tools/facts), run as the scripts run it: its timeline lists every row in
// ascending time and ends with the quit row, the offline frames run 40 ms apart until that row,
// the picture list is the program's, and the rand-free frames, played from the test kit, leave
// out every frame of a row from its first random draw on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factsrun.h"
#include "production/production.h"
#include "runtime/platform.h"
#include "scenes/parts.h"

namespace {

// Counts entries up to the first one with a null function, which ends the table and is not
// counted. The last counted entry is therefore the quit row, at index program_rows() - 1.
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
    const facts_output out = run_facts("timeline");
    ASSERT_EQ(out.status, 0);
    const std::vector<facts_line> rows = facts_of_kind(out, "row");
    // Must stop the test on a mismatch, since the loop below indexes rows by the program's own
    // count.
    ASSERT_EQ(static_cast<int32_t>(rows.size()), program_rows());
    ASSERT_EQ(facts_of_kind(out, "rows").size(), 1u);
    EXPECT_EQ(facts_number(facts_of_kind(out, "rows")[0], 1), program_rows());
    for (int32_t i = 0; i < program_rows(); i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_EQ(facts_number(rows[i], 1), i);
        EXPECT_EQ(facts_number(rows[i], 2), timeline[i].time);
        // Strictly less, so two rows sharing a start time fail as well as rows out of order.
        if (i > 0) {
            EXPECT_LT(facts_number(rows[i - 1], 2), facts_number(rows[i], 2));
        }
        // The quit row's function is not looked up through part_name; its name is spelled out
        // here. For the other rows a null name has to stop the test before it is compared with a
        // string.
        const bool last = i + 1 == program_rows();
        const char *name = last ? "production_quit" : part_name(timeline[i].function);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(rows[i][3], name);
    }
}

TEST(Facts, OfflineFramesRunUntilTheQuitRow)
{
    const facts_output out = run_facts("frames");
    ASSERT_EQ(out.status, 0);
    const std::vector<facts_line> frames = facts_of_kind(out, "frame");
    const int32_t quit_row = program_rows() - 1;
    ASSERT_EQ(frames.size(), 4610u);
    const std::vector<facts_line> summary = facts_of_kind(out, "frames");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(facts_number(summary[0], 1), 4610);
    EXPECT_EQ(facts_number(summary[0], 2), reference_offline_step_ms);
    for (size_t n = 0; n < frames.size(); n++) {
        SCOPED_TRACE(n);
        // Frame 0 is shown one step in, not at time 0: with a 40 ms step, frame 0 is at 40 and
        // frame 4609 at 184400.
        const int32_t time = reference_offline_step_ms * static_cast<int32_t>(n + 1);
        const int32_t row = facts_number(frames[n], 3);
        EXPECT_EQ(facts_number(frames[n], 1), static_cast<int32_t>(n));
        EXPECT_EQ(facts_number(frames[n], 2), time);
        // The row on screen is the last whose start has come.
        ASSERT_GE(row, 0);
        EXPECT_LE(timeline[row].time, time);
        // The quit row is left out because the entry after it is the table's terminator, not a row
        // with a start time.
        if (row < quit_row) {
            EXPECT_GT(timeline[row + 1].time, time);
        }
        // Checks both directions: the last frame must be in the quit row, and no earlier frame may
        // be.
        EXPECT_EQ(row == quit_row, n + 1 == frames.size());
    }
}

TEST(Facts, PicturesAreTheProgramsList)
{
    const facts_output out = run_facts("pictures");
    ASSERT_EQ(out.status, 0);
    const std::vector<facts_line> pictures = facts_of_kind(out, "picture");
    // The counts must agree before the loop uses PIC_COUNT to index the tool's lines.
    ASSERT_EQ(pictures.size(), static_cast<size_t>(PIC_COUNT));
    for (int32_t i = 0; i < PIC_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(facts_number(pictures[i], 1), i);
        EXPECT_EQ(pictures[i].at(2), picture_filenames[i]);
    }
}

TEST(Facts, RandomFreeFramesLeaveOutEveryFrameOfARowFromItsFirstDraw)
{
    const facts_output out = run_facts(std::string("randomfree '") + VKR_TEST_KIT + "'");
    ASSERT_EQ(out.status, 0);
    const std::vector<facts_line> expected = facts_of_kind(run_facts("frames"), "frame");
    const std::vector<facts_line> frames = facts_of_kind(out, "frame");
    ASSERT_EQ(frames.size(), expected.size());

    // One flag per timeline row, set at its first draw and never cleared, so later frames of that
    // row stay barred even if they draw nothing.
    std::vector<bool> drawn(program_rows(), false);
    std::vector<int32_t> free_frames;
    int64_t draws = 0;
    for (size_t n = 0; n < frames.size(); n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(frames[n].size(), 6u);
        // The first four fields repeat the line from "frames"; field 4 adds the frame's draw count
        // and field 5 is 1 when the frame is rand-free.
        EXPECT_EQ(facts_line(frames[n].begin(), frames[n].begin() + 4), expected[n]);
        const int32_t row = facts_number(frames[n], 3);
        ASSERT_GE(row, 0);
        draws += facts_number(frames[n], 4);
        // Marked before the check below, so the drawing frame itself is barred too. With draws of
        // 0, 0, 3, 0 in one row, only the first two frames may be free.
        if (facts_number(frames[n], 4) > 0)
            drawn[row] = true;
        if (facts_number(frames[n], 5) == 1) {
            EXPECT_FALSE(drawn[row]) << "a frame of row " << row << " after its first draw";
            free_frames.push_back(static_cast<int32_t>(n));
        }
    }
    // The demo's scenes draw random numbers; none counted would mean its rand() is not the tool's.
    EXPECT_GT(draws, 0);
    ASSERT_FALSE(free_frames.empty());

    // The stretches cover exactly the rand-free frames; the summary counts them.
    std::vector<int32_t> stretched;
    // Fields 1 and 2 are a stretch's first and last frame, both included, and fields 3 and 4 are
    // their times.
    for (const facts_line &s : facts_of_kind(out, "free")) {
        ASSERT_EQ(s.size(), 5u);
        EXPECT_EQ(facts_number(s, 3), facts_number(frames.at(facts_number(s, 1)), 2));
        EXPECT_EQ(facts_number(s, 4), facts_number(frames.at(facts_number(s, 2)), 2));
        for (int32_t n = facts_number(s, 1); n <= facts_number(s, 2); n++)
            stretched.push_back(n);
    }
    // Order and duplicates count here, so overlapping or unsorted stretches fail too.
    EXPECT_EQ(stretched, free_frames);
    const std::vector<facts_line> summary = facts_of_kind(out, "summary");
    ASSERT_EQ(summary.size(), 1u);
    // The sequence count is copied from the line itself, so this pins the labels, the two other
    // counts and the number of fields; the count gets only a lower bound below.
    EXPECT_EQ(summary[0], (facts_line{"summary", "frames", std::to_string(frames.size()), "randomfree",
                                std::to_string(free_frames.size()), "sequences", summary[0].at(6)}));
    EXPECT_GE(facts_number(summary[0], 6), 3);
}

TEST(Facts, RefusesWhatItCannotAnswer)
{
    struct refusal {
        const char *arguments;
        int status;
    };
    // Status 2 goes with a missing, surplus or unknown argument, status 1 with a well-formed
    // request whose data directory does not exist.
    const refusal cases[] = {
        {"", 2},
        {"randomfree", 2},
        {"timeline extra", 2},
        {"sound", 2},
        {"randomfree /nonexistent-vkr-data", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const facts_output out = run_facts(c.arguments);
        EXPECT_EQ(out.status, c.status);
        EXPECT_TRUE(out.lines.empty());
    }
}
