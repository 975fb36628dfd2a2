// kit: paints every picture of the production, writes it as PNG or JPEG under its name, runs
// the soundtrack on a second thread meanwhile, and stamps the folder when all is written.

#include "datakit.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "canvas.h"
#include "graphics.h"
#include "photos.h"
#include "production/production.h"
#include "soundtrack.h"
#include "type.h"

namespace {

// Fills a data folder: datakit_write removes the old stamp, starts the soundtrack on its own
// thread if asked, then paints and saves the pictures in index order, and writes the stamp after
// both parts have succeeded. For each picture, paint picks the photo or graphics painter by
// extension, to_words packs the canvas and datakit_save encodes it. The order of the pictures
// matters, because the latest photo is carried along as the source for later graphics. The two
// threads share just two atomics, the soundtrack's progress and its result.
constexpr int32_t jpeg_quality = 90;
constexpr int32_t progress_width = 32; // characters of the progress bar
constexpr auto progress_interval = std::chrono::milliseconds(100);

// Photos wider than the screen: the pans and the industry scenes' left-to-right cut need them.
struct widephoto {
    int32_t picture, width, height;
};
// Found by picture index; a photo not listed is painted at renderwidth by renderheight. The beer
// is the one upright entry, narrower than it is high.
const widephoto widephotos[] = {
    {PIC_SHIPYARD1_JPG, 640, 300},    {PIC_FACTORY1_JPG, 560, 300},  {PIC_FACTORY2_JPG, 600, 300},
    {PIC_CRANE1_JPG, 600, 300},       {PIC_FACTORY3_JPG, 600, 300},  {PIC_TRAFFIC9_JPG, 600, 300},
    {PIC_FACTORY4_JPG, 600, 300},     {PIC_CRANE2_JPG, 600, 300},    {PIC_POWERSTATION_JPG, 600, 300},
    {PIC_TRAFFIC10_JPG, 600, 300},    {PIC_LAPINKULTA_JPG, 1200, 300}, {PIC_BEER_JPG, 170, 300},
};

// Chooses both the painter and the file format. The match is case-sensitive, and n > 4 asks for at
// least one character before the extension, which also keeps name + n - 4 inside the string.
bool is_jpeg(const char *name)
{
    size_t n = strlen(name);
    return n > 4 && strcmp(name + n - 4, ".jpg") == 0;
}

canvas paint(int32_t index, const canvas &lastphoto)
{
    if (!is_jpeg(picture_filenames[index]))
        return paint_graphic(index, lastphoto);
    int32_t w = renderwidth, h = renderheight;
    for (const widephoto &p : widephotos)
        if (p.picture == index)
            w = p.width, h = p.height;
    return paint_photo(index, w, h);
}

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct file_closer {
    void operator()(FILE *f) const { fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

// libpng reports errors by longjmp; this function holds no C++ objects across it.
int write_png(FILE *f, const uint8_t *rows, int32_t w, int32_t h, bool alpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return -1;
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the first call that can fail in libpng. An error further
    // down returns here with a nonzero value, and both structs are freed; info is not changed
    // after setjmp, so its value is still good then.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    int32_t channels = alpha ? 4 : 3;
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, w * channels bytes apiece, as datakit_save lays them out.
    for (int32_t y = 0; y < h; y++)
        png_write_row(png, rows + static_cast<size_t>(y) * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

// libjpeg's standard error manager ends the process on a failed write, with its message.
void write_jpeg(FILE *f, const uint8_t *rows, int32_t w, int32_t h)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, jpeg_quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter. The
    // const_cast is there because JSAMPROW is not const; the library just reads the row.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t *>(rows + static_cast<size_t>(cinfo.next_scanline) * w * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void draw_progress(int32_t done, int32_t audio, bool with_sound)
{
    // Integer division rounds down, so the bar is full only when done reaches PIC_COUNT: with 224
    // pictures, 112 give 16 marks. The leading \r below redraws the same terminal line.
    int32_t filled = done * progress_width / PIC_COUNT;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(progress_width, '.');
    if (with_sound)
        fprintf(stderr, "\rdatakit: pictures [%s] %3d/%d  soundtrack %3d%%", bar.c_str(), done, PIC_COUNT, audio);
    else
        fprintf(stderr, "\rdatakit: pictures [%s] %3d/%d", bar.c_str(), done, PIC_COUNT);
}

// An existing folder counts as success. mkdir creates just the last part of the path, so its
// parents must exist.
int make_dir(const char *dir)
{
    if (mkdir(dir, 0755) == 0 || errno == EEXIST)
        return 0;
    fprintf(stderr, "Couldn't create the folder %s\n", dir);
    return -1;
}

} // namespace

int datakit_save(const buffer *b, const char *path)
{
    file_ptr f(fopen(path, "wb"));
    if (!f)
        return -1;
    size_t n = static_cast<size_t>(b->width) * b->height;
    // A single pixel that is not fully opaque makes the whole PNG RGBA. For a JPEG the alpha is
    // dropped, not blended.
    bool alpha = false;
    for (size_t i = 0; i < n; i++)
        alpha = alpha || (b->pixels[i] >> 24) != 0xff;
    bool jpeg = is_jpeg(path);
    int32_t channels = alpha && !jpeg ? 4 : 3;
    std::vector<uint8_t> rows(n * channels);
    // Pixels are 0xAARRGGBB, and shifting makes the byte order independent of the machine:
    // 0x80ff4020 becomes 255, 64, 32 and, with four channels, 128.
    for (size_t i = 0; i < n; i++) {
        uint32_t p = b->pixels[i];
        uint8_t *q = &rows[i * channels];
        q[0] = static_cast<uint8_t>(p >> 16), q[1] = static_cast<uint8_t>(p >> 8), q[2] = static_cast<uint8_t>(p);
        if (channels == 4)
            q[3] = static_cast<uint8_t>(p >> 24);
    }
    if (jpeg) {
        write_jpeg(f.get(), rows.data(), b->width, b->height);
        return ferror(f.get()) ? -1 : 0;
    }
    if (write_png(f.get(), rows.data(), b->width, b->height, channels == 4))
        return -1;
    return ferror(f.get()) ? -1 : 0;
}

int datakit_write(const char *dir, bool with_sound, bool progress)
{
    if (make_dir(dir) || !type_ready())
        return -1;
    std::string base = std::string(dir) + "/";
    std::string stamp = base + datakit_stamp;
    remove(stamp.c_str()); // the folder is incomplete until the stamp is written again

    std::atomic<int32_t> audio{0};
    std::atomic<int> soundresult{0};
    std::thread sound;
    // The thread uses base, audio and soundresult by reference, so it must be joined before this
    // function returns.
    if (with_sound)
        sound = std::thread([&] { soundresult = soundtrack_write((base + datakit_soundtrack).c_str(), &audio); });

    // A failed picture sets result and ends the loop instead of returning, since destroying a
    // std::thread that is still joinable terminates the process.
    int result = 0;
    canvas lastphoto(renderwidth, renderheight);
    auto shown = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < PIC_COUNT && result == 0; i++) {
        canvas c = paint(i, lastphoto);
        std::vector<uint32_t> words = to_words(c);
        // The buffer borrows the storage of words, so words must outlive the save.
        buffer b{words.data(), c.width, c.height};
        std::string path = base + picture_filenames[i];
        if (datakit_save(&b, path.c_str())) {
            fprintf(stderr, "%sCouldn't write %s\n", progress ? "\n" : "", path.c_str());
            result = -1;
        }
        // Moving is fine here because c has already been packed and saved.
        if (is_jpeg(picture_filenames[i]))
            lastphoto = std::move(c);
        if (progress && (std::chrono::steady_clock::now() - shown > progress_interval || i + 1 == PIC_COUNT)) {
            draw_progress(i + 1, audio.load(), with_sound);
            shown = std::chrono::steady_clock::now();
        }
    }
    if (sound.joinable()) {
        // Waits in steps just to keep the status line moving; it stops at 100 or on a sound error,
        // and join then waits for the thread's real end.
        while (progress && audio.load() < 100 && soundresult.load() == 0) {
            std::this_thread::sleep_for(progress_interval);
            draw_progress(PIC_COUNT, audio.load(), true);
        }
        sound.join();
        if (progress)
            draw_progress(PIC_COUNT, audio.load(), true);
    }
    if (progress)
        fputc('\n', stderr);
    if (result || soundresult.load())
        return -1;
    // Without sound the old stamp stays removed and no new one is written, so the folder still
    // counts as incomplete.
    if (with_sound) {
        file_ptr f(fopen(stamp.c_str(), "wb"));
        if (!f || fprintf(f.get(), "%s\n", datakit_version) < 0) {
            fprintf(stderr, "Couldn't write %s\n", stamp.c_str());
            return -1;
        }
    }
    return 0;
}
