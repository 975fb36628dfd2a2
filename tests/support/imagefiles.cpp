// imagefiles: PNG and JPEG fixture writers on libpng and libjpeg, and temporary folders.

#include "imagefiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

// Turns plain sample arrays into PNG and JPEG files, and moves raw bytes to and from disk.
// write_png asks png_channels how many samples a pixel takes, sends the header chunks, then packs
// and writes one row at a time; write_jpeg passes its rows on as they lie in the array. Both throw
// when the file can't be opened. A temp_dir object owns its folder for as long as it lives.
static int png_channels(int colortype)
{
    switch (colortype) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1; // palette indices
    }
}

void write_png(const std::string &path, int width, int height, int colortype, int depth,
               const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette,
               const std::vector<uint16_t> &trns)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, depth, colortype, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colortype == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> colors(palette.size() / 3);
        for (size_t i = 0; i < colors.size(); i++)
            colors[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
        if (!trns.empty()) {
            std::vector<png_byte> alphas(trns.begin(), trns.end());
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    } else if (!trns.empty()) {
        png_color_16 value = {};
        if (colortype == PNG_COLOR_TYPE_GRAY)
            value.gray = trns[0];
        else {
            value.red = trns[0];
            value.green = trns[1];
            value.blue = trns[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    // Palette and transparency must be set by now: this call writes their chunks, which come
    // before the image data.
    png_write_info(png, info);

    // Pack each row by hand: sub-byte depths big-endian within the byte, 16-bit big-endian.
    int channels = png_channels(colortype);
    // Rounds up to whole bytes: 5 grey pixels at depth 1 take (5 + 7) / 8 = 1 byte.
    size_t rowbytes = (static_cast<size_t>(width) * channels * depth + 7) / 8;
    std::vector<png_byte> row(rowbytes);
    for (int y = 0; y < height; y++) {
        // Samples below 8 bits are ORed in, so bits left from the previous row would show through.
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; i < width * channels; i++) {
            uint16_t v = samples[static_cast<size_t>(y) * width * channels + i];
            if (depth == 16) {
                row[2 * i] = static_cast<png_byte>(v >> 8);
                row[2 * i + 1] = static_cast<png_byte>(v);
            } else if (depth == 8) {
                row[i] = static_cast<png_byte>(v);
            } else {
                size_t bit = static_cast<size_t>(i) * depth;
                // The first sample lands in the highest bits. At depth 2, sample 1 has bit = 2 and
                // shifts by 8 - 2 - 2 = 4, so a value of 3 sets 0x30.
                row[bit / 8] |= static_cast<png_byte>(v << (8 - depth - bit % 8));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void write_jpeg(const std::string &path, int width, int height, int components,
                const std::vector<uint8_t> &samples, int quality)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error handler must be in place before the compressor is created, as creation can already
    // report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on in_color_space, so it is set first; they also reset the quality, so
    // that is set after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[static_cast<size_t>(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(file);
}

void write_bytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

temp_dir::temp_dir()
{
    // mkdtemp replaces the six X's in this buffer, so path is taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vkr-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path = pattern;
}

temp_dir::~temp_dir()
{
    // With an error code, a failed removal doesn't throw out of the destructor, which would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
