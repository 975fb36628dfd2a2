// The programs as a user runs them: start-up failures and their messages, options, the offline
// frames, and a real window under Xvfb ended with Escape.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/effect.h"
#include "factsrun.h"
#include "imagefiles.h"
#include "kitfolder.h"
#include "mp3fixture.h"
#include "process.h"
#include "production/production.h"
#include "runtime/main.h"
#include "scenes/parts.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> dummy_drivers = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

constexpr int32_t offline_frames = 4610; // 40 ms each until 184375 ms

} // namespace

TEST(Program, StartupFailuresPrintOneLineAndExitOne)
{
    struct failcase {
        const char *name;
        bool realtime;          // the real-time program (opens audio); else the offline one
        bool kit;               // start from the whole kit
        bool sound;             // the kit's soundtrack too
        const char *file;       // a kit file to replace
        std::string bytes;      // its new content
        bool remove;            // remove that file instead
        std::vector<std::string> env;
        const char *message;    // the expected last line, or its start when it ends in ": "
    };
    std::string png_sig("\x89PNG\r\n\x1a\n", 8);
    const failcase cases[] = {
        {"empty data folder", false, false, false, nullptr, "", false, dummy_drivers, "Couldn't load data/assembly.png\n"},
        {"first picture is text", false, true, false, "assembly.png", "not a picture", false, dummy_drivers,
         "Couldn't load data/assembly.png\n"},
        {"broken png", false, true, false, "zu.png", png_sig + "broken", false, dummy_drivers, "Couldn't load data/zu.png\n"},
        {"broken jpeg", false, true, false, "shipyard1.jpg", std::string("\xff\xd8\xff\xdb", 4) + std::string(64, 'x'),
         false, dummy_drivers, "Couldn't load data/shipyard1.jpg\n"},
        {"last picture missing", false, true, false, "endscreen.png", "", true, dummy_drivers,
         "Couldn't load data/endscreen.png\n"},
        {"soundtrack missing", true, true, false, nullptr, "", false, dummy_drivers,
         "Couldn't open MP3 file data/morvane.mp3\n"},
        {"soundtrack is text", true, true, true, "morvane.mp3", "no music here\n", false, dummy_drivers,
         "Couldn't open MP3 file data/morvane.mp3\n"},
        {"no video driver", false, true, false, nullptr, "", false, {"SDL_VIDEODRIVER=no-such-driver"},
         "Couldn't initialize SDL: "},
        {"video mode refused", false, true, false, nullptr, "", false,
         {"SDL_VIDEODRIVER=dummy", "LD_PRELOAD=" VKR_FAILVIDEO, "ASAN_OPTIONS=verify_asan_link_order=0"},
         "Couldn't set 400x300x32 video mode: no video mode for this test\n"},
        {"video mode refused with audio open", true, true, true, nullptr, "", false,
         {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "LD_PRELOAD=" VKR_FAILVIDEO,
          "ASAN_OPTIONS=verify_asan_link_order=0"},
         "Couldn't set 400x300x32 video mode: no video mode for this test\n"},
        {"no audio driver", true, true, true, nullptr, "", false,
         {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=no-such-driver"}, "Couldn't open audio: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        if (c.kit)
            copy_kit(dir.path, c.sound);
        else
            fs::create_directory(dir.path + "/data");
        if (c.file) {
            fs::remove(dir.path + "/data/" + c.file);
            if (!c.remove)
                write_bytes(dir.path + "/data/" + c.file, c.bytes);
        }
        process_result r = run_process({c.realtime ? VKR_DEMO : VKR_OFFLINE}, dir.path, c.env, 10s);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        // Exactly one "Couldn't" line, the last one (a decoder may explain itself before it).
        size_t at = r.err.rfind("Couldn't");
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Couldn't"), at) << r.err;
        std::string line = r.err.substr(at);
        std::string expected = c.message;
        if (expected.size() >= 2 && expected.compare(expected.size() - 2, 2, ": ") == 0)
            EXPECT_EQ(line.substr(0, expected.size()), expected) << r.err;
        else
            EXPECT_EQ(line, expected);
        // Nothing is drawn before the failure, so no frame file is left behind.
        EXPECT_FALSE(fs::exists(dir.path + "/0000.pnm"));
    }
}

TEST(Program, UnsupportedArgumentsAreReportedAndIgnored)
{
    temp_dir dir;
    copy_kit(dir.path, true);
    std::string played = dir.path + "/played.raw";
    background_process demo({VKR_DEMO, "--Windowed", "--windowed2", "--waitformouse="}, dir.path,
                            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played});
    // Sound reaching the device means start-up is over and the frame loop runs.
    for (int i = 0; i < 600 && !(fs::exists(played) && fs::file_size(played) > 0); i++)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(demo.running());
    ASSERT_GT(fs::file_size(played), 0u);
    // SDL turns a termination request into a quit event, which ends the demo normally.
    demo.signal(SIGTERM);
    process_result r = demo.wait(10s);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    // SDL's disk audio driver announces itself on stderr with its log prefix; the program's own
    // lines are these.
    std::string ours;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("CRITICAL:", 0) != 0)
            ours += line + "\n";
    EXPECT_EQ(ours, "Unsupported command line argument --Windowed\n"
                    "Unsupported command line argument --windowed2\n"
                    "Unsupported command line argument --waitformouse=\n");
}

// The offline program writes one PNM per 40 ms until the timeline's end; its first frames equal
// the opening scene drawn here at 40 and 80 ms from the same pictures.
TEST(Program, OfflineFramesCoverTheWholeDemo)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    process_result r = run_process({VKR_OFFLINE}, dir.path, dummy_drivers, 1200s);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const std::string header = "P6\n400 300\n255\n";
    const size_t frame_bytes = header.size() + 400 * 300 * 3;
    for (int32_t n = 0; n < offline_frames; n++) {
        char name[16];
        snprintf(name, sizeof name, "/%.4d.pnm", n);
        ASSERT_TRUE(fs::exists(dir.path + name)) << name;
        ASSERT_EQ(fs::file_size(dir.path + name), frame_bytes) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path + "/4610.pnm"));
    std::string first = read_bytes(dir.path + "/0000.pnm");
    std::string second = read_bytes(dir.path + "/0001.pnm");
    EXPECT_EQ(first.substr(0, header.size()), header);

    // Draw the same frames in this process.
    std::string cwd = fs::current_path();
    fs::current_path(dir.path);
    program_startup();
    fs::current_path(cwd);
    std::vector<uint32_t> screen(400 * 300, 0);
    screenbuffer = {screen.data(), screenwidth, screenheight};
    effectlist = nullptr;
    part_01();
    for (int32_t n = 0; n < 2; n++) {
        SCOPED_TRACE(n);
        effectlist_run(effectlist, 40 * (n + 1));
        std::string raster;
        for (uint32_t p : screen) {
            raster += static_cast<char>(p >> 16);
            raster += static_cast<char>(p >> 8);
            raster += static_cast<char>(p);
        }
        EXPECT_TRUE((n == 0 ? first : second).substr(header.size()) == raster);
    }
    production_shutdown();
    screenbuffer = buffer{};
}

// --start and --end take a whole number of milliseconds from 0 to the demo's end; anything else
// ends either program with one line naming the option, before anything is drawn or played.
TEST(Program, StartAndEndRefuseWhatIsNotATimeOfTheDemo)
{
    const std::string range = "from 0 to " + std::to_string(timeline_end());
    struct badcase {
        std::vector<std::string> args;
        std::string message;
    };
    const badcase cases[] = {
        {{"--start", "abc"}, "--start wants a whole number of milliseconds " + range + ", not \"abc\"\n"},
        {{"--start", "-40"}, "--start wants a whole number of milliseconds " + range + ", not \"-40\"\n"},
        {{"--start", "1.5"}, "--start wants a whole number of milliseconds " + range + ", not \"1.5\"\n"},
        {{"--start", "+40"}, "--start wants a whole number of milliseconds " + range + ", not \"+40\"\n"},
        {{"--start"}, "--start wants a whole number of milliseconds " + range + ", not \"\"\n"},
        {{"--end", std::to_string(timeline_end() + 1)},
         "--end wants a whole number of milliseconds " + range + ", not \"" + std::to_string(timeline_end() + 1) + "\"\n"},
        {{"--end", "99999999999999999999"},
         "--end wants a whole number of milliseconds " + range + ", not \"99999999999999999999\"\n"},
        {{"--start", "2000", "--end", "1960"}, "--end 1960 comes before --start 2000\n"},
    };
    temp_dir dir;
    copy_kit(dir.path, true);
    for (const char *program : {VKR_OFFLINE, VKR_DEMO}) {
        for (const auto &c : cases) {
            std::vector<std::string> argv = {program, "--windowed"};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            SCOPED_TRACE(std::string(program) + " " + c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
            process_result r = run_process(argv, dir.path, dummy_drivers, 30s);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.message);
            EXPECT_FALSE(fs::exists(dir.path + "/0000.pnm"));
        }
    }
}

// The offline program's --start and --end write just the frames of that stretch, under the
// numbers a whole run gives them (frame n shows 40 (n + 1) ms), and each rand-free one is the
// whole run's frame (the stretch begins mid-scene, so its scene is rebuilt by a seek).
TEST(Program, OfflineStretchWritesTheWholeRunsFrames)
{
    // Mid-way through the timeline's third row into the fifth: several scene changes.
    const int32_t start = (timeline[2].time + timeline[3].time) / 2 + 7; // not on a frame time
    const int32_t end = timeline[4].time + 1000;
    const facts_output facts = run_facts(std::string("randomfree '") + VKR_TEST_KIT + "'");
    ASSERT_EQ(facts.status, 0);

    temp_dir whole, stretch;
    copy_kit(whole.path, false);
    copy_kit(stretch.path, false);
    const std::string end_arg = std::to_string(end);
    process_result r = run_process({VKR_OFFLINE, "--end", end_arg}, whole.path, dummy_drivers, 600s);
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_process({VKR_OFFLINE, "--start", std::to_string(start), "--end", end_arg}, stretch.path, dummy_drivers, 600s);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    auto frame_path = [](const std::string &folder, int32_t n) {
        char name[16];
        snprintf(name, sizeof name, "/%.4d.pnm", n);
        return folder + name;
    };
    const int32_t first = (start + 39) / 40 - 1, last = end / 40 - 1;
    EXPECT_FALSE(fs::exists(frame_path(stretch.path, first - 1)));
    EXPECT_FALSE(fs::exists(frame_path(stretch.path, last + 1)));
    EXPECT_FALSE(fs::exists(frame_path(whole.path, last + 1)));
    size_t compared = 0, written = 0;
    for (const facts_line &l : facts_of_kind(facts, "frame")) {
        const int32_t n = facts_number(l, 1);
        if (n < first || n > last)
            continue;
        SCOPED_TRACE(n);
        ASSERT_TRUE(fs::exists(frame_path(stretch.path, n)));
        written++;
        if (facts_number(l, 5) != 1)
            continue;
        EXPECT_TRUE(read_bytes(frame_path(stretch.path, n)) == read_bytes(frame_path(whole.path, n)));
        compared++;
    }
    EXPECT_EQ(written, static_cast<size_t>(last - first + 1));
    EXPECT_GT(compared, written / 2);
    std::printf("frames %d to %d: %zu written, %zu rand-free compared with the whole run\n", first, last, written,
                compared);
}

namespace {

// The GL driver SDL loads for an X11 window leaks a little and is unloaded before the leak
// check runs, so its leaks cannot be told apart or suppressed: window runs skip the leak check
// (the dummy-driver runs above keep it for the project's own code).
const char *const no_leak_check = "ASAN_OPTIONS=detect_leaks=0";

// The demo's window on the test's X server, or "" after the time limit.
std::string find_window(const std::string &display)
{
    for (int i = 0; i < 100; i++) {
        std::string id = shell_output("DISPLAY=" + display +
                                      " xdotool search --name '^zU VeLKoR: Ostrel$' 2>/dev/null | head -n 1");
        while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
            id.pop_back();
        if (!id.empty())
            return id;
        std::this_thread::sleep_for(100ms);
    }
    return "";
}

std::string xdo(const std::string &display, const std::string &args)
{
    return shell_output("DISPLAY=" + display + " xdotool " + args + " 2>&1");
}

} // namespace

TEST(Window, OpensTitledAndEndsWhenEscapeIsReleased)
{
    xvfb_server x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    temp_dir dir;
    copy_kit(dir.path, true);
    background_process demo({VKR_DEMO, "--windowed"}, dir.path,
                            {"DISPLAY=" + x.display, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11", no_leak_check});
    std::string window = find_window(x.display);
    ASSERT_FALSE(window.empty()) << demo.wait(1s).err;
    EXPECT_NE(xdo(x.display, "getwindowgeometry " + window).find("Geometry: 400x300"), std::string::npos);

    // Pressing Escape alone does not end the demo; releasing it does.
    xdo(x.display, "windowfocus --sync " + window);
    xdo(x.display, "keydown --window " + window + " Escape");
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(demo.running());
    xdo(x.display, "keyup --window " + window + " Escape");
    process_result r = demo.wait(10s);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Waiting for the mouse ends when waiting fails, instead of spinning on the failing call: the
// offline program starts drawing and saving frames.
TEST(Program, FailingEventWaitEndsTheWaitForTheMouse)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    background_process demo({VKR_OFFLINE, "--waitformouse", "--windowed"}, dir.path,
                            {"SDL_VIDEODRIVER=dummy", "LD_PRELOAD=" VKR_FAILWAIT, "ASAN_OPTIONS=verify_asan_link_order=0"});
    for (int i = 0; i < 200 && demo.running() && !fs::exists(dir.path + "/0001.pnm"); i++)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(dir.path + "/0001.pnm"));
    demo.signal(SIGKILL);
}

TEST(Window, WaitsForAMouseClickBeforeStarting)
{
    xvfb_server x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    temp_dir dir;
    copy_kit(dir.path, false);
    background_process demo({VKR_OFFLINE, "--waitformouse", "--windowed"}, dir.path,
                            {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", no_leak_check});
    std::string window = find_window(x.display);
    ASSERT_FALSE(window.empty()) << demo.wait(1s).err;

    // Keys and waiting do not start it; nothing is drawn or saved before the click.
    xdo(x.display, "windowfocus --sync " + window);
    xdo(x.display, "key --window " + window + " Escape");
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(demo.running());
    EXPECT_FALSE(fs::exists(dir.path + "/0000.pnm"));

    xdo(x.display, "mousemove --window " + window + " 20 20 click 1");
    for (int i = 0; i < 100 && !fs::exists(dir.path + "/0000.pnm"); i++)
        std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(dir.path + "/0000.pnm"));
    xdo(x.display, "key --window " + window + " Escape");
    process_result r = demo.wait(20s);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
}

// The whole real-time demo with its soundtrack, in a window, to the timeline's end (about three
// minutes). The optimised build runs it; the sanitizer build leaves it to the offline run.
TEST(Window, PlaysWithItsSoundtrackToItsOwnEnd)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs in the optimised build";
#endif
    xvfb_server x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    temp_dir dir;
    copy_kit(dir.path, true);
    std::string played = dir.path + "/played.raw";
    background_process demo({VKR_DEMO, "--windowed"}, dir.path,
                            {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                             "SDL_DISKAUDIOFILE=" + played, no_leak_check});
    process_result r = demo.wait(300s);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(r.seconds, 184.375);
    // The disk driver paces itself a little slower than the clock, so somewhat less than the
    // demo's length reaches the file; the music still plays to the end of what was written.
    constexpr uintmax_t bytes_per_second = 176400;
    ASSERT_GE(fs::file_size(played), 180 * bytes_per_second);
    std::string sound = read_bytes(played);
    std::string late = sound.substr(175 * bytes_per_second, 5 * bytes_per_second);
    EXPECT_NE(late.find_first_not_of('\0'), std::string::npos) << "silence at 175-180 s";
}

namespace {

// A stretch of what the device received: silence, or the soundtrack from sample from on.
struct sound_segment {
    size_t at;     // first sample (16-bit, interleaved) in what was played
    size_t length; // samples
    bool silent;
    size_t from;   // sample of the soundtrack it starts with (not silent)
};

// Splits played into stretches of silence and of the soundtrack played on sample for sample; a
// stretch that is neither (window samples found nowhere in the soundtrack) ends the split.
std::vector<sound_segment> split_sound(const std::vector<int16_t> &played, const std::vector<int16_t> &track)
{
    constexpr size_t window = 512; // samples that place a stretch in the soundtrack
    std::vector<sound_segment> segments;
    size_t i = 0;
    while (i + window <= played.size()) {
        if (!segments.empty() && !segments.back().silent) {
            sound_segment &s = segments.back();
            if (s.from + s.length < track.size() && played[i] == track[s.from + s.length]) {
                s.length++;
                i++;
                continue;
            }
        }
        if (played[i] == 0 && played[i + 1] == 0 && (segments.empty() || !segments.back().silent)) {
            size_t end = i;
            while (end < played.size() && played[end] == 0)
                end++;
            // Zeros inside the soundtrack's own quiet passages are not a pause.
            if (end - i >= window || end == played.size()) {
                segments.push_back({i, end - i, true, 0});
                i = end;
                continue;
            }
        }
        i -= i % 2; // a stretch starts on a stereo frame
        size_t from = 0;
        for (; from + window <= track.size(); from += 2)
            if (std::equal(played.begin() + static_cast<std::ptrdiff_t>(i),
                           played.begin() + static_cast<std::ptrdiff_t>(i + window), track.begin() + static_cast<std::ptrdiff_t>(from)))
                break;
        if (from + window > track.size())
            break;
        segments.push_back({i, 0, false, from});
    }
    return segments;
}

} // namespace

// The keys while playing, heard at the sound device: Right goes 5 s forward, Page Down to the
// next scene's start, Space pauses (silence) and resumes where the picture stood, Left goes 5 s
// back, Home to the beginning; each stretch is the soundtrack played on sample for sample.
TEST(Window, KeysSeekAndPauseSoundAndPicture)
{
    xvfb_server x;
    ASSERT_TRUE(x.ok) << "Xvfb did not start";
    temp_dir dir;
    copy_kit(dir.path, true);
    const std::string played_path = dir.path + "/played.raw";
    background_process demo({VKR_DEMO, "--windowed"}, dir.path,
                            {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=disk",
                             "SDL_DISKAUDIOFILE=" + played_path, no_leak_check});
    const std::string window = find_window(x.display);
    ASSERT_FALSE(window.empty()) << demo.wait(1s).err;
    xdo(x.display, "windowfocus --sync " + window);
    // Each key after a wait; Page Down comes about 7 s into the demo, well inside the scene
    // that ends at 8 s.
    const std::pair<std::chrono::milliseconds, const char *> keys[] = {
        {1500ms, "Right"}, {500ms, "Next"}, {1500ms, "space"}, {1500ms, "space"}, {1500ms, "Left"}, {1500ms, "Home"},
    };
    for (const auto &[wait, key] : keys) {
        std::this_thread::sleep_for(wait);
        xdo(x.display, std::string("key --window ") + window + " " + key);
    }
    std::this_thread::sleep_for(1500ms);
    xdo(x.display, "key --window " + window + " Escape");
    process_result r = demo.wait(60s); // from the program's start
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string bytes = read_bytes(played_path);
    std::vector<int16_t> played(bytes.size() / 2);
    std::copy_n(bytes.data(), played.size() * 2, reinterpret_cast<char *>(played.data()));
    const std::vector<int16_t> track = mp3fixture_decode(dir.path + "/data/morvane.mp3");
    const std::vector<sound_segment> all = split_sound(played, track);
    std::vector<sound_segment> sound;
    size_t pause = 0;
    for (const sound_segment &s : all) {
        if (s.silent && !sound.empty())
            pause = std::max(pause, s.length);
        else if (!s.silent)
            sound.push_back(s);
    }
    size_t covered = 0;
    for (const sound_segment &s : all)
        covered += s.length;
    EXPECT_GE(covered + 1024, played.size()) << "a stretch of the sound is not the soundtrack";
    ASSERT_EQ(sound.size(), 6u) << "expected the start and one stretch after each key but the second Space";

    constexpr int64_t per_ms = 2 * 44100 / 1000; // samples (both channels) per ms
    constexpr int64_t latency_ms = 400;          // sound written ahead of what is heard, at most
    auto ms_of = [&](size_t sample) { return static_cast<int64_t>(sample) / per_ms; };
    auto end_ms = [&](const sound_segment &s) { return ms_of(s.from + s.length); };
    // The soundtrack opens with silence, so where a stretch that starts in it begins is known
    // only that far: somewhere in the silence.
    const size_t first_sound = static_cast<size_t>(
        std::find_if(track.begin(), track.end(), [](int16_t v) { return v != 0; }) - track.begin());
    EXPECT_LE(sound[0].from, first_sound);
    // Right: 5 s ahead of the picture, which is behind the sound written by the device's latency.
    EXPECT_NEAR(ms_of(sound[1].from) - end_ms(sound[0]), 5000 - latency_ms / 2, latency_ms / 2);
    // Page Down: exactly at the start of the scene after the picture's time, which lies within
    // the latency before the end of what was played; no scene may start in that window, or the
    // test cannot tell which start is right.
    int32_t row = 0;
    while (timeline[row].time <= end_ms(sound[1]) - latency_ms)
        row++;
    ASSERT_GT(timeline[row].time, end_ms(sound[1])) << "Page Down came too close to a scene's start";
    EXPECT_EQ(sound[2].from, static_cast<size_t>(timeline[row].time * mp3fixture_rate / 1000 * 2));
    // Space, Space: a pause of about the wait, then on from where the picture stood.
    EXPECT_GE(pause, static_cast<size_t>(1000 * per_ms));
    EXPECT_NEAR(ms_of(sound[3].from), end_ms(sound[2]) - latency_ms / 2, latency_ms / 2);
    // Left: 5 s back.
    EXPECT_NEAR(end_ms(sound[3]) - ms_of(sound[4].from), 5000 + latency_ms / 2, latency_ms / 2);
    // Home: the beginning, played on past the first sound.
    EXPECT_LE(sound[5].from, first_sound);
    EXPECT_GT(sound[5].from + sound[5].length, first_sound + static_cast<size_t>(500 * per_ms));
}
