// The platform layer in whichever build this is (reference or Mac OS X): its column of the
// differences, the microsecond time base, the PNG frame writer, the scaled copy cut at an edge,
// the data lookup order and messages, the offline frames against the reference build's, and
// the application shell's Finder start.

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <zlib.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "buffer/buffer.h"
#include "effects/effect.h"
#include "imagefiles.h"
#include "kitfolder.h"
#include "process.h"
#include "production/production.h"
#include "runtime/main.h"
#include "runtime/platform.h"
#include "runtime/timevalue.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> dummy_drivers = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};

bool macosx()
{
    return std::string(platform_name) == "macosx";
}

// One point of the build table: what the reference build and the Mac OS X build expect.
template <typename T> struct column {
    T reference;
    T mac;
    T expected() const { return macosx() ? mac : reference; }
};

// The offline frame file of this build that shows time ms.
std::string frame_name(int32_t ms)
{
    char name[16];
    if (macosx())
        snprintf(name, sizeof name, "%.5d.png", ms / 20 - 1 + 4114);
    else
        snprintf(name, sizeof name, "%.4d.pnm", ms / 40 - 1);
    return name;
}

// The red, green and blue bytes of a frame file, PNM or PNG, row by row.
std::string frame_rgb(const std::string &path)
{
    std::string rgb;
    if (path.size() > 4 && path.substr(path.size() - 4) == ".pnm") {
        const std::string header = "P6\n400 300\n255\n";
        std::string bytes = read_bytes(path);
        EXPECT_EQ(bytes.substr(0, header.size()), header) << path;
        return bytes.substr(header.size());
    }
    buffer *b = buffer_load(path.c_str());
    if (!b) {
        ADD_FAILURE() << "cannot read " << path;
        return rgb;
    }
    for (int32_t i = 0; i < b->width * b->height; i++) {
        rgb += static_cast<char>(b->pixels[i] >> 16);
        rgb += static_cast<char>(b->pixels[i] >> 8);
        rgb += static_cast<char>(b->pixels[i]);
    }
    buffer_free(b);
    return rgb;
}

// Runs an offline program in dir until the file until_file appears in one of the folders
// watch (its predecessors are then complete), then asks it to quit like closing the window.
process_result run_until_frame(const std::string &program, const std::vector<std::string> &args,
                               const std::string &dir, const std::vector<std::string> &watch,
                               const std::string &until_file, const std::vector<std::string> &env)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    background_process p(argv, dir, env);
    for (int i = 0; i < 600 && p.running(); i++) {
        bool seen = false;
        for (const std::string &w : watch)
            seen = seen || fs::exists(w + "/" + until_file);
        if (seen)
            break;
        std::this_thread::sleep_for(50ms);
    }
    if (p.running())
        p.signal(SIGTERM);
    return p.wait(30s);
}

// Runs a program in dir for a while, then asks it to quit like closing the window. A program
// still loading when asked has not yet turned the request into a quit event and is killed by
// it; it is then run again for longer. A program that has ended by itself is not run again.
process_result run_past_startup(const std::string &program, const std::string &dir,
                                const std::vector<std::string> &env)
{
    process_result r{};
    for (std::chrono::milliseconds patience : {2000ms, 5000ms, 12000ms}) {
        background_process p({program}, dir, env);
        std::this_thread::sleep_for(patience);
        const bool ran = p.running();
        if (ran)
            p.signal(SIGTERM);
        r = p.wait(10s);
        if (!ran || r.status != 128 + SIGTERM)
            break;
    }
    return r;
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &start)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, start.size(), start) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

} // namespace

TEST(Platform, BuildFollowsItsColumnOfTheDifferences)
{
    EXPECT_TRUE(macosx() || std::string(platform_name) == "reference") << platform_name;
    struct point {
        const char *name;
        column<uint32_t> expected;
        uint32_t actual;
    };
    const point points[] = {
        {"default video flags", {0x80000000u, 0xC0000000u}, platform_videoflags},
        // Samples in the machine's own order on the Mac; the reference asks for little-endian.
        {"sample format", {AUDIO_S16LSB, AUDIO_S16SYS}, platform_audioformat},
        {"offline step, ms", {40, 20}, static_cast<uint32_t>(platform_offline_step_ms)},
        {"scaled copy keeps the fraction", {0, 1}, copy_keeps_fraction ? 1u : 0u},
    };
    for (const point &p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.actual, p.expected.expected());
    }
}

TEST(Platform, MicrosecondTimeBaseArithmetic)
{
    struct soundcase {
        int32_t len;
        int64_t us;
    };
    for (const soundcase c : {soundcase{16384, 92879}, soundcase{4096, 23219}, soundcase{0, 0}, soundcase{1764, 10000}}) {
        SCOPED_TRACE(c.len);
        EXPECT_EQ(timevalue_sound_us(c.len), c.us);
    }

    struct shiftcase {
        const char *name;
        timevalue now;
        int32_t len;
        timevalue expected;
    };
    const shiftcase shifts[] = {
        {"no carry, just below a second", {100, 907120}, 16384, {100, 999999}},
        {"carry to a whole second", {100, 907121}, 16384, {101, 0}},
        {"carry with a remainder", {100, 950000}, 16384, {101, 42879}},
        // 400000 bytes play for 2267573 us: more than one second to carry.
        {"a buffer longer than a second", {5, 900000}, 400000, {8, 167573}},
    };
    for (const shiftcase &c : shifts) {
        SCOPED_TRACE(c.name);
        timevalue t = timevalue_after_sound(c.now, c.len);
        EXPECT_EQ(t.seconds, c.expected.seconds);
        EXPECT_EQ(t.microseconds, c.expected.microseconds);
    }

    struct sincecase {
        const char *name;
        timevalue base;
        timevalue now;
        int32_t ms;
    };
    const sincecase sinces[] = {
        {"same moment", {10, 500}, {10, 500}, 0},
        {"across a second", {10, 500000}, {11, 0}, 500},
        // The microsecond difference truncates toward zero: -1 us adds nothing to 1000 ms.
        {"negative microseconds truncate toward zero", {10, 1}, {11, 0}, 1000},
        {"less than a millisecond before the base", {10, 999}, {10, 0}, 0},
        {"before the base", {10, 1500}, {10, 0}, -1},
        {"before the base across a second", {11, 0}, {10, 999500}, -1},
        {"first callback's shift", {7, 92879}, {7, 0}, -92},
    };
    for (const sincecase &c : sinces) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timevalue_ms_since(c.base, c.now), c.ms);
    }
}

// The time base as the program uses it: set before audio, moved by the first callback by the
// playing time of one device buffer (92879 us for 16384 bytes).
TEST(Platform, TimeBaseStartsAtZeroAndTheCallbackMovesIt)
{
    constexpr int32_t device_bytes = 16384;
    const int64_t shift_us = timevalue_sound_us(device_bytes);
    // Read right after the shift, the time is minus the shift, as each build's arithmetic rounds
    // it. The millisecond clock moves the base by the shift truncated to whole ms (-92). The
    // seconds-and-microseconds clock truncates the microsecond difference toward zero: when the
    // shifted base carries into the next second, that difference is positive and rounds down,
    // one ms lower (-93).
    const int32_t lowest = static_cast<int32_t>(
        macosx() ? -((shift_us + microseconds_per_ms - 1) / microseconds_per_ms) : -(shift_us / microseconds_per_ms));
    unsigned seed = platform_timebase_start();
    int32_t t0 = platform_curtime();
    EXPECT_GE(t0, 0);
    EXPECT_LT(t0, 100);
    if (macosx()) {
        EXPECT_LT(seed, 1000000u); // the microseconds part of the time base
    }
    platform_timebase_audio(device_bytes);
    int32_t t1 = platform_curtime();
    EXPECT_GE(t1, lowest);
    EXPECT_LT(t1, lowest + 100);
    std::this_thread::sleep_for(200ms);
    int32_t t2 = platform_curtime();
    EXPECT_GE(t2 - t1, 190);
    EXPECT_LT(t2 - t1, 1000);
}

// The real-time program wires the audio's first call to the time base: once the device plays,
// picture time runs a device buffer (about 92 ms) behind the time since the loop was set up.
// Without that move it would run level with it.
TEST(Platform, ProgramsFirstAudioCallMovesItsTimeBase)
{
    temp_dir dir;
    copy_kit(dir.path, true);
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    savetodisk = 0;
    char program[] = "VKr-ostrel";
    char *argv[] = {program, nullptr};
    ASSERT_FALSE(program_open(1, argv));
    const auto before = std::chrono::steady_clock::now();
    frameplayer player;
    program_play(&player);
    std::this_thread::sleep_for(300ms);
    const int32_t picture_ms = platform_curtime();
    const auto since_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    program_close();
    fs::current_path(previous);
    EXPECT_LE(picture_ms, since_ms - 90);
}

// Every frame byte, as stored: 8-bit RGBA, no interlace, rows unfiltered, deflate at level 9
// with a 32 KiB window; each pixel red, green, blue, then its alpha byte.
TEST(Platform, PngFrameStoresEveryPixelByteUnfiltered)
{
    temp_dir dir;
    // Large enough that libpng keeps the full window (it narrows it for small images).
    const int32_t w = 64, h = 64;
    buffer *b = buffer_new(w, h);
    std::vector<uint32_t> words(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < words.size(); i++)
        words[i] = static_cast<uint32_t>(i) * 0x9E3779B1u;
    const uint32_t chosen[] = {0x12345678u, 0xFF000000u, 0x00FFFFFFu, 0x80FF0A0Du, 0xFFFFFFFFu, 0x01020304u};
    std::copy(std::begin(chosen), std::end(chosen), words.begin());
    std::copy(words.begin(), words.end(), b->pixels);
    const std::string path = dir.path + "/frame.png";
    buffer_save_png(b, path.c_str());

    std::string bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 33u);
    // IHDR: width, height, depth, colour type, compression, filter, interlace.
    const std::string ihdr = bytes.substr(16, 13);
    EXPECT_EQ(ihdr, std::string("\0\0\0\x40\0\0\0\x40\x08\x06\0\0\0", 13));
    // The image data, all IDAT chunks joined, inflated.
    std::string zdata;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        uint32_t length = (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
                          (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
        if (bytes.compare(at + 4, 4, "IDAT") == 0)
            zdata += bytes.substr(at + 8, length);
        at += 12 + length;
    }
    ASSERT_GE(zdata.size(), 2u);
    // zlib header: deflate with a 2^15 window (0x78), and the level class of level 9 (3).
    EXPECT_EQ(static_cast<uint8_t>(zdata[0]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(zdata[1]) >> 6, 3);
    std::string raw(static_cast<size_t>(h) * (1 + 4 * w), '\0');
    uLongf rawsize = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(raw.data()), &rawsize,
                         reinterpret_cast<const Bytef *>(zdata.data()), zdata.size()),
              Z_OK);
    ASSERT_EQ(rawsize, raw.size());
    std::string expected;
    for (int32_t y = 0; y < h; y++) {
        expected += '\0'; // filter type None
        for (int32_t x = 0; x < w; x++) {
            const uint32_t p = words[y * w + x];
            expected += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p),
                         static_cast<char>(p >> 24)};
        }
    }
    EXPECT_TRUE(raw == expected);
    // 0x12345678 is stored 0x34, 0x56, 0x78, 0x12.
    EXPECT_EQ(raw.substr(1, 4), "\x34\x56\x78\x12");
    // Read back, the frame is the same words.
    buffer *back = buffer_load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(std::vector<uint32_t>(back->pixels, back->pixels + w * h) == words);
    buffer_free(back);
    // Nothing to write, or nowhere to write it: no file, no complaint.
    buffer_save_png(nullptr, (dir.path + "/null.png").c_str());
    EXPECT_FALSE(fs::exists(dir.path + "/null.png"));
    buffer_save_png(b, (dir.path + "/no/such/folder.png").c_str());
    EXPECT_FALSE(fs::exists(dir.path + "/no/such/folder.png"));
    buffer_free(b);
}

// A scaled copy of 10 source pixels onto 4 destination pixels, cut to 3 at the edge: the
// source size left is 7.5, truncated to 7 by the reference (steps of 7/3: columns 0, 2, 4) and
// kept by the Mac (steps of 2.5: columns 0, 2, 5). Likewise downwards.
TEST(Platform, ScaledCopyCutAtTheEdgeKeepsOrDropsTheFraction)
{
    struct cutcase {
        const char *name;
        bool vertical;
        column<std::vector<uint32_t>> sampled; // source index at each drawn destination pixel
    };
    const cutcase cases[] = {
        {"right edge", false, {{0, 2, 4}, {0, 2, 5}}},
        {"bottom edge", true, {{0, 2, 4}, {0, 2, 5}}},
    };
    for (const cutcase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = 10;
        buffer *src = c.vertical ? buffer_new(1, n) : buffer_new(n, 1);
        for (int32_t i = 0; i < n; i++)
            src->pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
        buffer *dst = c.vertical ? buffer_new(1, 6) : buffer_new(6, 1);
        copy_data d = {};
        d.src = src;
        d.dst = dst;
        d.srcwidth = c.vertical ? 1 : n;
        d.srcheight = c.vertical ? n : 1;
        d.dstx = c.vertical ? 0 : 3;
        d.dsty = c.vertical ? 3 : 0;
        d.dstwidth = c.vertical ? 1 : 4;
        d.dstheight = c.vertical ? 4 : 1;
        d.alpha = 255;
        d.mode = copy_mode_replace;
        copy_run(&d, 0);
        std::vector<uint32_t> sampled;
        for (int32_t i = 3; i < 6; i++)
            sampled.push_back(dst->pixels[i] & 0xFFu);
        EXPECT_EQ(sampled, c.sampled.expected());
        EXPECT_EQ(dst->pixels[0], 0u); // left of the copy: untouched
        buffer_free(src);
        buffer_free(dst);
    }
}

// Where pictures and the soundtrack are looked for, and what a failure says.
TEST(Platform, DataLookupOrderAndMessages)
{
    struct lookupcase {
        const char *name;
        bool realtime;       // the real-time program (reads the soundtrack)
        bool data_kit;       // data/ holds the kit (with the soundtrack for the real-time program)
        bool shared_kit;     // the shared folder holds the kit
        const char *missing; // a file removed from data/
        column<std::string> message; // "" when the program starts; "%s" stands for the shared folder
    };
    const lookupcase cases[] = {
        {"picture in neither place", false, true, false, "assembly.png",
         {"Couldn't load data/assembly.png\n", "Couldn't load %s/VKr-ostrel/assembly.png or data/assembly.png\n"}},
        {"soundtrack in neither place", true, true, false, "morvane.mp3",
         {"Couldn't open MP3 file data/morvane.mp3\n",
          "Couldn't open MP3 file %s/VKr-ostrel/morvane.mp3 or data/morvane.mp3\n"}},
        {"everything only in the shared folder", true, false, true, nullptr,
         {"Couldn't load data/assembly.png\n", ""}},
        {"a picture only in the shared folder", false, true, true, "zu.png", {"Couldn't load data/zu.png\n", ""}},
        {"the soundtrack only in the shared folder", true, true, true, "morvane.mp3",
         {"Couldn't open MP3 file data/morvane.mp3\n", ""}},
    };
    for (const lookupcase &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string shared = dir.path + "/shared";
        if (c.data_kit)
            copy_kit(dir.path, c.realtime);
        else
            fs::create_directory(dir.path + "/data");
        if (c.missing)
            fs::remove(dir.path + "/data/" + c.missing);
        if (c.shared_kit) {
            fs::create_directory(dir.path + "/kit");
            copy_kit(dir.path + "/kit", true);
            fs::create_directories(shared);
            fs::rename(dir.path + "/kit/data", shared + "/VKr-ostrel");
        }
        std::vector<std::string> env = dummy_drivers;
        env.push_back("VKR_SHARED_FOLDER=" + shared);
        std::string expected = c.message.expected();
        if (size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, shared);
        if (expected.empty()) {
            process_result r = run_past_startup(c.realtime ? VKR_DEMO : VKR_OFFLINE, dir.path, env);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err.find("Couldn't"), std::string::npos) << r.err;
        } else {
            process_result r = run_process({c.realtime ? VKR_DEMO : VKR_OFFLINE}, dir.path, env, 10s);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, expected);
        }
    }
}

// A picture present in both places is taken from the shared folder (Mac), from data/ (reference).
TEST(Platform, FileInBothPlacesComesFromItsFirstPlace)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    const std::string shared = dir.path + "/shared";
    fs::create_directories(shared + "/VKr-ostrel");
    buffer *kitpicture = buffer_load((dir.path + "/data/assembly.png").c_str());
    ASSERT_NE(kitpicture, nullptr);
    const int32_t w = kitpicture->width, h = kitpicture->height;
    const uint32_t shared_word = 0xFF123456u;
    std::vector<uint16_t> samples;
    for (int32_t i = 0; i < w * h; i++)
        samples.insert(samples.end(), {0x12, 0x34, 0x56});
    write_png(shared + "/VKr-ostrel/assembly.png", w, h, PNG_COLOR_TYPE_RGB, 8, samples);

    const std::string cwd = fs::current_path();
    setenv("VKR_SHARED_FOLDER", shared.c_str(), 1);
    fs::current_path(dir.path);
    program_startup();
    fs::current_path(cwd);
    unsetenv("VKR_SHARED_FOLDER");
    ASSERT_EQ(pictures[0]->width, w);
    ASSERT_EQ(pictures[0]->height, h);
    const column<std::vector<uint32_t>> expected = {
        std::vector<uint32_t>(kitpicture->pixels, kitpicture->pixels + w * h),
        std::vector<uint32_t>(static_cast<size_t>(w) * h, shared_word)};
    EXPECT_TRUE(std::vector<uint32_t>(pictures[0]->pixels, pictures[0]->pixels + w * h) == expected.expected());
    production_shutdown();
    buffer_free(kitpicture);
}

// The offline frames: this build's names, messages and time step, and the same picture as the
// reference build's frame of the same time (PNM keeps red, green and blue only).
TEST(Platform, OfflineFramesMatchTheReferenceBuildAtTheSameTime)
{
    temp_dir mine;
    temp_dir reference;
    copy_kit(mine.path, false);
    copy_kit(reference.path, false);
    // Frames up to 80 ms are complete once the next one is being written.
    process_result r = run_until_frame(VKR_OFFLINE, {}, mine.path, {mine.path}, frame_name(80 + platform_offline_step_ms),
                                       dummy_drivers);
    EXPECT_EQ(r.status, 0) << r.err;
    process_result ref = run_until_frame(VKR_REFERENCE_OFFLINE, {}, reference.path, {reference.path}, "0002.pnm",
                                         dummy_drivers);
    EXPECT_EQ(ref.status, 0) << ref.err;

    // Every frame file written is announced before it is written (Mac), or nothing is said.
    std::vector<std::string> frames;
    for (int32_t ms = platform_offline_step_ms; fs::exists(mine.path + "/" + frame_name(ms)); ms += platform_offline_step_ms)
        frames.push_back(frame_name(ms));
    ASSERT_GE(frames.size(), static_cast<size_t>(80 / platform_offline_step_ms));
    EXPECT_EQ(frames[0], (column<std::string>{"0000.pnm", "04114.png"}.expected()));
    std::string announced;
    for (const std::string &f : frames)
        announced += "Saving " + f + "\n";
    EXPECT_EQ(r.err, macosx() ? announced : "");
    size_t files = 0;
    for (const auto &entry : fs::directory_iterator(mine.path))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, frames.size());

    for (int32_t ms : {40, 80}) {
        SCOPED_TRACE(ms);
        const std::string refname = ms == 40 ? "0000.pnm" : "0001.pnm";
        std::string a = frame_rgb(mine.path + "/" + frame_name(ms));
        std::string b = frame_rgb(reference.path + "/" + refname);
        EXPECT_EQ(a.size(), static_cast<size_t>(400 * 300 * 3));
        EXPECT_TRUE(a == b);
    }
}

// The application shell: a Finder start ("-psn…" first) drops the arguments and, for a program
// inside "<name>.app/Contents/MacOS/", works in the folder that holds the bundle (Mac); the
// reference passes everything through and stays where it was started.
TEST(Platform, FinderStartDropsArgumentsAndWorksBesideTheBundle)
{
    struct shellcase {
        const char *name;
        bool in_bundle;
        std::vector<std::string> args;
        column<bool> dropped;       // no argument reached the program
        column<bool> beside_bundle; // the frames went beside the bundle
    };
    const shellcase cases[] = {
        {"Finder start of a bundle", true, {"-psn_0_4711", "--bogus"}, {false, true}, {false, true}},
        {"shell start of a bundle", true, {"--bogus", "-psn_0_4711"}, {false, false}, {false, false}},
        {"Finder start outside a bundle", false, {"-psn_0_4711", "--bogus"}, {false, true}, {false, false}},
    };
    for (const shellcase &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string start = dir.path + "/start";
        const std::string beside = dir.path + "/apps";
        const std::string folder = c.in_bundle ? beside + "/VKr-ostrel.app/Contents/MacOS" : beside + "/bin";
        fs::create_directories(folder);
        fs::create_directory(start);
        fs::copy_file(VKR_OFFLINE, folder + "/VKr-ostrel");
        fs::permissions(folder + "/VKr-ostrel", fs::perms::owner_all);
        copy_kit(start, false);
        copy_kit(beside, false);
        const std::string first = frame_name(platform_offline_step_ms);
        process_result r = run_until_frame(folder + "/VKr-ostrel", c.args, start, {start, beside}, first, dummy_drivers);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> reported = lines_starting(r.err, "Unsupported command line argument ");
        std::vector<std::string> expected;
        if (!c.dropped.expected()) {
            for (const std::string &a : c.args)
                expected.push_back("Unsupported command line argument " + a);
        }
        EXPECT_EQ(reported, expected);
        EXPECT_EQ(fs::exists(beside + "/" + first), c.beside_bundle.expected());
        EXPECT_EQ(fs::exists(start + "/" + first), !c.beside_bundle.expected());
    }
}
