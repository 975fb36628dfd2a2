// VKr-ostrel-capture: records the demo as one MP4 (H.264 yuv420p at 25 frames a second, AAC).
// Runs the offline program on the stretch asked for (its --start and --end) in a scratch folder,
// feeds each finished frame to ffmpeg through a pipe and deletes it; the sound is the music
// module's own output for the same stretch.
// Usage: VKr-ostrel-capture [options]; --help lists them.
//
// Alignment: sound sample frame k is music time k / 44.1 ms, and music time is picture time.
// The offline frame n shows picture time 40 (n + 1) ms; the video frame at time T shows picture
// time start + T. Picture time 0 comes before the first frame: the screen is still black then.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "child.h"
#include "framefile.h"
#include "production/production.h"
#include "runtime/platform.h"
#include "sound.h"

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

namespace {

constexpr int32_t step_ms = reference_offline_step_ms; // picture time per offline frame
constexpr int32_t frames_per_second = 1000 / step_ms;
constexpr int32_t max_scale = 3;                     // largest integer upscaling factor
constexpr int32_t rgb_bytes = 3;
constexpr auto poll_interval = std::chrono::milliseconds(2);   // wait for the next frame file
constexpr auto progress_interval = std::chrono::milliseconds(250);
constexpr int32_t max_ahead = 32;                    // frame files on disk before the renderer waits
constexpr int32_t progress_width = 30;               // characters of the bar
constexpr const char *offline_name = "VKr-ostrel-offline";
constexpr const char *default_output = "VKr-ostrel.mp4";
constexpr const char *video_quality = "18";          // x264's constant rate factor
constexpr const char *audio_bitrate = "192k";

volatile sig_atomic_t interrupted = 0;

void on_interrupt(int)
{
    interrupted = 1;
}

struct options {
    std::string output = default_output;
    std::string data = "data";
    std::string offline;
    int32_t scale = 1;
    int32_t start = 0;
    int32_t end = -1; // -1: the end of the demo
    bool quiet = false;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
struct scratch_folder {
    scratch_folder()
    {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "VKr-ostrel-capture-XXXXXX").string();
        if (!ec && mkdtemp(pattern.data()))
            path = pattern;
    }
    ~scratch_folder()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;
    std::string path; // empty when it could not be made
};

// The progress bar on standard error: share done, frames, speed and the time left.
struct progress_bar {
    bool on = true;
    int32_t total = 0;
    steady::time_point began = steady::now();
    steady::time_point shown{};

    void update(int32_t done, bool last)
    {
        steady::time_point now = steady::now();
        if (!on || (!last && now - shown < progress_interval))
            return;
        shown = now;
        double seconds = std::chrono::duration<double>(now - began).count();
        double rate = seconds > 0 ? done / seconds : 0;
        int32_t filled = total > 0 ? done * progress_width / total : progress_width;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(progress_width, '-');
        int32_t left = rate > 0 ? static_cast<int32_t>((total - done) / rate + 0.5) : 0;
        int32_t whole = static_cast<int32_t>(seconds + 0.5);
        char when[32];
        if (last)
            snprintf(when, sizeof when, "took %d:%02d", whole / 60, whole % 60);
        else if (rate > 0)
            snprintf(when, sizeof when, "%d:%02d left", left / 60, left % 60);
        else
            snprintf(when, sizeof when, "starting");
        fprintf(stderr, "\r[%s] %3d%%  %d/%d frames  %.1f fps  %s   ", bar.c_str(),
                total > 0 ? done * 100 / total : 100, done, total, rate, when);
        if (last)
            fputc('\n', stderr);
        fflush(stderr);
    }
};

void usage(const char *program)
{
    fprintf(stderr,
            "Usage: %s [options]\n"
            "  -o, --output FILE    the MP4 to write (default %s)\n"
            "  --scale N            enlarge the picture N times, nearest neighbour (1, 2 or 3; default 1)\n"
            "  --start MS           first picture time to capture, ms (default 0)\n"
            "  --end MS             picture time at which the capture ends, ms (default: the demo's end)\n"
            "  --data DIR           the demo's data folder (default data)\n"
            "  --offline PROGRAM    the offline program (default: %s beside this tool, else this build's)\n"
            "  -q, --quiet          no progress bar and no summary\n",
            program, default_output, offline_name);
}

// Reads a whole non-negative number of at most nine digits; false otherwise.
bool parse_number(const char *text, int32_t &value)
{
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 999'999'999)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Fills o from argv; false after printing the usage.
bool parse_options(int argc, char *argv[], options &o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        bool ok = true;
        if (a == "-q" || a == "--quiet")
            o.quiet = true;
        else if ((a == "-o" || a == "--output") && has_value)
            o.output = argv[++i];
        else if (a == "--data" && has_value)
            o.data = argv[++i];
        else if (a == "--offline" && has_value)
            o.offline = argv[++i];
        else if (a == "--scale" && has_value)
            ok = parse_number(argv[++i], o.scale) && o.scale >= 1 && o.scale <= max_scale;
        else if (a == "--start" && has_value)
            ok = parse_number(argv[++i], o.start);
        else if (a == "--end" && has_value)
            ok = parse_number(argv[++i], o.end);
        else
            ok = false;
        if (!ok) {
            usage(argv[0]);
            return false;
        }
    }
    return true;
}

// Picture time of the offline program's last frame plus one step: the frame loop ends with the
// frame whose time reaches the timeline's last row, and that frame is shown for a whole step.
int32_t demo_end()
{
    int32_t last = 0;
    for (const timelinerow *row = timeline; row->function; row++)
        last = row->time;
    return (last + step_ms - 1) / step_ms * step_ms + step_ms;
}

// The offline program: the one asked for, else the one beside this tool, else this build's.
std::string offline_program(const options &o)
{
    if (!o.offline.empty())
        return fs::absolute(o.offline).string();
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = self.parent_path() / offline_name;
        if (access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return VKR_CAPTURE_OFFLINE;
}

// ffmpeg's arguments: raw RGB frames on standard input, the raw sound file, one MP4 out.
std::vector<std::string> ffmpeg_arguments(const std::string &ffmpeg, const options &o, const std::string &sound)
{
    const char *sound_format = std::endian::native == std::endian::little ? "s16le" : "s16be";
    // Converting to BT.709 at the source size keeps the upscaled pixels' edges sharp; with
    // flags=neighbor every enlarged pixel is a solid block.
    std::string filter = "scale=out_color_matrix=bt709:out_range=tv";
    if (o.scale > 1)
        filter = "scale=w=iw*" + std::to_string(o.scale) + ":h=ih*" + std::to_string(o.scale)
            + ":flags=neighbor:out_color_matrix=bt709:out_range=tv";
    return {ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
            "-f", "rawvideo", "-pixel_format", "rgb24",
            "-video_size", std::to_string(screenwidth) + "x" + std::to_string(screenheight),
            "-framerate", std::to_string(frames_per_second), "-i", "pipe:0",
            "-f", sound_format, "-ar", std::to_string(sound_rate), "-ac", std::to_string(sound_channels),
            "-i", sound,
            "-map", "0:v", "-map", "1:a", "-vf", filter,
            "-c:v", "libx264", "-preset", "medium", "-crf", video_quality, "-pix_fmt", "yuv420p",
            "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
            "-c:a", "aac", "-b:a", audio_bitrate,
            "-movflags", "+faststart", o.output};
}

// Waits until offline frame n is complete (the next one exists, or the program has ended),
// deleting the complete frames before it. False when the program ended without it or the
// capture was interrupted.
bool await_frame(child_process &offline, const std::string &folder, int32_t n, int32_t &unread)
{
    for (;;) {
        if (interrupted)
            return false;
        // Read the program's state first: a frame seen after it ended is whole.
        bool ended = offline.ended(false);
        std::error_code ec;
        while (unread < n && (ended || fs::exists(folder + "/" + framefile_name(unread + 1), ec))) {
            fs::remove(folder + "/" + framefile_name(unread), ec);
            unread++;
        }
        if (unread == n && fs::exists(folder + "/" + framefile_name(n + 1), ec))
            return true;
        if (ended)
            return unread == n && fs::exists(folder + "/" + framefile_name(n), ec);
        std::this_thread::sleep_for(poll_interval);
    }
}

// Holds the offline program while max_ahead frames after frame n wait on disk, so that a slow
// encoder never lets the frame files pile up; lets it go on once the encoder has caught up.
void pace_offline(child_process &offline, const std::string &folder, int32_t n, bool &held)
{
    std::error_code ec;
    bool far_ahead = fs::exists(folder + "/" + framefile_name(n + max_ahead), ec);
    if (far_ahead != held)
        offline.signal(far_ahead ? SIGSTOP : SIGCONT);
    held = far_ahead;
}

// Ends the offline program at once (the frames it would still write are not wanted) and
// deletes the frame files it leaves, so that none waits on disk for the encoder to finish.
void stop_offline(child_process &offline, const std::string &folder)
{
    offline.signal(SIGKILL);
    offline.ended(true);
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".pnm")
            fs::remove(entry.path(), ec);
}

// The capture itself; returns the exit status.
int capture(const options &o)
{
    const int32_t start = o.start / step_ms * step_ms;
    const int32_t end = std::min((o.end < 0 ? demo_end() : o.end + step_ms - 1) / step_ms * step_ms, demo_end());
    if (start >= end) {
        fprintf(stderr, "Couldn't capture: the range %d..%d ms holds no frame (the demo ends at %d ms)\n",
                o.start, o.end, demo_end());
        return 1;
    }
    std::error_code ec;
    if (!fs::is_directory(o.data, ec)) {
        fprintf(stderr, "Couldn't find the data folder %s\n", o.data.c_str());
        return 1;
    }
    std::string ffmpeg = child_find_in_path("ffmpeg");
    if (ffmpeg.empty()) {
        fprintf(stderr, "Couldn't find ffmpeg in PATH\n");
        return 1;
    }
    std::string program = offline_program(o);
    if (access(program.c_str(), X_OK) != 0) {
        fprintf(stderr, "Couldn't find the offline program %s\n", program.c_str());
        return 1;
    }

    scratch_folder scratch;
    if (scratch.path.empty()) {
        fprintf(stderr, "Couldn't make a scratch folder\n");
        return 1;
    }
    const std::string frames = scratch.path + "/frames";
    const std::string sound = scratch.path + "/sound.raw";
    fs::create_directory(frames, ec);
    if (!ec)
        fs::create_directory_symlink(fs::absolute(o.data), frames + "/data", ec);
    if (ec) {
        fprintf(stderr, "Couldn't link %s into %s: %s\n", o.data.c_str(), frames.c_str(), ec.message().c_str());
        return 1;
    }
    if (!sound_capture(o.data, start, end, sound))
        return 1;

    // The renderer first: if it cannot start, ffmpeg has not made the output yet. It draws the
    // stretch's frames only (picture time 0 is black, no frame of its own).
    const int32_t first_picture = std::max(start, step_ms);
    const std::vector<std::string> offline_argv = {program, "--start", std::to_string(first_picture), "--end",
                                                   std::to_string(std::max(end - step_ms, first_picture))};
    child_process offline;
    if (!offline.start(offline_argv, frames, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, false)) {
        fprintf(stderr, "Couldn't run %s: %s\n", program.c_str(), strerror(errno));
        return 1;
    }
    child_process encoder;
    if (!encoder.start(ffmpeg_arguments(ffmpeg, o, sound), "", {}, true)) {
        fprintf(stderr, "Couldn't run %s: %s\n", ffmpeg.c_str(), strerror(errno));
        return 1;
    }

    const int32_t count = (end - start) / step_ms;
    progress_bar bar;
    bar.on = !o.quiet;
    bar.total = count;
    std::vector<uint8_t> rgb;
    int32_t unread = first_picture / step_ms - 1; // the first frame the offline program writes
    bool held = false;
    const std::string output = o.output;
    auto fail = [&](const char *what, int32_t frame) {
        fprintf(stderr, "%sCouldn't %s frame %d", bar.on ? "\n" : "", what, frame);
        if (interrupted)
            fprintf(stderr, ": interrupted\n");
        else if (offline.ended(false) && offline.status != 0)
            fprintf(stderr, ": %s ended with status %d\n", offline_name, offline.status);
        else if (encoder.ended(false))
            fprintf(stderr, ": ffmpeg ended with status %d\n", encoder.status);
        else
            fputc('\n', stderr);
        encoder.close_input();
        stop_offline(offline, frames);
        encoder.ended(true);
        fs::remove(output, ec);
        return 1;
    };
    // While ffmpeg is busy, keep the renderer no more than max_ahead frames ahead of it.
    int32_t last_read = -1;
    auto pace = [&] { pace_offline(offline, frames, last_read, held); };
    for (int32_t i = 0; i < count; i++) {
        const int32_t picture = start + i * step_ms;
        if (picture == 0) {
            rgb.assign(static_cast<size_t>(screenwidth) * screenheight * rgb_bytes, 0);
        } else {
            const int32_t n = picture / step_ms - 1;
            if (!await_frame(offline, frames, n, unread))
                return fail("render", n);
            const std::string name = frames + "/" + framefile_name(n);
            if (!framefile_read(name, screenwidth, screenheight, rgb))
                return fail("read", n);
            fs::remove(name, ec);
            unread = n + 1;
            last_read = n;
            pace();
        }
        if (!encoder.write_input(rgb.data(), rgb.size(), pace, poll_interval))
            return fail("encode", i);
        bar.update(i + 1, false);
    }
    stop_offline(offline, frames);
    encoder.close_input();
    encoder.ended(true);
    if (encoder.status != 0) {
        fprintf(stderr, "%sCouldn't encode %s: ffmpeg ended with status %d\n", bar.on ? "\n" : "",
                output.c_str(), encoder.status);
        fs::remove(output, ec);
        return 1;
    }
    bar.update(count, true);
    if (!o.quiet) {
        double seconds = std::chrono::duration<double>(steady::now() - bar.began).count();
        printf("Wrote %s: %d frames of %dx%d, picture time %d..%d ms, %.1f frames a second\n",
               output.c_str(), count, screenwidth * o.scale, screenheight * o.scale, start, end,
               seconds > 0 ? count / seconds : 0.0);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    options o;
    if (!parse_options(argc, argv, o))
        return 1;
    // A reader that goes away shows as a failed write, not as the end of this process.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction sa = {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    return capture(o);
}
