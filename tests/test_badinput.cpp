// Bad data folders as users make them: missing, empty, truncated, corrupt and oversized
// pictures, pictures too small for their scene, soundtracks that are empty, not MP3, cut, tagged,
// mono or at another rate, and a frame file that cannot be written. The real programs run on
// SDL's dummy drivers (disk audio where the sound is checked) with no limit on their memory,
// whose peak is measured; each run either plays correctly or ends with one "Couldn't" line and
// status 1, quickly.

#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "imagefiles.h"
#include "kitfolder.h"
#include "process.h"
#include "soundfiles.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory and quarantine make resident memory meaningless.
constexpr bool measure_memory = false;
#else
constexpr bool measure_memory = true;
#endif
// Peak resident memory of a run with the whole kit loaded, beyond the pixels of a replaced
// picture that loads: the kit's pictures take 62.5 MB.
constexpr long memory_limit_kb = 256 << 10;
// A run that has not ended by then hangs. How fast a failure is reported is a benchmark's
// question (bench_startup times a start-up that fails), not a test's: on a loaded machine it
// varies tenfold.
constexpr auto run_limit = 30s;

constexpr int32_t bytes_per_frame = 4;       // 16-bit stereo on the device
constexpr int32_t device_rate = 44100;       // frames per second on the device
constexpr int32_t disk_delay_ms = 10;        // the disk driver's pause per buffer
constexpr double tone_hz = 997.0;            // no whole number of periods in any frame
constexpr int32_t tone_ms = 1500;
constexpr int16_t sound_threshold = 4000;    // tone peaks are 16000; encoder ramps stay below
constexpr auto collect_limit = 60s;
constexpr auto stop_limit = 20s;

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
constexpr size_t png_ihdr_end = 8 + 25;      // signature, then IHDR: length, type, 13 bytes, CRC
constexpr size_t png_rows_present = 4;       // rows of image data in a cut PNG
constexpr int tiny_side = 8;                 // pixels

std::string be32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string png_chunk(const std::string &type, const std::string &data)
{
    std::string body = type + data;
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
                                               static_cast<uInt>(body.size())));
    return be32(static_cast<uint32_t>(data.size())) + body + be32(crc);
}

// A PNG that claims width x height 8-bit RGB and whose image data stops after a few rows.
std::string png_header_only(uint32_t width, uint32_t height)
{
    std::string ihdr = be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    std::string rows(static_cast<size_t>(width * 3 + 1) * png_rows_present, '\0');
    std::string idat(compressBound(static_cast<uLong>(rows.size())), '\0');
    z_stream z{};
    deflateInit(&z, Z_DEFAULT_COMPRESSION);
    z.next_in = reinterpret_cast<Bytef *>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = reinterpret_cast<Bytef *>(idat.data());
    z.avail_out = static_cast<uInt>(idat.size());
    deflate(&z, Z_SYNC_FLUSH); // flushed but not finished: the stream goes on past the file's end
    idat.resize(z.total_out);
    deflateEnd(&z);
    return png_signature + png_chunk("IHDR", ihdr) + png_chunk("IDAT", idat);
}

std::string kit_file(const std::string &name)
{
    return read_bytes(std::string(VKR_TEST_KIT) + "/" + name);
}

// A kit PNG with one more chunk right after its header.
std::string png_with_chunk(const std::string &name, const std::string &chunk)
{
    std::string png = kit_file(name);
    return png.substr(0, png_ihdr_end) + chunk + png.substr(png_ihdr_end);
}

// A zTXt chunk whose text inflates to size bytes.
std::string ztxt_bomb(size_t size)
{
    std::string zeros(size, '\0');
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::string out(packed, '\0');
    compress2(reinterpret_cast<Bytef *>(out.data()), &packed, reinterpret_cast<const Bytef *>(zeros.data()),
              static_cast<uLong>(size), Z_BEST_COMPRESSION);
    out.resize(packed);
    return png_chunk("zTXt", std::string("Comment\0\0", 9) + out);
}

// A kit JPEG with the frame header's height and width replaced.
std::string jpeg_with_size(const std::string &name, uint16_t width, uint16_t height)
{
    std::string jpeg = kit_file(name);
    size_t sof = jpeg.find("\xff\xc0");
    if (sof == std::string::npos)
        return jpeg;
    // Marker, length (2), precision (1), then height and width, big-endian.
    jpeg[sof + 5] = static_cast<char>(height >> 8);
    jpeg[sof + 6] = static_cast<char>(height);
    jpeg[sof + 7] = static_cast<char>(width >> 8);
    jpeg[sof + 8] = static_cast<char>(width);
    return jpeg;
}

// A small valid PNG whose second chunk's length field claims far more than the file holds: the
// chunk's type and a few bytes of it, then the rest of the picture.
std::string png_claiming_huge_chunk(const char *type)
{
    constexpr uint32_t claimed = 1644167205; // bytes
    constexpr int side = 4;                  // pixels
    temp_dir dir;
    write_png(dir.path + "/small.png", side, side, PNG_COLOR_TYPE_RGB, 8, std::vector<uint16_t>(side * side * 3, 0x40));
    std::string png = read_bytes(dir.path + "/small.png");
    return png.substr(0, png_ihdr_end) + be32(claimed) + type + std::string("Comment\0\0", 9) +
           png.substr(png_ihdr_end);
}

// A kit JPEG with two bytes that belong to no marker ahead of its scan, as some editors write.
std::string jpeg_with_stray_bytes(const std::string &name)
{
    std::string jpeg = kit_file(name);
    size_t sos = jpeg.find("\xff\xda");
    return sos == std::string::npos ? jpeg : jpeg.substr(0, sos) + "\x12\x34" + jpeg.substr(sos);
}

// A kit PNG with one byte of its first image data chunk changed: its CRC no longer matches.
std::string png_corrupt_data(const std::string &name)
{
    std::string png = kit_file(name);
    size_t idat = png.find("IDAT");
    if (idat != std::string::npos)
        png[idat + 4 + 10] = static_cast<char>(png[idat + 4 + 10] ^ 0x55);
    return png;
}

// A JPEG of the given size.
std::string jpeg_of_size(int w, int h)
{
    temp_dir dir;
    std::vector<uint8_t> samples(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<uint8_t>(i * 7);
    write_jpeg(dir.path + "/photo.jpg", w, h, 3, samples);
    return read_bytes(dir.path + "/photo.jpg");
}

// A JPEG far smaller than any scene showing a photo needs.
std::string tiny_jpeg()
{
    temp_dir dir;
    write_jpeg(dir.path + "/tiny.jpg", tiny_side, tiny_side, 3, std::vector<uint8_t>(tiny_side * tiny_side * 3, 0x80));
    return read_bytes(dir.path + "/tiny.jpg");
}

std::string tone_bytes(int32_t rate, int32_t channels, bool id3)
{
    std::vector<uint8_t> mp3 = soundfiles_tone_mp3({rate, channels, rate * tone_ms / 1000, tone_hz, id3});
    return {mp3.begin(), mp3.end()};
}

std::vector<std::string> program(bool realtime)
{
    return {realtime ? VKR_DEMO : VKR_OFFLINE};
}

// The left channel of what the disk audio driver wrote.
std::vector<int16_t> left_channel(const std::string &path)
{
    std::string bytes = read_bytes(path);
    std::vector<int16_t> left;
    for (size_t i = 0; i + bytes_per_frame <= bytes.size(); i += bytes_per_frame)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return left;
}

} // namespace

TEST(BadInput, BrokenFilesEndWithOneLineInBoundedMemory)
{
    struct badcase {
        const char *name;
        bool realtime;        // the real-time program with its soundtrack; else the offline one
        const char *file;     // the kit file replaced
        std::string bytes;    // its new content
        bool remove;          // removed instead
        const char *message;  // the one "Couldn't" line
        bool prefix;          // message is only the line's start
        const char *stop = nullptr; // a later picture removed: a run that loads file ends there
        const char *warning = nullptr; // a line printed before, when file loads with a warning
        long loaded_kb = 0;   // pixels of the replaced picture when it loads, KiB
    };
    // Pictures that load (the huge chunk is skipped) show it by failing on the last one instead.
    const char *const last = "endscreen.png";
    const char *const last_missing = "Couldn't load data/endscreen.png\n";
    const badcase cases[] = {
        {"jpeg missing", false, "shipyard1.jpg", "", true, "Couldn't load data/shipyard1.jpg\n", false},
        {"png empty", false, "assembly.png", "", false, "Couldn't load data/assembly.png\n", false},
        {"jpeg empty", false, "shipyard1.jpg", "", false, "Couldn't load data/shipyard1.jpg\n", false},
        {"png truncated", false, "assembly.png", kit_file("assembly.png").substr(0, kit_file("assembly.png").size() / 2),
         false, "Couldn't load data/assembly.png\n", false},
        {"jpeg truncated", false, "shipyard1.jpg",
         kit_file("shipyard1.jpg").substr(0, kit_file("shipyard1.jpg").size() / 2), false, last_missing, false,
         last, "Premature end of JPEG file\n"},
        {"jpeg with two stray bytes before its scan", false, "eye.jpg", jpeg_with_stray_bytes("eye.jpg"), false,
         last_missing, false, last, "Corrupt JPEG data: 2 extraneous bytes before marker 0xda\n"},
        {"png image data corrupt", false, "assembly.png", png_corrupt_data("assembly.png"), false,
         "Couldn't load data/assembly.png\n", false},
        {"jpeg height zero", false, "shipyard1.jpg", jpeg_with_size("shipyard1.jpg", 400, 0), false,
         "Couldn't load data/shipyard1.jpg\n", false},
        {"png beyond the side limit", false, "assembly.png", png_header_only(100000, 100000), false,
         "Couldn't load data/assembly.png\n", false},
        {"png at the side limit, cut", false, "assembly.png", png_header_only(16384, 16384), false,
         "Couldn't load data/assembly.png\n", false},
        {"jpeg beyond the side limit", false, "shipyard1.jpg", jpeg_with_size("shipyard1.jpg", 65000, 65000), false,
         "Couldn't load data/shipyard1.jpg\n", false},
        {"jpeg at the side limit, cut", false, "shipyard1.jpg", jpeg_with_size("shipyard1.jpg", 16384, 16384), false,
         last_missing, false, last, nullptr, 16384 * 16384 / 256},
        {"laptop photo at 640x480, larger than the kit's: passes the size check", true, "laptop1.jpg",
         jpeg_of_size(640, 480), false, "Couldn't open MP3 file data/morvane.mp3\n", false, "morvane.mp3", nullptr,
         640 * 480 / 256},
        {"picture too small for its scene", false, "shipyard1.jpg", tiny_jpeg(), false,
         "Couldn't use data/shipyard1.jpg: it is 8x8, ", true},
        {"png with a 32 MiB text chunk", false, "assembly.png",
         png_with_chunk("assembly.png", png_chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(32 << 20, 'x'))),
         false, last_missing, false, last},
        {"png with a text chunk inflating to 256 MiB", false, "assembly.png",
         png_with_chunk("assembly.png", ztxt_bomb(256 << 20)), false, last_missing, false, last},
        {"png claiming a 1.6 GB text chunk", false, "kode.png", png_claiming_huge_chunk("tEXt"), false,
         "Couldn't load data/kode.png\n", false},
        {"png claiming a 1.6 GB compressed text chunk", false, "kode.png", png_claiming_huge_chunk("zTXt"), false,
         "Couldn't load data/kode.png\n", false},
        {"png claiming a 1.6 GB colour profile", false, "kode.png", png_claiming_huge_chunk("iCCP"), false,
         "Couldn't load data/kode.png\n", false},
        {"png claiming a 1.6 GB unknown chunk", false, "kode.png", png_claiming_huge_chunk("juNk"), false,
         "Couldn't load data/kode.png\n", false},
        {"soundtrack empty", true, "morvane.mp3", "", false, "Couldn't open MP3 file data/morvane.mp3\n", false},
        {"soundtrack is a picture", true, "morvane.mp3", kit_file("assembly.png"), false,
         "Couldn't open MP3 file data/morvane.mp3\n", false},
        {"soundtrack cut inside its first frame", true, "morvane.mp3", tone_bytes(44100, 2, false).substr(0, 200),
         false, "Couldn't open MP3 file data/morvane.mp3\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        copy_kit(dir.path, true);
        std::string target = dir.path + "/data/" + c.file;
        fs::remove(target);
        if (!c.remove)
            write_bytes(target, c.bytes);
        if (c.stop)
            fs::remove(dir.path + "/data/" + c.stop);
        process_result r = run_process(program(c.realtime), dir.path,
                                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk",
                                        "SDL_DISKAUDIOFILE=" + dir.path + "/played.raw"},
                                       run_limit);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1) << r.err;
        size_t at = r.err.rfind("Couldn't");
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Couldn't"), at) << r.err;
        std::string line = r.err.substr(at);
        if (c.warning) {
            EXPECT_EQ(r.err.substr(0, at), c.warning);
        }
        if (measure_memory) {
            EXPECT_LT(r.peak_rss_kb, memory_limit_kb + c.loaded_kb);
        }
        printf("%s: %.2f s, peak %ld KiB\n", c.name, r.seconds, r.peak_rss_kb);
        if (c.prefix)
            EXPECT_EQ(line.substr(0, strlen(c.message)), c.message) << r.err;
        else
            EXPECT_EQ(line, c.message) << r.err;
    }
}

// libpng's own set of files that made readers allocate what their chunks claim: each is refused
// or loaded in place of kode.png as quickly and in as little memory as any other bad picture.
TEST(BadInput, LibpngCrashersAreRefusedOrLoadedInBoundedMemory)
{
    const fs::path crashers = fs::path(VKR_LIBPNG_SOURCE) / "contrib/testpngs/crashers";
    ASSERT_TRUE(fs::is_directory(crashers))
        << "libpng's test files are missing: run scripts/pngsuite.sh CACHE_FOLDER and configure with "
           "-DVKR_LIBPNG_SOURCE=<the folder it prints>";
    int32_t files = 0;
    for (const auto &entry : fs::directory_iterator(crashers)) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        files++;
        temp_dir dir;
        copy_kit(dir.path, false);
        fs::copy_file(entry.path(), dir.path + "/data/kode.png", fs::copy_options::overwrite_existing);
        // A crasher that loads shows it by the run failing on the last picture instead.
        fs::remove(dir.path + "/data/endscreen.png");
        process_result r = run_process(program(false), dir.path, {"SDL_VIDEODRIVER=dummy"}, run_limit);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1) << r.err;
        if (measure_memory) {
            EXPECT_LT(r.peak_rss_kb, memory_limit_kb);
        }
        size_t at = r.err.find("Couldn't");
        ASSERT_NE(at, std::string::npos) << r.err;
        std::string line = r.err.substr(at);
        EXPECT_TRUE(line == "Couldn't load data/kode.png\n" || line == "Couldn't load data/endscreen.png\n") << r.err;
        printf("%s: %s, %.2f s, peak %ld KiB\n", entry.path().filename().c_str(),
               line == "Couldn't load data/kode.png\n" ? "refused" : "loaded", r.seconds, r.peak_rss_kb);
    }
    EXPECT_GT(files, 0);
}

// Soundtracks that are not 44100 Hz stereo, tagged or cut short: the device must receive the
// tone at its own pitch and length (resampled, or duplicated to both channels), never sped up or
// slowed down; a format the decoder cannot convert may be refused with one line instead.
TEST(BadInput, SoundtracksPlayAtTheirOwnSpeedOrAreRefused)
{
    struct soundcase {
        const char *name;
        std::string bytes;
        int32_t tone_ms;      // length of the tone in the file
        bool may_refuse;
    };
    std::string stereo = tone_bytes(44100, 2, false);
    const soundcase cases[] = {
        {"ID3 tag ahead", tone_bytes(44100, 2, true), tone_ms, false},
        {"cut after half its frames", stereo.substr(0, stereo.size() / 2), tone_ms / 2, false},
        {"mono 44100 Hz", tone_bytes(44100, 1, false), tone_ms, false},
        {"mono 22050 Hz", tone_bytes(22050, 1, false), tone_ms, true},
        {"stereo 48000 Hz", tone_bytes(48000, 2, false), tone_ms, true},
        {"stereo 32000 Hz", tone_bytes(32000, 2, false), tone_ms, true},
        {"mono 8000 Hz", tone_bytes(8000, 1, false), tone_ms, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        temp_dir dir;
        copy_kit(dir.path, false);
        write_bytes(dir.path + "/data/morvane.mp3", c.bytes);
        const std::string played_path = dir.path + "/played.raw";
        background_process demo(program(true), dir.path,
                                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played_path,
                                  "SDL_DISKAUDIODELAY=" + std::to_string(disk_delay_ms)});
        // The device plays silence until the start-up ends: collect the tone and one second of
        // the silence after it, counted from the first loud sample.
        auto loud = [](int16_t v) { return v > sound_threshold || v < -sound_threshold; };
        const auto wanted = static_cast<ptrdiff_t>(c.tone_ms + 1000) * device_rate / 1000;
        auto enough = [&] {
            std::vector<int16_t> left = left_channel(played_path);
            auto first = std::find_if(left.begin(), left.end(), loud);
            return first != left.end() && left.end() - first >= wanted;
        };
        auto until = std::chrono::steady_clock::now() + collect_limit;
        while (demo.running() && std::chrono::steady_clock::now() < until && !(fs::exists(played_path) && enough()))
            std::this_thread::sleep_for(50ms);
        if (!demo.running()) {
            process_result r = demo.wait(stop_limit);
            EXPECT_TRUE(c.may_refuse) << r.err;
            EXPECT_EQ(r.status, 1);
            size_t at = r.err.find("Couldn't");
            ASSERT_NE(at, std::string::npos) << r.err;
            EXPECT_EQ(r.err.substr(at), "Couldn't open MP3 file data/morvane.mp3\n");
            continue;
        }
        demo.signal(SIGTERM);
        EXPECT_EQ(demo.wait(stop_limit).status, 0);

        std::vector<int16_t> left = left_channel(played_path);
        auto first = std::find_if(left.begin(), left.end(), loud);
        ASSERT_NE(first, left.end()) << "only silence was played";
        auto last = std::find_if(left.rbegin(), left.rend(), loud).base();
        double seconds = static_cast<double>(last - first) / device_rate;
        int32_t crossings = 0;
        for (auto p = first + 1; p < last; ++p)
            crossings += (*p < 0) != (*(p - 1) < 0);
        double hz = crossings / 2.0 / seconds;
        // A wrong rate halves or doubles both; the encoder's ramps cost a few milliseconds.
        EXPECT_NEAR(seconds, c.tone_ms / 1000.0, 0.05 * c.tone_ms / 1000.0);
        EXPECT_NEAR(hz, tone_hz, 0.02 * tone_hz);
    }
}

// A frame file that cannot be written (a folder stands in its place) is skipped: the offline run
// goes on and writes every other frame, to the end of its stretch.
TEST(BadInput, UnwritableFrameIsSkipped)
{
    temp_dir dir;
    copy_kit(dir.path, false);
    fs::create_directory(dir.path + "/0003.pnm");
    // The first second is enough to see the frames after it written.
    process_result r = run_process({VKR_OFFLINE, "--end", "1000"}, dir.path, {"SDL_VIDEODRIVER=dummy"}, 120s);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_directory(dir.path + "/0003.pnm"));
    for (const char *name : {"/0002.pnm", "/0004.pnm", "/0024.pnm"})
        EXPECT_TRUE(fs::is_regular_file(dir.path + name)) << name;
    EXPECT_FALSE(fs::exists(dir.path + "/0025.pnm"));
}
