// The capture tool end to end on the build's data kit: short stretches come out as MP4s of the
// asked length, size and format; their sound is the music module's own output in step with the
// picture, and each video frame is the offline frame of its picture time; frame files never pile
// up; and the tool refuses with one line when ffmpeg or its input is missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "imagefiles.h"
#include "kitfolder.h"
#include "music/mp3.h"
#include "production/production.h"
#include "process.h"
#include "runtime/platform.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int32_t step_ms = reference_offline_step_ms; // offline frame n shows picture time 40 (n + 1) ms
constexpr int32_t width = 400, height = 300;  // the demo's picture
constexpr int32_t sample_rate = 44100;        // sample frames per second
constexpr int32_t device_bytes = 16384;       // the audio device buffer the program opens
constexpr int32_t max_lag = 2205;             // sound offsets searched: 50 ms either way
constexpr size_t aac_frame_samples = 2048;    // one AAC frame: 1024 stereo sample frames
constexpr double min_correlation = 0.9;       // AAC at its bit rate keeps the waveform this close
constexpr double picture_tolerance = 16.0;    // mean difference per byte x264 may add to the busiest frame
constexpr double moving_threshold = 2.0;      // neighbouring frames further apart than this tell
constexpr double black_limit = 2.0;           // mean level of a black frame after encoding
constexpr size_t max_frame_files = 64;        // frame files allowed on disk at once (23 MB)
constexpr auto capture_limit = 600s;
constexpr auto render_limit = 300s;

std::string find_program(const std::string &name)
{
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "");
    std::string folder;
    while (std::getline(path, folder, ':')) {
        std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// Runs a helper program to the end and fails the test unless it succeeds.
void run_ok(const std::vector<std::string> &argv, const std::string &cwd)
{
    process_result r = run_process(argv, cwd, {}, capture_limit);
    ASSERT_EQ(r.status, 0) << argv[0] << ": " << r.err;
}

// ffprobe's key=value lines for the first stream of kind ("v" or "a"), frames counted by decoding.
std::map<std::string, std::string> probe(const std::string &file, const char *kind, const std::string &scratch)
{
    const std::string out = scratch + "/probe.txt";
    run_ok({find_program("ffprobe"), "-v", "error", "-count_frames", "-select_streams", std::string(kind) + ":0",
            "-show_entries",
            "stream=codec_name,pix_fmt,width,height,r_frame_rate,start_time,duration,nb_read_frames,sample_rate,channels",
            "-of", "default=noprint_wrappers=1", "-o", out, file},
           scratch);
    std::map<std::string, std::string> values;
    std::istringstream lines(read_bytes(out));
    std::string line;
    while (std::getline(lines, line))
        if (size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

double number(const std::map<std::string, std::string> &values, const std::string &key)
{
    auto it = values.find(key);
    return it == values.end() ? NAN : std::stod(it->second);
}

std::vector<int16_t> as_samples(const std::string &bytes)
{
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char *>(s.data()));
    return s;
}

// The sound of music time [start_ms, end_ms) as the device gets it from the music module.
std::vector<int16_t> module_sound(const std::string &soundtrack, int32_t start_ms, int32_t end_ms)
{
    int32_t time[1] = {0};
    int32_t volume[1] = {mp3_full_volume};
    mp3_userdata tables = {time, volume};
    std::vector<int16_t> all;
    if (openmp3(soundtrack.c_str(), device_bytes, 0) != 0)
        return all;
    const size_t first = static_cast<size_t>(start_ms) * sample_rate / 1000 * 2;
    const size_t last = static_cast<size_t>(end_ms) * sample_rate / 1000 * 2;
    std::vector<uint8_t> device(device_bytes);
    while (all.size() < last) {
        std::fill(device.begin(), device.end(), 0);
        playmp3(&tables, device.data(), device_bytes);
        const int16_t *s = reinterpret_cast<const int16_t *>(device.data());
        all.insert(all.end(), s, s + device_bytes / 2);
    }
    closemp3();
    return std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(first),
                                all.begin() + static_cast<std::ptrdiff_t>(last));
}

// Normalised correlation of the two sounds' mono sums when captured lags reference by lag frames.
double correlation(const std::vector<int16_t> &reference, const std::vector<int16_t> &captured, int32_t lag)
{
    double rc = 0, rr = 0, cc = 0;
    const int64_t frames = static_cast<int64_t>(std::min(reference.size(), captured.size()) / 2);
    for (int64_t k = 0; k < frames; k++) {
        int64_t j = k + lag;
        if (j < 0 || j >= frames)
            continue;
        double r = reference[2 * k] + reference[2 * k + 1];
        double c = captured[2 * j] + captured[2 * j + 1];
        rc += r * c;
        rr += r * r;
        cc += c * c;
    }
    return rr > 0 && cc > 0 ? rc / std::sqrt(rr * cc) : 0;
}

// The offline frame file's raster (the program writes "P6\n<w> <h>\n255\n" and the RGB bytes).
std::vector<uint8_t> read_frame(const std::string &path)
{
    std::string bytes = read_bytes(path);
    std::istringstream header(bytes);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    header >> magic >> w >> h >> maxval;
    size_t size = static_cast<size_t>(width) * height * 3;
    if (magic != "P6" || w != width || h != height || bytes.size() < size)
        return {};
    return std::vector<uint8_t>(bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end());
}

double mean_difference(const uint8_t *a, const uint8_t *b, size_t size)
{
    double sum = 0;
    for (size_t i = 0; i < size; i++)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(size);
}

size_t frame_files_under(const std::string &dir)
{
    size_t count = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".pnm")
            count++;
    return count;
}

class Capture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(find_program("ffmpeg").empty() || find_program("ffprobe").empty())
            << "ffmpeg and ffprobe are not installed (scripts/setup.sh test installs them)";
        copy_kit(dir.path, true);
    }
    temp_dir dir;
};

} // namespace

TEST_F(Capture, StretchesKeepLengthSizeFormatAndStep)
{
    struct stretch {
        const char *name;
        int32_t start, end; // picture time, ms
        int32_t scale;
        bool same_every_run; // the scene draws no random numbers: frames can be compared
    };
    const stretch cases[] = {
        {"opening, natural size", 0, 2000, 1, false},
        {"title zoom, doubled", 24000, 25600, 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.path + "/capture.mp4";
        process_result r = run_process({VKR_CAPTURE, "--quiet", "--output", out, "--data", dir.path + "/data",
                                        "--scale", std::to_string(c.scale), "--start", std::to_string(c.start),
                                        "--end", std::to_string(c.end)},
                                       dir.path, {}, capture_limit);
        ASSERT_EQ(r.status, 0) << r.err;
        const int32_t frames = (c.end - c.start) / step_ms;
        const double seconds = (c.end - c.start) / 1000.0;

        auto video = probe(out, "v", dir.path);
        EXPECT_EQ(video["codec_name"], "h264");
        EXPECT_EQ(video["pix_fmt"], "yuv420p");
        EXPECT_EQ(video["r_frame_rate"], "25/1");
        EXPECT_EQ(number(video, "width"), width * c.scale);
        EXPECT_EQ(number(video, "height"), height * c.scale);
        EXPECT_EQ(number(video, "nb_read_frames"), frames);
        EXPECT_NEAR(number(video, "start_time"), 0.0, 1e-6);
        EXPECT_NEAR(number(video, "duration"), seconds, 1e-6);

        auto audio = probe(out, "a", dir.path);
        EXPECT_EQ(audio["codec_name"], "aac");
        EXPECT_EQ(number(audio, "sample_rate"), sample_rate);
        EXPECT_EQ(number(audio, "channels"), 2);
        EXPECT_NEAR(number(audio, "start_time"), 0.0, 1e-6);
        EXPECT_NEAR(number(audio, "duration"), seconds, 1e-6);

        // Sound: the module's output for the same music time, not shifted by a single sample.
        const std::string raw = dir.path + "/sound.raw";
        run_ok({find_program("ffmpeg"), "-v", "error", "-y", "-i", out, "-map", "0:a", "-f", "s16le",
                "-ac", "2", "-ar", std::to_string(sample_rate), raw},
               dir.path);
        std::vector<int16_t> captured = as_samples(read_bytes(raw));
        std::vector<int16_t> reference = module_sound(dir.path + "/data/" + production_mp3_filename[0], c.start, c.end);
        ASSERT_FALSE(reference.empty());
        // The decoder keeps the padding of the last AAC frame; the container's duration, checked
        // above, is where players stop.
        ASSERT_GE(captured.size(), reference.size());
        EXPECT_LT(captured.size(), reference.size() + aac_frame_samples);
        captured.resize(reference.size());
        ASSERT_GT(*std::max_element(reference.begin(), reference.end()), 0) << "the stretch is silent";
        int32_t best = 0;
        double best_value = correlation(reference, captured, 0);
        EXPECT_GT(best_value, min_correlation);
        for (int32_t lag = -max_lag; lag <= max_lag; lag++)
            if (double value = correlation(reference, captured, lag); value > best_value) {
                best = lag;
                best_value = value;
            }
        EXPECT_EQ(best, 0);

        // Picture: every video frame back at natural size, one byte triple a pixel.
        const std::string rgb = dir.path + "/frames.rgb";
        run_ok({find_program("ffmpeg"), "-v", "error", "-y", "-i", out, "-map", "0:v", "-vf",
                "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=neighbor",
                "-f", "rawvideo", "-pix_fmt", "rgb24", rgb},
               dir.path);
        std::string pictures = read_bytes(rgb);
        const size_t frame_size = static_cast<size_t>(width) * height * 3;
        ASSERT_EQ(pictures.size(), frame_size * frames);
        auto video_frame = [&](int32_t i) { return reinterpret_cast<const uint8_t *>(pictures.data()) + frame_size * i; };
        if (c.start == 0) {
            // Picture time 0 comes before the program's first frame: the screen is still black.
            std::vector<uint8_t> black(frame_size, 0);
            EXPECT_LT(mean_difference(video_frame(0), black.data(), frame_size), black_limit);
        }
        if (!c.same_every_run)
            continue;

        // The offline program's own frames, up to one past the stretch for the comparison.
        temp_dir render;
        copy_kit(render.path, false);
        const int32_t last = c.end / step_ms;
        {
            background_process offline({VKR_OFFLINE}, render.path, {"SDL_VIDEODRIVER=dummy"});
            auto until = std::chrono::steady_clock::now() + render_limit;
            char name[16];
            snprintf(name, sizeof name, "%.4d.pnm", last + 1);
            while (offline.running() && std::chrono::steady_clock::now() < until
                   && !fs::exists(render.path + "/" + name))
                std::this_thread::sleep_for(10ms);
        }
        auto offline_frame = [&](int32_t n) {
            char name[16];
            snprintf(name, sizeof name, "%.4d.pnm", n);
            return read_frame(render.path + "/" + name);
        };
        int32_t decisive = 0;
        for (int32_t i = 0; i < frames; i++) {
            SCOPED_TRACE("video frame " + std::to_string(i));
            const int32_t n = (c.start + i * step_ms) / step_ms - 1;
            std::vector<uint8_t> before = offline_frame(n - 1), shown = offline_frame(n), after = offline_frame(n + 1);
            ASSERT_FALSE(before.empty() || shown.empty() || after.empty());
            double own = mean_difference(video_frame(i), shown.data(), frame_size);
            EXPECT_LT(own, picture_tolerance);
            for (const auto *neighbour : {&before, &after}) {
                if (mean_difference(shown.data(), neighbour->data(), frame_size) < moving_threshold)
                    continue;
                decisive++;
                EXPECT_LT(own, mean_difference(video_frame(i), neighbour->data(), frame_size));
            }
        }
        EXPECT_GT(decisive, frames / 2) << "too few frames differ from their neighbours to tell";
    }
}

TEST_F(Capture, FrameFilesNeverPileUp)
{
    // Three times the size makes the encoder the slow side, so the renderer must wait for it.
    const std::string scratch = dir.path + "/tmp";
    fs::create_directory(scratch);
    const std::string out = dir.path + "/capture.mp4";
    size_t most = 0;
    background_process capture({VKR_CAPTURE, "--quiet", "--output", out, "--data", dir.path + "/data",
                                "--scale", "3", "--end", "12000"},
                               dir.path, {"TMPDIR=" + scratch});
    while (capture.running()) {
        most = std::max(most, frame_files_under(scratch));
        std::this_thread::sleep_for(5ms);
    }
    process_result r = capture.wait(capture_limit);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LE(most, max_frame_files);
    EXPECT_TRUE(fs::is_empty(scratch)) << "the scratch folder was left behind";
    EXPECT_GT(fs::file_size(out), 0u);
}

TEST_F(Capture, RefusesWithOneLine)
{
    const std::string no_programs = dir.path + "/bin";
    fs::create_directory(no_programs);
    const std::string out = dir.path + "/capture.mp4";
    struct refusal {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char *says; // the start of the single line on standard error
    };
    const refusal cases[] = {
        {"ffmpeg missing", {"--end", "400"}, {"PATH=" + no_programs}, "Couldn't find ffmpeg"},
        {"data folder missing", {"--data", dir.path + "/nowhere"}, {}, "Couldn't find the data folder"},
        {"empty range", {"--start", "5000", "--end", "5000"}, {}, "Couldn't capture"},
        {"range past the end", {"--start", "200000"}, {}, "Couldn't capture"},
        {"offline program missing", {"--offline", dir.path + "/nothing"}, {}, "Couldn't find the offline program"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {VKR_CAPTURE, "--output", out};
        if (std::find(c.args.begin(), c.args.end(), "--data") == c.args.end())
            argv.insert(argv.end(), {"--data", dir.path + "/data"});
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        process_result r = run_process(argv, dir.path, c.env, capture_limit);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }

    // Options it does not know, or a scale it does not make, get the usage.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--scale", "4"},
                                                 std::vector<std::string>{"--start", "-40"},
                                                 std::vector<std::string>{"--bogus"}}) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> argv = {VKR_CAPTURE, "--output", out};
        argv.insert(argv.end(), args.begin(), args.end());
        process_result r = run_process(argv, dir.path, {}, capture_limit);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("Usage: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}
