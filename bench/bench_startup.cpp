// bench_startup: how long the demo takes to show its first frame, against the floor of decoding
// its 224 pictures with libpng and libjpeg-turbo alone on one thread, measured in the same run.
// Times, each the median of the runs: the floor, and the same libraries on every core; buffer_load
// over the list on one thread; the parallel loader; production_startup and the first frame in
// this process; and, when given the offline program, the real program from exec until it
// creates its first frame file, from exec until it ends in a folder without data/ (what happens
// before its main), and the difference of the two: from its main to its first frame.
// Usage (in a folder with data/): bench_startup [offline_program] [runs]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "production/loader.h"
#include "runtime/main.h"
#include "runtime/platform.h"

namespace fs = std::filesystem;

namespace {

using bench_clock = std::chrono::steady_clock;

constexpr int32_t default_runs = 7;
constexpr int32_t child_poll_ms = 100;       // how often the wait for a frame checks the child
constexpr int32_t child_limit_ms = 60000;    // a program that shows nothing by then has failed
constexpr size_t event_buffer_size = 4096;   // bytes of inotify events read at once

double ms_since(bench_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(bench_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int32_t picture_count()
{
    int32_t n = 0;
    while (picture_filenames[n])
        n++;
    return n;
}

std::string data_path(const char *name)
{
    return std::string("data/") + name;
}

// libpng's simplified reader into 32-bit BGRA, nothing else; false on failure.
bool decode_png(const std::string &path)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// libjpeg-turbo straight into 32-bit BGRX rows. Its standard error handler ends the process
// on a broken file, which is fine for a benchmark of a good kit.
bool decode_jpeg(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    std::vector<JSAMPLE> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(file);
    return true;
}

// Decodes picture i with the libraries alone; ends the benchmark if it fails.
void decode_alone(int32_t i)
{
    std::string path = data_path(picture_filenames[i]);
    bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    if (!(png ? decode_png(path) : decode_jpeg(path))) {
        fprintf(stderr, "Couldn't decode %s\n", path.c_str());
        exit(1);
    }
}

// The floor: every picture decoded by the libraries alone, one after another.
double time_floor(int32_t count)
{
    auto t0 = bench_clock::now();
    for (int32_t i = 0; i < count; i++)
        decode_alone(i);
    return ms_since(t0);
}

// The same with one thread per core taking the next picture, as the program's loader does:
// what decoding on every core costs at best.
double time_floor_parallel(int32_t count)
{
    std::atomic<int32_t> next{0};
    auto work = [&] {
        for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            decode_alone(i);
    };
    auto t0 = bench_clock::now();
    {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < std::thread::hardware_concurrency(); t++)
            helpers.emplace_back(work);
        work();
    }
    return ms_since(t0);
}

// The program's own reader over the list on one thread.
double time_sequential(int32_t count)
{
    std::vector<buffer *> out(count, nullptr);
    auto t0 = bench_clock::now();
    for (int32_t i = 0; i < count; i++)
        out[i] = buffer_load(data_path(picture_filenames[i]).c_str());
    double ms = ms_since(t0);
    for (buffer *b : out)
        buffer_free(b);
    return ms;
}

double time_parallel(int32_t count)
{
    std::vector<buffer *> out(count, nullptr);
    auto t0 = bench_clock::now();
    int32_t failed = loader_load(picture_filenames, count, platform_data_places, out.data());
    double ms = ms_since(t0);
    for (buffer *b : out)
        buffer_free(b);
    if (failed >= 0) {
        fprintf(stderr, "Couldn't load data/%s\n", picture_filenames[failed]);
        exit(1);
    }
    return ms;
}

// production_startup and the first offline frame into a screen of our own.
double time_first_frame()
{
    std::vector<uint32_t> screen(static_cast<size_t>(screenwidth) * screenheight, 0);
    auto t0 = bench_clock::now();
    program_startup();
    screenbuffer = {screen.data(), screenwidth, screenheight};
    curtime = reference_offline_step_ms;
    timelinepos = 0;
    quit = 0;
    timeline_walk(timeline, &timelinepos, curtime);
    effectlist_run(effectlist, curtime);
    double ms = ms_since(t0);
    production_shutdown();
    return ms;
}

// Starts the offline program in dir with its output thrown away; the child's pid, -1 on failure.
pid_t start_program(const std::string &program, const char *dir)
{
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull < 0 || chdir(dir) != 0)
            _exit(127);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// The offline program started in an empty folder, until it has ended on the first missing
// picture: starting the process and loading its libraries, which happens before its main.
double time_program_without_data(const std::string &program)
{
    char dirname[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(dirname))
        return -1.0;
    auto t0 = bench_clock::now();
    pid_t pid = start_program(program, dirname);
    int status = 0;
    double ms = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 1
                    ? ms_since(t0)
                    : -1.0;
    fs::remove_all(dirname);
    return ms;
}

// The offline program started in a folder of its own (data/ linked to ours) until the first
// file appears there, which it creates as soon as its first frame is drawn. Negative on failure.
double time_program(const std::string &program, const fs::path &data)
{
    char dirname[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(dirname))
        return -1.0;
    fs::path dir = dirname;
    fs::create_directory_symlink(data, dir / "data");
    int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, dirname, IN_CREATE) < 0) {
        fs::remove_all(dir);
        return -1.0;
    }

    auto t0 = bench_clock::now();
    pid_t pid = start_program(program, dirname);
    double ms = -1.0;
    while (pid > 0 && ms < 0.0 && ms_since(t0) < child_limit_ms) {
        pollfd p = {watch, POLLIN, 0};
        if (poll(&p, 1, child_poll_ms) > 0) {
            alignas(inotify_event) char events[event_buffer_size];
            if (read(watch, events, sizeof events) > 0)
                ms = ms_since(t0);
        } else if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1; // ended without a frame
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(watch);
    fs::remove_all(dir);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    std::string program = argc > 1 && argv[1][0] ? fs::absolute(argv[1]).string() : "";
    int32_t runs = argc > 2 ? atoi(argv[2]) : default_runs;
    if (runs < 1) {
        fprintf(stderr, "Usage: %s [offline_program] [runs]\n", argv[0]);
        return 1;
    }
    const int32_t count = picture_count();
    const fs::path data = fs::absolute("data");

    // Interleaved, so that the machine's slow and quiet moments fall on every measurement alike.
    std::vector<double> floor, floor_parallel, sequential, parallel, first_frame, exec_to_frame, exec_to_exit, main_to_frame;
    time_floor(count); // warms the page cache
    for (int32_t r = 0; r < runs; r++) {
        floor.push_back(time_floor(count));
        floor_parallel.push_back(time_floor_parallel(count));
        sequential.push_back(time_sequential(count));
        parallel.push_back(time_parallel(count));
        first_frame.push_back(time_first_frame());
        if (!program.empty()) {
            double ms = time_program(program, data);
            if (ms < 0.0) {
                fprintf(stderr, "Couldn't time %s: no frame file appeared\n", program.c_str());
                return 1;
            }
            exec_to_frame.push_back(ms);
            double before_main = time_program_without_data(program);
            if (before_main < 0.0) {
                fprintf(stderr, "Couldn't time %s without data: it did not end with status 1\n", program.c_str());
                return 1;
            }
            exec_to_exit.push_back(before_main);
            main_to_frame.push_back(ms - before_main);
        }
    }

    double f = median(floor);
    printf("%d pictures, %d runs, medians; ratios against the floor of the same run\n", count, runs);
    printf("| measurement | ms | / floor |\n|---|---:|---:|\n");
    printf("| floor: libpng and libjpeg-turbo alone, one thread | %.1f | 1.00 |\n", f);
    printf("| libpng and libjpeg-turbo alone, %u cores | %.1f | %.2f |\n", std::thread::hardware_concurrency(),
           median(floor_parallel), median(floor_parallel) / f);
    printf("| buffer_load, one thread | %.1f | %.2f |\n", median(sequential), median(sequential) / f);
    printf("| loader_load, %u cores | %.1f | %.2f |\n", std::thread::hardware_concurrency(), median(parallel),
           median(parallel) / f);
    printf("| production_startup and the first frame, in process | %.1f | %.2f |\n", median(first_frame),
           median(first_frame) / f);
    if (!program.empty()) {
        printf("| offline program, exec to its first frame file | %.1f | %.2f |\n", median(exec_to_frame),
               median(exec_to_frame) / f);
        printf("| offline program, exec to its end without data/ (before its main) | %.1f | %.2f |\n",
               median(exec_to_exit), median(exec_to_exit) / f);
        printf("| offline program, its main to its first frame file (the difference) | %.1f | %.2f |\n",
               median(main_to_frame), median(main_to_frame) / f);
    }
    return 0;
}
