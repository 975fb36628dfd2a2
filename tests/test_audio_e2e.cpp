// The real-time program's sound as the device receives it: run headless with SDL's disk audio
// driver on a generated data folder, the bytes written must be the soundtrack as libmpg123's own
// file reader decodes it (apart from the music module), sample for sample from the first
// non-silent one. The reference is this machine's decode: libmpg123's output differs in the last
// bit between CPU families.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "imagefiles.h"
#include "kitfolder.h"
#include "mp3fixture.h"
#include "process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int32_t bytes_per_second = 176400;       // 44100 Hz, 16-bit stereo
constexpr int32_t wanted_seconds = 3;              // sound to collect before stopping the program
// The samples compared: those wanted_seconds. What the device receives after the program is
// told to stop may be the silence of a device being paused and closed, later on a busy machine.
constexpr size_t wanted_samples = static_cast<size_t>(wanted_seconds) * bytes_per_second / sizeof(int16_t);
constexpr int32_t disk_delay_ms = 10;              // the disk driver's pause per buffer
constexpr auto collect_limit = 120s;               // give up waiting for sound after this
constexpr auto stop_limit = 20s;                   // time to end after SIGTERM

std::vector<int16_t> read_samples(const std::string &path)
{
    std::string bytes = read_bytes(path);
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char *>(s.data()));
    return s;
}

size_t first_sound(const std::vector<int16_t> &s)
{
    return static_cast<size_t>(std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; }) - s.begin());
}

// Runs the real-time program with args on a copy of the kit until the disk driver has written
// wanted_seconds of sound after the first non-silent sample, ends it, and returns what the device received; "" on failure, having
// said why.
std::vector<int16_t> device_sound(const temp_dir &dir, const std::vector<std::string> &args)
{
    const std::string played_path = dir.path + "/played.raw";
    std::vector<std::string> argv = {VKR_DEMO, "--windowed"};
    argv.insert(argv.end(), args.begin(), args.end());
    background_process demo(argv, dir.path,
                            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played_path,
                             "SDL_DISKAUDIODELAY=" + std::to_string(disk_delay_ms)});
    const auto wanted = static_cast<uintmax_t>(wanted_seconds) * bytes_per_second;
    // The disk driver writes silence, at its own fast pace, from the moment the device opens until
    // the program starts it: wanted counts from the first sound.
    auto enough = [&] {
        std::error_code ec;
        if (!fs::exists(played_path) || fs::file_size(played_path, ec) < wanted)
            return false;
        const std::vector<int16_t> so_far = read_samples(played_path);
        return (so_far.size() - first_sound(so_far)) * sizeof(int16_t) >= wanted;
    };
    auto until = std::chrono::steady_clock::now() + collect_limit;
    while (demo.running() && std::chrono::steady_clock::now() < until && !enough())
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(demo.running()) << "the program ended early: " << read_bytes(demo.errpath);
    demo.signal(SIGTERM);
    demo.wait(stop_limit);
    return read_samples(played_path);
}

} // namespace

TEST(AudioEndToEnd, DevicePlaysTheSoundtrackAsDecoded)
{
    temp_dir dir;
    copy_kit(dir.path, true);
    const std::vector<int16_t> played = device_sound(dir, {});
    const std::vector<int16_t> reference = mp3fixture_decode(dir.path + "/data/morvane.mp3");
    size_t a = first_sound(played);
    size_t b = first_sound(reference);
    ASSERT_LT(b, reference.size()) << "the reference decode is silent";
    ASSERT_LT(a, played.size()) << "the device received only silence";
    size_t n = std::min({played.size() - a, reference.size() - b, wanted_samples});
    ASSERT_GE(n, static_cast<size_t>(bytes_per_second / 2)) << "less than one second of sound was played";
    for (size_t i = 0; i < n; i++)
        ASSERT_EQ(played[a + i], reference[b + i]) << "sample " << i << " after the first sound";
}

// With --start the device's first sound is the soundtrack from the sample of that time on.
TEST(AudioEndToEnd, StartOptionPlaysFromTheSameSample)
{
    constexpr int32_t start_ms = 61234;
    temp_dir dir;
    copy_kit(dir.path, true);
    const std::vector<int16_t> played = device_sound(dir, {"--start", std::to_string(start_ms)});
    const std::vector<int16_t> reference = mp3fixture_decode(dir.path + "/data/morvane.mp3");
    const size_t from = static_cast<size_t>(static_cast<int64_t>(start_ms) * mp3fixture_rate / 1000 * 2);
    ASSERT_LT(from, reference.size());
    ASSERT_NE(reference[from], 0) << "the soundtrack is silent where the test starts it";
    size_t a = first_sound(played);
    ASSERT_LT(a, played.size()) << "the device received only silence";
    size_t n = std::min({played.size() - a, reference.size() - from, wanted_samples});
    ASSERT_GE(n, static_cast<size_t>(bytes_per_second / 2)) << "less than one second of sound was played";
    for (size_t i = 0; i < n; i++)
        ASSERT_EQ(played[a + i], reference[from + i]) << "sample " << i << " after the first sound";
}
