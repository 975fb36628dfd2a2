// Picture loading and frame saving: every PNG colour type and depth, JPEG, signatures,
// broken and absurd files, and the PNM frame bytes.

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "buffer/buffer.h"
#include "imagefiles.h"

namespace {

// Lets unique_ptr release pictures through buffer_free, so an ASSERT that returns early from a
// test still frees what was loaded. unique_ptr skips the deleter for a null pointer, so a refused
// picture needs no special case.
struct buffer_deleter {
    void operator()(buffer *b) const { buffer_free(b); }
};
using buffer_ptr = std::unique_ptr<buffer, buffer_deleter>;

// Takes ownership of what buffer_load returns. A null result becomes an empty pointer, which is
// how the tests tell a refused file from a loaded one.
buffer_ptr load(const std::string &path) { return buffer_ptr(buffer_load(path.c_str())); }

// Five pixels fill no whole number of bytes at the low depths: a row takes 5 bits at depth 1, 10
// at depth 2 and 20 at depth 4. A reader that mishandles the padding at a row's end therefore
// shifts the rows after the first.
constexpr int fixture_w = 5;
constexpr int fixture_h = 3;

// libpng widens a sample of depth d to 8 bits by scaling; 16 bits keep the high byte.
uint32_t to8(uint32_t v, int depth)
{
    // The low byte is dropped, not rounded: 0x12ff becomes 0x12.
    if (depth == 16)
        return v >> 8;
    // The maximum values 1, 3, 15 and 255 all divide 255, so the division is exact and no rounding
    // rule matters. At depth 2 a sample of 2 gives 2 * 255 / 3 = 170; at depth 8 the value stays
    // as it is.
    return v * 255 / ((1u << depth) - 1);
}

// Packs alpha into the top byte, then red, green and blue: word(255, 1, 2, 3) is 0xff010203.
// Nothing is masked, so each argument must already fit in 8 bits or it spills into its neighbour.
uint32_t word(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

} // namespace

TEST(Buffer, NewIsZeroAndFreeAcceptsNull)
{
    buffer_ptr b(buffer_new(7, 4));
    ASSERT_EQ(b->width, 7);
    ASSERT_EQ(b->height, 4);
    for (int i = 0; i < 28; i++)
        EXPECT_EQ(b->pixels[i], 0u);
    // There is no result to check here: the test passes this line if the call returns.
    buffer_free(nullptr);
}

// Each case writes a PNG from a sample formula and derives the expected words from the
// same samples the way the format defines them.
TEST(BufferLoad, EveryPngColourTypeAndDepth)
{
    // One PNG format to try. With trns set, a grey or RGB file names one transparent colour, while
    // a palette file gets an alpha value for each entry; the types with their own alpha channel
    // take no such chunk.
    struct pngcase {
        const char *name;
        int colortype;
        int depth;
        bool trns;
    };
    const pngcase cases[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},   {"grey2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false},   {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false}, {"grey1 trns", PNG_COLOR_TYPE_GRAY, 1, true},
        {"grey4 trns", PNG_COLOR_TYPE_GRAY, 4, true}, {"grey8 trns", PNG_COLOR_TYPE_GRAY, 8, true},
        {"grey16 trns", PNG_COLOR_TYPE_GRAY, 16, true}, {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false}, {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false},   {"rgb8 trns", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgb16 trns", PNG_COLOR_TYPE_RGB, 16, true}, {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false}, {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false}, {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false}, {"palette2 trns", PNG_COLOR_TYPE_PALETTE, 2, true},
        {"palette8 trns", PNG_COLOR_TYPE_PALETTE, 8, true},
    };
    temp_dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A palette picture has one sample per pixel, the index, although it loads as three
        // colours.
        int channels = c.colortype == PNG_COLOR_TYPE_GRAY          ? 1
                       : c.colortype == PNG_COLOR_TYPE_GRAY_ALPHA  ? 2
                       : c.colortype == PNG_COLOR_TYPE_RGB         ? 3
                       : c.colortype == PNG_COLOR_TYPE_RGB_ALPHA   ? 4
                                                                   : 1;
        // The largest sample of this depth. Taking the formula modulo maxv + 1 keeps samples in
        // range and, for a palette, within its entries. At depth 8 the pixel at x = 1, y = 0
        // starts with 7919 % 256 = 239; at depth 1 the odd factors make a checkerboard of 0 and 1.
        uint32_t maxv = (1u << c.depth) - 1;
        std::vector<uint16_t> samples;
        for (int y = 0; y < fixture_h; y++)
            for (int x = 0; x < fixture_w; x++)
                for (int ch = 0; ch < channels; ch++)
                    samples.push_back(static_cast<uint16_t>((x * 7919u + y * 104729u + ch * 31337u) % (maxv + 1)));

        std::vector<uint8_t> palette;
        std::vector<uint16_t> trns;
        // A full palette for the depth, 4 entries at depth 2 and 256 at depth 8, so that every
        // index the samples can hold has a colour.
        int entries = 1 << c.depth;
        if (c.colortype == PNG_COLOR_TYPE_PALETTE) {
            for (int i = 0; i < entries; i++) {
                // The three channels use different steps and wrap at 256, so a swapped channel
                // shows. Entry 7, for example, has red 7 * 37 + 11 = 270, stored as 14.
                palette.push_back(static_cast<uint8_t>(i * 37 + 11));
                palette.push_back(static_cast<uint8_t>(i * 91 + 5));
                palette.push_back(static_cast<uint8_t>(255 - i * 13));
            }
            // Alpha differs between entries: a 2-bit palette gets 0, 67, 134 and 201. A loader
            // that treats transparency as on or off would fail on the middle values.
            if (c.trns)
                for (int i = 0; i < entries; i++)
                    trns.push_back(static_cast<uint16_t>((i * 67) & 0xff));
        } else if (c.trns) {
            // Make the first pixel's value the transparent one.
            for (int ch = 0; ch < (c.colortype == PNG_COLOR_TYPE_GRAY ? 1 : 3); ch++)
                trns.push_back(samples[ch]);
        }
        // c refers to an element of cases, so the pointer difference is its index; it gives each
        // case its own file in the shared folder.
        std::string path = dir.path + "/" + std::to_string(&c - cases) + ".png";
        write_png(path, fixture_w, fixture_h, c.colortype, c.depth, samples, palette, trns);

        buffer_ptr b = load(path);
        ASSERT_TRUE(b);
        ASSERT_EQ(b->width, fixture_w);
        ASSERT_EQ(b->height, fixture_h);
        for (int i = 0; i < fixture_w * fixture_h; i++) {
            // Samples are stored pixel by pixel with the channels together, so pixel i starts at i
            // * channels.
            const uint16_t *s = &samples[static_cast<size_t>(i) * channels];
            uint32_t expected;
            switch (c.colortype) {
            case PNG_COLOR_TYPE_GRAY: {
                uint32_t g = to8(s[0], c.depth);
                // The comparison uses the full sample before it is widened. At 16 bits, a value
                // that shares only its high byte with the transparent one must stay opaque. A
                // transparent pixel keeps its grey value; only its alpha becomes 0.
                bool clear = c.trns && s[0] == trns[0];
                expected = word(clear ? 0 : 255, g, g, g);
                break;
            }
            case PNG_COLOR_TYPE_GRAY_ALPHA: {
                uint32_t g = to8(s[0], c.depth);
                expected = word(to8(s[1], c.depth), g, g, g);
                break;
            }
            case PNG_COLOR_TYPE_RGB: {
                // All three channels must match. For 8-bit samples the first pixel, and so the
                // transparent colour, is 0, 105, 210; a pixel that shares just one of those values
                // stays opaque.
                bool clear = c.trns && s[0] == trns[0] && s[1] == trns[1] && s[2] == trns[2];
                expected = word(clear ? 0 : 255, to8(s[0], c.depth), to8(s[1], c.depth), to8(s[2], c.depth));
                break;
            }
            case PNG_COLOR_TYPE_RGB_ALPHA:
                expected = word(to8(s[3], c.depth), to8(s[0], c.depth), to8(s[1], c.depth), to8(s[2], c.depth));
                break;
            default: {
                // The sample is used as an index and is not scaled by to8: index 2 reads palette
                // bytes 6, 7 and 8.
                const uint8_t *p = &palette[3u * s[0]];
                expected = word(c.trns ? trns[s[0]] : 255, p[0], p[1], p[2]);
                break;
            }
            }
            ASSERT_EQ(b->pixels[i], expected) << "pixel " << i;
        }
    }
}

TEST(BufferLoad, JpegColourAndGrey)
{
    temp_dir dir;
    // A flat colour survives JPEG compression at quality 100 to within a step or two; its three
    // channels differ, so a swapped channel order shows.
    constexpr int w = 16, h = 8;
    const uint8_t flat[3] = {200, 40, 90};
    std::vector<uint8_t> rgb, grey;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            for (int ch = 0; ch < 3; ch++)
                rgb.push_back(flat[ch]);
            // The step from dark to light falls at x = 8, on the border between two 8x8 JPEG
            // blocks. Each block is flat, so compression causes no ringing and the small tolerance
            // of 3 holds right up to the edge.
            grey.push_back(x < 8 ? 30 : 220);
        }
    write_jpeg(dir.path + "/colour.jpg", w, h, 3, rgb);
    write_jpeg(dir.path + "/grey.jpg", w, h, 1, grey);

    buffer_ptr colour = load(dir.path + "/colour.jpg");
    ASSERT_TRUE(colour);
    ASSERT_EQ(colour->width, w);
    ASSERT_EQ(colour->height, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = colour->pixels[y * w + x];
            EXPECT_EQ(p >> 24, 255u);
            // Channel 0 is shifted by 16, channel 1 by 8 and channel 2 by 0, which reads red,
            // green and blue in the order of flat. Alpha is checked exactly, since JPEG has none
            // and compression cannot disturb it.
            for (int ch = 0; ch < 3; ch++)
                EXPECT_NEAR(static_cast<int>((p >> (16 - 8 * ch)) & 0xff), flat[ch], 3);
        }

    buffer_ptr g = load(dir.path + "/grey.jpg");
    ASSERT_TRUE(g);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = g->pixels[y * w + x];
            // Green and blue must equal red exactly, whatever compression did to the grey value;
            // only the value itself is given a tolerance.
            uint32_t r = (p >> 16) & 0xff;
            EXPECT_EQ(p >> 24, 255u);
            EXPECT_EQ((p >> 8) & 0xff, r);
            EXPECT_EQ(p & 0xff, r);
            EXPECT_NEAR(static_cast<int>(r), x < 8 ? 30 : 220, 3);
        }
}

// libjpeg on its own, with its standard error manager: the words it decodes from a file,
// warnings and all. Every case it is given decodes without an error.
static std::vector<uint32_t> libjpeg_words(const std::string &path, int *width, int *height)
{
    FILE *f = fopen(path.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager must be in place before the decompressor is created, because creation can
    // already report errors. The standard one prints warnings to stderr and ends the process on a
    // fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f);
    jpeg_read_header(&cinfo, TRUE);
    // This has to stand between reading the header, which sets the default output colours, and
    // starting the decoder, which fixes them. With it a row has three bytes per pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    std::vector<uint8_t> row(cinfo.output_width * 3);
    std::vector<uint32_t> words;
    // jpeg_read_scanlines advances output_scanline, which ends the loop. All rows have to be read
    // before jpeg_finish_decompress, which otherwise raises an error.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (size_t x = 0; x < cinfo.output_width; x++)
            words.push_back(word(255, row[3 * x], row[3 * x + 1], row[3 * x + 2]));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    fclose(f);
    return words;
}

// Damage libjpeg only warns about: the picture loads as libjpeg decodes it, and its one warning
// is printed. Stray bytes before a marker are skipped; a cut file is finished with libjpeg's fill.
TEST(BufferLoad, JpegWarningsArePrintedAndTheDecodeGoesOn)
{
    temp_dir dir;
    constexpr int w = 48, h = 64;
    std::vector<uint8_t> samples(w * h * 3);
    // The multiplier scatters the values: the first samples are 0, 158 and 60. Such noise
    // compresses badly, so the scan is long and cutting it in half loses real picture data.
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    write_jpeg(dir.path + "/good.jpg", w, h, 3, samples, 90);
    std::string good = read_bytes(dir.path + "/good.jpg");
    // Start of the scan marker. Both kinds of damage are placed from here on, so the headers
    // before it, and with them the picture's size, stay intact.
    size_t sos = good.find("\xff\xda");
    ASSERT_NE(sos, std::string::npos);
    int gw = 0, gh = 0;
    std::vector<uint32_t> clean = libjpeg_words(dir.path + "/good.jpg", &gw, &gh);

    struct warncase {
        const char *name;
        std::string bytes;
        const char *warning;
        bool same_as_clean; // the damage loses no picture data
    };
    const warncase cases[] = {
        {"two stray bytes before the scan", good.substr(0, sos) + "\x12\x34" + good.substr(sos),
         "Corrupt JPEG data: 2 extraneous bytes before marker 0xda\n", true},
        {"cut in the middle of the scan", good.substr(0, sos + (good.size() - sos) / 2),
         "Premature end of JPEG file\n", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path + "/damaged.jpg";
        write_bytes(path, c.bytes);
        // Only the load is captured. libjpeg_words prints the same warning when it reads the
        // damaged file below, and that must not end up in printed. The capture is also closed
        // before the first ASSERT, which could leave the loop with stderr still redirected.
        testing::internal::CaptureStderr();
        buffer_ptr b = load(path);
        std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(b);
        EXPECT_EQ(printed, c.warning);
        int rw = 0, rh = 0;
        std::vector<uint32_t> expected = libjpeg_words(path, &rw, &rh);
        ASSERT_EQ(b->width, rw);
        ASSERT_EQ(b->height, rh);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b->pixels));
        // Checked in both directions: stray bytes must change no pixel, and the cut must change
        // some, which proves that the damage reached the picture.
        EXPECT_EQ(std::equal(clean.begin(), clean.end(), b->pixels), c.same_as_clean);
        // The rows before the cut keep the picture.
        EXPECT_TRUE(std::equal(clean.begin(), clean.begin() + w, b->pixels));
    }
}

TEST(BufferLoad, SignatureDecidesNotTheName)
{
    temp_dir dir;
    write_png(dir.path + "/really-png.jpg", 1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    buffer_ptr png = load(dir.path + "/really-png.jpg");
    ASSERT_TRUE(png);
    // Checks the channel order exactly and that a picture without alpha loads as opaque.
    EXPECT_EQ(png->pixels[0], 0xff010203u);

    write_jpeg(dir.path + "/really-jpeg.png", 8, 8, 1, std::vector<uint8_t>(64, 77));
    buffer_ptr jpeg = load(dir.path + "/really-jpeg.png");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width, 8);
    EXPECT_NEAR(static_cast<int>(jpeg->pixels[0] & 0xff), 77, 2);
}

// A PNG chunk with its length and CRC, for hand-made headers.
static std::string png_chunk(const char *type, const std::string &data)
{
    std::string out;
    uint32_t len = static_cast<uint32_t>(data.size());
    // Writes the length big-endian, highest byte first: 13 becomes 00 00 00 0d. It counts the data
    // alone, without the type or the CRC.
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>(len >> s);
    // The CRC covers the type and the data but not the length, so these two are joined first.
    // Exactly four characters of type are read.
    std::string body = std::string(type, 4) + data;
    out += body;
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()), body.size()));
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>(crc >> s);
    return out;
}

static std::string be32(uint32_t v)
{
    std::string out;
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>(v >> s);
    return out;
}

TEST(BufferLoad, BrokenAndAbsurdFilesFailQuickly)
{
    temp_dir dir;
    const std::string sig("\x89PNG\r\n\x1a\n", 8);
    // Scattered samples keep the compressed file large. The cases below need that: one cuts the
    // file in half, and another calls substr(260), which throws on a shorter file.
    std::vector<uint16_t> pngsamples(64 * 64 * 3);
    for (size_t i = 0; i < pngsamples.size(); i++)
        pngsamples[i] = static_cast<uint16_t>((i * 2654435761u) >> 24);
    write_png(dir.path + "/good.png", 64, 64, PNG_COLOR_TYPE_RGB, 8, pngsamples);
    std::string goodpng = read_bytes(dir.path + "/good.png");
    std::vector<uint8_t> jpegsamples(64 * 64 * 3);
    for (size_t i = 0; i < jpegsamples.size(); i++)
        jpegsamples[i] = static_cast<uint8_t>(i * 31);
    write_jpeg(dir.path + "/good.jpg", 64, 64, 3, jpegsamples, 90);
    std::string goodjpeg = read_bytes(dir.path + "/good.jpg");

    // A JPEG whose frame header claims 65000 x 65000.
    std::string hugejpeg = goodjpeg;
    // The frame header marker is followed by two bytes of length and one of precision, which puts
    // the height at offset 5 and the width at offset 7. The bytes 0xfd and 0xe8 make 253 * 256 +
    // 232 = 65000, still below libjpeg's own limit of 65500.
    size_t sof = hugejpeg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    hugejpeg[sof + 5] = hugejpeg[sof + 7] = static_cast<char>(0xfd);
    hugejpeg[sof + 6] = hugejpeg[sof + 8] = static_cast<char>(0xe8);

    // The explicit length of 5 is needed because the literal contains zero bytes, where a plain C
    // string would end. With the two sizes it makes the 13 bytes an IHDR holds: 8 bits per
    // channel, RGB, no interlacing.
    std::string ihdr_huge = be32(100000) + be32(100000) + std::string("\x08\x02\x00\x00\x00", 5);
    // The header is valid and small, 4 x 4 pixels, so the size of the picture is no reason to
    // refuse it. The 20 MiB chunk has a correct length and CRC, and no image data follows it.
    std::string hugechunk = png_chunk("IHDR", be32(4) + be32(4) + std::string("\x08\x02\x00\x00\x00", 5)) +
                            png_chunk("zTXt", std::string(20u << 20, 'x'));

    struct badcase {
        const char *name;
        std::string bytes;
    };
    // The corrupt PNG has bytes 60 to 259 overwritten and keeps its length. Its signature and IHDR
    // end at byte 33, so the header still reads well and the damage has to be noticed later.
    const badcase cases[] = {
        {"empty", ""},
        {"text", "this is not a picture\n"},
        {"png signature only", sig},
        {"truncated png", goodpng.substr(0, goodpng.size() / 2)},
        {"corrupt png data", goodpng.substr(0, 60) + std::string(200, '\x55') + goodpng.substr(260)},
        {"truncated jpeg header", goodjpeg.substr(0, 20)},
        {"corrupt jpeg", std::string("\xff\xd8\xff\xdb", 4) + std::string(300, '\x07')},
        {"absurd png", sig + png_chunk("IHDR", ihdr_huge) + png_chunk("IEND", "")},
        {"absurd jpeg", hugejpeg},
        {"huge ancillary chunk", sig + hugechunk},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.path + "/bad";
        write_bytes(path, c.bytes);
        // The clock starts after the file is written, so only the load is timed.
        auto begin = std::chrono::steady_clock::now();
        buffer_ptr b = load(path);
        EXPECT_FALSE(b);
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    }
    EXPECT_FALSE(load(dir.path + "/missing.png"));
}

// libpng's reading of a file by the format's definition: every colour type expanded to 8-bit
// channels (palette to RGB, transparency to alpha, 16 bits cut to their high byte), then each
// pixel's word. Empty when libpng refuses the file.
static std::vector<uint32_t> libpng_words(FILE *f, int *width, int *height)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no handlers given, libpng prints an error and jumps back here. The structures are freed
    // and the empty result tells the caller; the file stays open, as the caller closes it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    // Asked only after the read, because expansion changes the count: a palette picture has 3
    // channels by now, or 4 with transparency.
    int channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    std::vector<uint32_t> words;
    for (int y = 0; y < *height; y++)
        for (int x = 0; x < *width; x++) {
            const png_byte *p = rows[y] + x * channels;
            // One or two channels mean grey, with alpha second if present. The bytes 40, 128 give
            // 0x80282828; without an alpha channel the pixel is opaque.
            bool grey = channels <= 2;
            uint32_t r = p[0], g = grey ? p[0] : p[1], b = grey ? p[0] : p[2];
            uint32_t a = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
            words.push_back(word(a, r, g, b));
        }
    // The rows belong to info and go with it, so the words are copied out before this.
    png_destroy_read_struct(&png, &info, nullptr);
    return words;
}

// libpng's own valid test pictures (PngSuite and its test set): every colour type, depth,
// interlacing, odd sizes, gamma, colour profiles and text chunks. Each loads as the same words
// as libpng reads it by the format's definition.
TEST(BufferLoad, LibpngTestPicturesLoadAsLibpngReadsThem)
{
    const std::filesystem::path source(VKR_LIBPNG_SOURCE);
    ASSERT_TRUE(std::filesystem::is_directory(source / "contrib/pngsuite"))
        << "libpng's test files are missing: run scripts/pngsuite.sh CACHE_FOLDER and configure with "
           "-DVKR_LIBPNG_SOURCE=<the folder it prints>";
    int32_t files = 0;
    // The iterator does not descend into subfolders, so the interlaced pictures are listed
    // separately and other folders below these stay out of the count.
    for (const char *folder : {"contrib/pngsuite", "contrib/pngsuite/interlaced", "contrib/testpngs"}) {
        for (const auto &entry : std::filesystem::directory_iterator(source / folder)) {
            if (entry.path().extension() != ".png")
                continue;
            SCOPED_TRACE(entry.path().string());
            files++;
            int w = 0, h = 0;
            FILE *f = fopen(entry.path().c_str(), "rb");
            ASSERT_TRUE(f);
            std::vector<uint32_t> expected = libpng_words(f, &w, &h);
            fclose(f);
            // Separates a file the reference cannot read from one the loader gets wrong.
            ASSERT_FALSE(expected.empty());
            buffer_ptr b = load(entry.path().string());
            ASSERT_TRUE(b);
            ASSERT_EQ(b->width, w);
            ASSERT_EQ(b->height, h);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b->pixels));
        }
    }
    // The two sets hold 164 pictures.
    EXPECT_EQ(files, 164);
}

TEST(BufferSave, PnmHeaderAndRasterBytes)
{
    temp_dir dir;
    buffer_ptr b(buffer_new(3, 2));
    // The alpha bytes vary to show that they are left out of the file: 0x12345678 is saved as 34
    // 56 78. The 0x0a and 0x0d bytes would expose any newline translation in the raster.
    const uint32_t words[6] = {0x12345678u, 0xff0a0d0au, 0x00000000u, 0xffffffffu, 0x800d0a0du, 0x01020304u};
    memcpy(b->pixels, words, sizeof words);
    std::string path = dir.path + "/frame.pnm";
    buffer_save(b.get(), path.c_str());

    std::string expected = "P6\n3 2\n255\n";
    for (uint32_t w : words) {
        expected += static_cast<char>(w >> 16);
        expected += static_cast<char>(w >> 8);
        expected += static_cast<char>(w);
    }
    EXPECT_EQ(read_bytes(path), expected);

    // Saving null must leave the existing file as it was, so the same bytes are expected again.
    buffer_save(nullptr, path.c_str());
    EXPECT_EQ(read_bytes(path), expected);
    // An unwritable path is skipped silently.
    buffer_save(b.get(), (dir.path + "/no/such/folder/frame.pnm").c_str());
}
