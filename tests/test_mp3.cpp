// Tests of the music module: pre-roll, mixing, start times, stream end, time-base hook and the
// files it refuses. Fixture soundtracks are encoded here; the reference of what the device
// must receive is an independent decode of the same file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefiles.h"
#include "mp3fixture.h"
#include "music/mp3.h"

namespace {

constexpr int32_t bufsize = 16384;     // the runtime's device buffer: 4096 stereo frames, bytes
constexpr int32_t frame_bytes = 4608;  // decoded bytes of one Layer III frame, gapless off
constexpr int32_t full = 256;          // volume that leaves the level unchanged
constexpr int32_t max_streams = 4;

int16_t clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

std::string as_string(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A call of the time-base hook: the buffer size it was given and the bytes played at that moment.
struct hookcall {
    int32_t len;
    int32_t played;
    bool operator==(const hookcall &) const = default;
};
std::vector<hookcall> hookcalls;

void record_hook(int32_t len)
{
    hookcalls.push_back({len, played});
}

// Samples [from, from + count) of v, as a vector (zero-padded past the end).
std::vector<int16_t> slice(const std::vector<int16_t> &v, size_t from, size_t count)
{
    std::vector<int16_t> s(count, 0);
    for (size_t i = 0; i < count && from + i < v.size(); i++)
        s[i] = v[from + i];
    return s;
}

class Mp3Test : public ::testing::Test {
protected:
    // Three soundtracks shared by all cases: a one-second tone, a very quiet tone whose
    // decoded samples include small odd negatives, and a full-scale square wave.
    static void SetUpTestSuite()
    {
        dir = new temp_dir;
        tone = dir->path + "/tone.mp3";
        quiet = dir->path + "/quiet.mp3";
        loud = dir->path + "/loud.mp3";
        write_bytes(tone, as_string(mp3fixture_encode(mp3fixture_tone(mp3fixture_rate, 8000, 100))));
        write_bytes(quiet, as_string(mp3fixture_encode(mp3fixture_tone(mp3fixture_rate / 4, 4, 60))));
        write_bytes(loud, as_string(mp3fixture_encode(mp3fixture_square(mp3fixture_rate / 4, 200))));
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        closemp3();
        played = 0;
        starttimereset = 0;
        starttimehook = nullptr;
        std::fill(std::begin(time), std::end(time), 0);
        std::fill(std::begin(volume), std::end(volume), full);
    }
    void TearDown() override { closemp3(); }

    // One callback call on a device buffer that holds prefill (silence when empty).
    std::vector<int16_t> play(int32_t len = bufsize, std::vector<int16_t> prefill = {})
    {
        prefill.resize(static_cast<size_t>(len / 2), 0);
        playmp3(&userdata, reinterpret_cast<uint8_t *>(prefill.data()), len);
        return prefill;
    }

    static temp_dir *dir;
    static std::string tone, quiet, loud;
    int32_t time[max_streams];
    int32_t volume[max_streams];
    mp3_userdata userdata = {time, volume};
};

temp_dir *Mp3Test::dir = nullptr;
std::string Mp3Test::tone, Mp3Test::quiet, Mp3Test::loud;

TEST_F(Mp3Test, OneStreamPlaysTheDecodedSoundUnchangedThenEnds)
{
    std::vector<int16_t> ref = mp3fixture_decode(tone);
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
    ASSERT_EQ(numfiles, 1);

    std::vector<int16_t> heard;
    int32_t calls = 0;
    const int32_t limit = static_cast<int32_t>(ref.size() * 2 / bufsize) + 3;
    while (volume[0] != 0 && calls < limit) {
        std::vector<int16_t> out = play();
        heard.insert(heard.end(), out.begin(), out.end());
        calls++;
    }
    ASSERT_EQ(volume[0], 0) << "the stream never ended";
    // The call in which the decoder ran dry still mixed a whole buffer; what was left is less
    // than one buffer and is dropped.
    ASSERT_LE(heard.size(), ref.size());
    EXPECT_LT(ref.size() - heard.size(), static_cast<size_t>(bufsize / 2));
    EXPECT_EQ(heard, slice(ref, 0, heard.size()));

    std::vector<int16_t> after = play();
    EXPECT_EQ(after, std::vector<int16_t>(bufsize / 2, 0));
    EXPECT_EQ(played, (calls + 1) * bufsize);
}

// A LAME/Xing "Info" frame ahead of the kit's soundtrack, as most encoders write one: it is decoded
// like any other frame, exactly as the same frame without its tag, one frame of silence, and the
// soundtrack follows. Sample for sample where libmpg123's synthesis rounds alike wherever a frame
// starts in its filter's ring buffer (the x86 builds); its NEON synthesis rounds a frame later
// in the ring buffer differently in the last bit, so there the soundtrack follows within one step.
TEST_F(Mp3Test, InfoFrameAheadPlaysAsOneFrameOfSilence)
{
    const std::string kit = read_bytes(std::string(VKR_TEST_KIT) + "/morvane.mp3");
    ASSERT_GE(kit.size(), 4u);
    // The Info frame copies the first frame's header, so it has the same length: 144 bytes per
    // kbit/s at 44100 Hz, plus the padding byte. Its side information is zero (no sound data),
    // then the tag.
    constexpr int32_t bitrates_kbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    constexpr size_t side_info_bytes = 32; // MPEG-1, two channels
    const uint8_t b2 = static_cast<uint8_t>(kit[2]);
    ASSERT_EQ(b2 & 0x0c, 0) << "the kit's soundtrack is expected at 44100 Hz";
    const size_t info_bytes = static_cast<size_t>(144 * 1000 * bitrates_kbps[b2 >> 4] / 44100 + ((b2 >> 1) & 1));
    std::string silent = kit.substr(0, 4) + std::string(side_info_bytes, '\0');
    std::string info = silent + "Info";
    info.resize(info_bytes, '\0');
    silent.resize(info_bytes, '\0');
    const std::string plain_path = dir->path + "/plain.mp3", info_path = dir->path + "/info.mp3",
                      silent_path = dir->path + "/silent.mp3";
    write_bytes(plain_path, kit);
    write_bytes(info_path, info + kit);
    write_bytes(silent_path, silent + kit);

    constexpr int32_t calls = 40; // 3.7 s of sound
    auto heard = [&](const std::string &path) {
        closemp3();
        played = 0;
        volume[0] = full;
        std::vector<int16_t> all;
        EXPECT_EQ(openmp3(path.c_str(), bufsize, 0), 0);
        for (int32_t c = 0; c < calls; c++) {
            std::vector<int16_t> out = play();
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    std::vector<int16_t> plain = heard(plain_path);
    std::vector<int16_t> delayed = heard(info_path);
    const size_t frame_samples = frame_bytes / 2;
    ASSERT_EQ(plain.size(), delayed.size());
    EXPECT_EQ(delayed, heard(silent_path));
    EXPECT_EQ(slice(delayed, 0, frame_samples), std::vector<int16_t>(frame_samples, 0));
    EXPECT_NE(plain, std::vector<int16_t>(plain.size(), 0));
#if defined(__x86_64__) || defined(__i386__)
    constexpr int32_t rounding = 0;
#else
    constexpr int32_t rounding = 1;
#endif
    size_t differ = 0;
    for (size_t i = 0; i + frame_samples < plain.size(); i++) {
        const int32_t d = std::abs(delayed[frame_samples + i] - plain[i]);
        ASSERT_LE(d, rounding) << "sample " << i << " after the silent frame";
        differ += d != 0;
    }
    std::printf("%zu of %zu samples behind the Info frame differ in the last bit\n", differ, plain.size() - frame_samples);
}

TEST_F(Mp3Test, StartOffsetDropsWholeBuffersOfThePreRoll)
{
    std::vector<int16_t> ref = mp3fixture_decode(tone);
    ASSERT_EQ(ref.size() % (frame_bytes / 2), 0u) << "gapless trimming shortened a frame";
    for (int32_t startms : {0, 100, 500}) {
        SCOPED_TRACE(startms);
        closemp3();
        // The pre-roll: each pass drops one buffer (the first pass the initial silence), then
        // decodes whole frames until a buffer waits; it runs while decoded bytes fall short of
        // one buffer plus the offset.
        int64_t remaining = bufsize + (1764 * static_cast<int64_t>(startms)) / 10;
        int64_t waiting = bufsize;
        int64_t dropped = -bufsize;
        while (remaining > 0) {
            waiting -= bufsize;
            dropped += bufsize;
            while (waiting < bufsize) {
                waiting += frame_bytes;
                remaining -= frame_bytes;
            }
        }
        volume[0] = full;
        ASSERT_EQ(openmp3(tone.c_str(), bufsize, startms), 0);
        EXPECT_EQ(play(), slice(ref, static_cast<size_t>(dropped / 2), bufsize / 2));
    }
}

TEST_F(Mp3Test, MixingScalesTruncatesTowardZeroAndClamps)
{
    struct mixcase {
        const char *name;
        const std::string *file;
        int32_t volume;
        int16_t prefill_even, prefill_odd; // device buffer contents before the call
        bool rounds, clamps;               // what the case must exercise
    };
    const mixcase cases[] = {
        {"quiet at half volume into silence", &quiet, 128, 0, 0, true, false},
        {"tone at volume 77 onto existing sound", &tone, 77, 1000, -1000, true, false},
        {"tone at full volume onto near full scale", &tone, full, 30000, -30000, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closemp3();
        std::vector<int16_t> ref = mp3fixture_decode(*c.file);
        ASSERT_GE(ref.size(), static_cast<size_t>(bufsize / 2));
        volume[0] = c.volume;
        ASSERT_EQ(openmp3(c.file->c_str(), bufsize, 0), 0);

        std::vector<int16_t> prefill(bufsize / 2);
        for (size_t j = 0; j < prefill.size(); j++)
            prefill[j] = (j % 2) ? c.prefill_odd : c.prefill_even;
        std::vector<int16_t> out = play(bufsize, prefill);

        bool rounded = false; // a negative product that floor division would get wrong
        bool clamped = false;
        for (size_t j = 0; j < out.size(); j++) {
            int32_t product = ref[j] * c.volume;
            int32_t sum = prefill[j] + product / 256;
            rounded |= product < 0 && product % 256 != 0;
            clamped |= sum != clamp16(sum);
            ASSERT_EQ(out[j], clamp16(sum)) << "sample " << j << " d " << ref[j];
        }
        if (c.rounds) {
            EXPECT_TRUE(rounded) << "the fixture does not exercise rounding";
        }
        if (c.clamps) {
            EXPECT_TRUE(clamped) << "the fixture does not exercise clamping";
        }
    }
}

TEST_F(Mp3Test, TwoLoudStreamsSaturate)
{
    std::vector<int16_t> ref = mp3fixture_decode(loud);
    ASSERT_EQ(openmp3(loud.c_str(), bufsize, 0), 0);
    ASSERT_EQ(openmp3(loud.c_str(), bufsize, 0), 0);
    ASSERT_EQ(numfiles, 2);
    std::vector<int16_t> out = play();
    int32_t high = 0, low = 0;
    for (size_t j = 0; j < out.size(); j++) {
        ASSERT_EQ(out[j], clamp16(2 * ref[j])) << "sample " << j;
        high += out[j] == 32767;
        low += out[j] == -32768;
    }
    EXPECT_GT(high, 0);
    EXPECT_GT(low, 0);
}

TEST_F(Mp3Test, StreamStartsAtItsTimeOnTheMusicTimeLine)
{
    // A buffer of 16384 bytes lasts 92 ms; call k starts at ms(k x 16384): 0, 92, 185, ...
    struct startcase {
        const char *name;
        int32_t start;      // stream start time, ms
        int32_t first_call; // first call that mixes it
        int32_t offset;     // where its sound begins in that call's buffer, bytes
    };
    const startcase cases[] = {
        {"at zero", 0, 0, 0},
        {"inside the first buffer", 92, 0, 16228},       // bytes(92) = 16228.8 -> 16228
        {"one ms into the second buffer", 93, 1, 176},   // bytes(93 - 92) = 176.4 -> 176
        {"inside a later buffer", 250, 2, 11464},        // bytes(250 - 185) = 11466 -> 11464
        {"exactly at a later buffer's start", 185, 2, 0},
    };
    std::vector<int16_t> ref = mp3fixture_decode(tone);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closemp3();
        played = 0;
        time[0] = c.start;
        volume[0] = full;
        ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
        for (int32_t k = 0; k < c.first_call; k++) {
            SCOPED_TRACE(k);
            EXPECT_EQ(play(), std::vector<int16_t>(bufsize / 2, 0));
        }
        std::vector<int16_t> first = play();
        std::vector<int16_t> expected(static_cast<size_t>(c.offset / 2), 0);
        std::vector<int16_t> head = slice(ref, 0, (bufsize - c.offset) / 2);
        expected.insert(expected.end(), head.begin(), head.end());
        EXPECT_EQ(first, expected);
        // From then on it plays whole buffers, continuing where it left off.
        EXPECT_EQ(play(), slice(ref, head.size(), bufsize / 2));
    }
}

TEST_F(Mp3Test, StreamAtVolumeZeroIsNeverConsumed)
{
    std::vector<int16_t> ref = mp3fixture_decode(tone);
    volume[0] = 0;
    ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
    for (int32_t k = 0; k < 3; k++)
        EXPECT_EQ(play(), std::vector<int16_t>(bufsize / 2, 0));
    // Raised again, it still holds its first buffer: nothing was consumed or decoded away.
    volume[0] = full;
    EXPECT_EQ(play(), slice(ref, 0, bufsize / 2));
}

// The first call, and only the first, hands the hook its buffer size, before that buffer counts
// as played; with no stream too.
TEST_F(Mp3Test, FirstCallRunsTheTimeBaseHookOnceEvenWithNoStream)
{
    starttimehook = record_hook;
    for (const int32_t len : {16384, 4096}) {
        SCOPED_TRACE(len);
        played = 0;
        starttimereset = 0;
        hookcalls.clear();
        std::vector<int16_t> out = play(len);
        EXPECT_EQ(hookcalls, (std::vector<hookcall>{{len, 0}}));
        EXPECT_EQ(starttimereset, 1);
        EXPECT_EQ(out, std::vector<int16_t>(static_cast<size_t>(len / 2), 0));
        EXPECT_EQ(played, len);

        play(len);
        EXPECT_EQ(hookcalls.size(), 1u);
        EXPECT_EQ(played, 2 * len);
    }
}

TEST_F(Mp3Test, FilesWithoutFramesAreRefused)
{
    std::vector<uint8_t> mp3 = mp3fixture_encode(mp3fixture_tone(mp3fixture_rate / 10, 8000, 100));
    std::string text;
    while (text.size() < 5000)
        text += "Greetings to everyone at the party.\n";
    const std::string png = dir->path + "/picture.png";
    write_png(png, 8, 8, 2, 8, std::vector<uint16_t>(8 * 8 * 3, 0x80));

    struct filecase {
        const char *name;
        std::string path;
        std::string bytes; // the file's contents
    };
    const filecase cases[] = {
        {"empty", dir->path + "/empty.mp3", ""},
        {"text", dir->path + "/text.mp3", text},
        {"picture", png, read_bytes(png)},
        {"bare frame header", dir->path + "/header.mp3", as_string(mp3).substr(0, 4)},
        {"truncated first frame", dir->path + "/truncated.mp3", as_string(mp3).substr(0, 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(c.path, c.bytes);
        EXPECT_EQ(openmp3(c.path.c_str(), bufsize, 0), -1);
        EXPECT_EQ(numfiles, 0);
    }
    // The refused files left the tables usable.
    ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
    EXPECT_EQ(numfiles, 1);
    EXPECT_EQ(play(), slice(mp3fixture_decode(tone), 0, bufsize / 2));
}

TEST_F(Mp3Test, MissingFileChangesNothing)
{
    ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
    played = 1234;
    EXPECT_EQ(openmp3((dir->path + "/absent.mp3").c_str(), bufsize, 0), -1);
    EXPECT_EQ(numfiles, 1);
    EXPECT_EQ(played, 1234);
}

} // namespace

// A seek plays on from the same sample as a decode from the start, for every stream of a mix at
// its own start and volume: the kit's soundtrack from 0 and a one-second tone from 2 s at half
// volume. Targets in both directions, inside the tone, before it (nothing of it sounds yet) and
// past the soundtrack's end (it has ended: only silence).
TEST_F(Mp3Test, SeekPlaysOnFromTheSameSampleForEveryStream)
{
    const std::string kit = std::string(VKR_TEST_KIT) + "/morvane.mp3";
    const std::vector<int16_t> refs[2] = {mp3fixture_decode(kit), mp3fixture_decode(tone)};
    const int32_t starts[2] = {0, 2000};
    const int32_t volumes[2] = {full, 128};
    time[1] = starts[1];
    ASSERT_EQ(openmp3(kit.c_str(), bufsize, 0), 0);
    ASSERT_EQ(openmp3(tone.c_str(), bufsize, 0), 0);
    const int32_t kit_ms = static_cast<int32_t>(refs[0].size() / 2 * 1000 / mp3fixture_rate);
    constexpr int32_t calls = 3;
    constexpr size_t count = static_cast<size_t>(calls) * bufsize / 2;

    // The mix at music time ms: each begun stream from its sample at ms, scaled and summed.
    auto expected = [&](int32_t ms) {
        std::vector<int16_t> mix(count, 0);
        for (int i = 0; i < 2; i++) {
            if (starts[i] > ms)
                continue;
            const size_t from = static_cast<size_t>(static_cast<int64_t>(ms - starts[i]) * mp3fixture_rate / 1000) * 2;
            const std::vector<int16_t> part = slice(refs[i], from, count);
            for (size_t j = 0; j < count; j++)
                mix[j] = clamp16(mix[j] + part[j] * volumes[i] / full);
        }
        return mix;
    };
    size_t compared = 0;
    for (int32_t ms : {61234, 2500, 2001, 0, 150001, 1900, kit_ms - 500, kit_ms + 1000}) {
        SCOPED_TRACE(ms);
        std::copy(std::begin(volumes), std::end(volumes), volume);
        seekmp3(&userdata, ms);
        EXPECT_EQ(played, static_cast<int32_t>(static_cast<int64_t>(ms) * mp3fixture_rate / 1000 * 4));
        std::vector<int16_t> out;
        for (int32_t c = 0; c < calls; c++) {
            std::vector<int16_t> buffer = play();
            out.insert(out.end(), buffer.begin(), buffer.end());
        }
        // Before the tone's start only the soundtrack may sound; exactly where the tone begins
        // (within a millisecond) is the mixer's start rule, tested on its own.
        constexpr int32_t start_margin_ms = 2;
        const size_t before = ms < starts[1] ? static_cast<size_t>(starts[1] - ms - start_margin_ms) * mp3fixture_rate / 1000 * 2 : count;
        const size_t checked = std::min(before, count);
        const std::vector<int16_t> want = expected(ms);
        for (size_t j = 0; j < checked; j++)
            ASSERT_EQ(out[j], want[j]) << "sample " << j;
        compared += checked;
        if (ms > kit_ms) {
            EXPECT_EQ(volume[0], 0) << "a stream sought past its end plays on";
        }
    }
    EXPECT_GE(compared, 6 * count + 1000);
    std::printf("compared %zu samples after 8 seeks\n", compared);
}
