// buffer: creation and release of image buffers, PNG and JPEG reading into 0xAARRGGBB words
// and frame writing as binary PNM or as PNG with alpha. The readers return null on any failure; the caller reports it.
// Functions that call setjmp hold no C++ objects with destructors.

#include "buffer/buffer.h"

#include "buffer/pixelpool.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

// The largest single block libpng may allocate, bytes: its row buffers for the widest picture
// take 128 KiB, whatever a file's chunks claim. Also the cap on decompressed chunk text.
constexpr png_alloc_size_t png_alloc_limit = 8u << 20;
// Memory libjpeg may use for its own working storage.
constexpr long jpeg_memory_limit = 256l << 20;

constexpr bool machine_is_little_endian = (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

static bool size_is_sane(uint32_t width, uint32_t height)
{
    return width > 0 && height > 0 && width <= static_cast<uint32_t>(buffer_max_side) &&
           height <= static_cast<uint32_t>(buffer_max_side);
}

buffer *buffer_new(int32_t width, int32_t height)
{
    buffer *buf = static_cast<buffer *>(calloc(1, sizeof(buffer)));
    if (!buf)
        return nullptr;
    size_t count = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    buf->pixels = pixelpool_alloc(count);
    if (!buf->pixels) {
        free(buf);
        return nullptr;
    }
    buf->width = width;
    buf->height = height;
    return buf;
}

void buffer_free(buffer *buf)
{
    if (!buf)
        return;
    pixelpool_free(buf->pixels);
    free(buf);
}

// Row pointers into a buffer's pixel block, one per row; null when memory runs out.
static unsigned char **row_table(buffer *buf)
{
    unsigned char **rows = static_cast<unsigned char **>(malloc(sizeof(unsigned char *) * buf->height));
    if (!rows)
        return nullptr;
    for (int32_t y = 0; y < buf->height; y++)
        rows[y] = reinterpret_cast<unsigned char *>(buf->pixels + static_cast<size_t>(y) * buf->width);
    return rows;
}

// libpng's allocator: refuses any block above png_alloc_limit, which libpng reports as an error
// (or, for a chunk it can do without, skips).
static png_voidp png_bounded_malloc(png_structp, png_alloc_size_t size)
{
    return size <= png_alloc_limit ? malloc(size) : nullptr;
}

static void png_bounded_free(png_structp, png_voidp block)
{
    free(block);
}

static buffer *read_png(FILE *file)
{
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
                                               png_bounded_malloc, png_bounded_free);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    png_infop endinfo = info ? png_create_info_struct(png) : nullptr;
    if (!info || !endinfo) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return nullptr;
    }

    // Set by the reading steps; released on the error path.
    buffer *volatile result = nullptr;
    unsigned char **volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endinfo);
        free(rows);
        buffer_free(result);
        return nullptr;
    }

    // Refuse absurd headers before anything is allocated for them. Every ancillary chunk but
    // tRNS is skipped unread (the pixels depend on no other), so a size a chunk claims makes
    // libpng allocate nothing.
    png_set_user_limits(png, buffer_max_side, buffer_max_side);
    png_set_chunk_malloc_max(png, png_alloc_limit);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_init_io(png, file);
    png_read_info(png, info);

    png_uint_32 width, height;
    int depth, colortype;
    png_get_IHDR(png, info, &width, &height, &depth, &colortype, nullptr, nullptr, nullptr);
    if (!size_is_sane(width, height)) {
        png_destroy_read_struct(&png, &info, &endinfo);
        return nullptr;
    }

    bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    bool is_grey = colortype == PNG_COLOR_TYPE_GRAY || colortype == PNG_COLOR_TYPE_GRAY_ALPHA;
    if ((colortype == PNG_COLOR_TYPE_PALETTE && depth <= 8) ||
        (colortype == PNG_COLOR_TYPE_GRAY && depth < 8) || has_trns)
        png_set_expand(png);
    if (is_grey)
        png_set_gray_to_rgb(png);
    bool has_alpha = (colortype & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;
    if (machine_is_little_endian)
        png_set_bgr(png);
    else if (has_alpha)
        png_set_swap_alpha(png);
    if (!has_alpha)
        png_set_filler(png, 0xff, machine_is_little_endian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (depth == 16)
        png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // A header within the limits may still ask for more memory than there is.
    result = buffer_new(static_cast<int32_t>(width), static_cast<int32_t>(height));
    rows = result ? row_table(result) : nullptr;
    if (!rows)
        png_longjmp(png, 1);
    png_read_image(png, rows);
    png_read_end(png, endinfo);
    png_destroy_read_struct(&png, &info, &endinfo);
    free(rows);
    return result;
}

// libjpeg's error manager, extended with the place to return to instead of exiting.
struct jpeg_error_return {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

static void jpeg_error_exit_to_loader(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<jpeg_error_return *>(cinfo->err)->back, 1);
}

static buffer *read_jpeg(FILE *file)
{
    jpeg_decompress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo);
    jpeg_error_return err;
    cinfo.err = jpeg_std_error(&err.mgr);
    // Errors end the load; warnings (stray bytes, a cut file finished with libjpeg's fill) are
    // printed by the standard manager and decoding goes on.
    err.mgr.error_exit = jpeg_error_exit_to_loader;

    buffer *volatile result = nullptr;
    unsigned char **volatile rows = nullptr;
    if (setjmp(err.back)) {
        jpeg_destroy_decompress(&cinfo);
        free(rows);
        buffer_free(result);
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = jpeg_memory_limit;
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo writes each pixel straight as the word 0xFF000000 | red << 16 | green << 8 |
    // blue in the machine's byte order (a grey JPEG with equal red, green and blue).
    cinfo.out_color_space = machine_is_little_endian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    if (!size_is_sane(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    jpeg_start_decompress(&cinfo);

    int32_t width = static_cast<int32_t>(cinfo.output_width);
    int32_t height = static_cast<int32_t>(cinfo.output_height);
    result = buffer_new(width, height);
    rows = result ? row_table(result) : nullptr;
    if (!rows)
        longjmp(err.back, 1);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);

    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    free(rows);
    return result;
}

buffer *buffer_load(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return nullptr;
    unsigned char signature[8] = {0};
    size_t got = fread(signature, 1, sizeof signature, file);
    fseek(file, 0, SEEK_SET);
    buffer *result;
    if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0)
        result = read_png(file);
    else
        result = read_jpeg(file);
    fclose(file);
    return result;
}

void buffer_save(const buffer *buf, const char *path)
{
    if (!buf)
        return;
    size_t count = static_cast<size_t>(buf->width) * buf->height;
    unsigned char *raster = static_cast<unsigned char *>(malloc(count * 3));
    if (!raster)
        return;
    for (size_t i = 0; i < count; i++) {
        uint32_t p = buf->pixels[i];
        raster[3 * i] = static_cast<unsigned char>(p >> 16);
        raster[3 * i + 1] = static_cast<unsigned char>(p >> 8);
        raster[3 * i + 2] = static_cast<unsigned char>(p);
    }
    FILE *file = fopen(path, "wb");
    if (file) {
        fprintf(file, "P6\n%d %d\n%d\n", buf->width, buf->height, 255);
        fwrite(raster, 1, count * 3, file);
        fclose(file);
    }
    free(raster);
}

// Frame encoder settings: rows unfiltered, strongest deflate with zlib's usual window.
constexpr int png_frame_level = 9;
constexpr int png_frame_mem_level = 8;
constexpr int png_frame_strategy = 0;
constexpr int png_frame_window_bits = 15;
constexpr int png_frame_method = 8;
constexpr int png_frame_bit_depth = 8;

void buffer_save_png(const buffer *buf, const char *path)
{
    if (!buf)
        return;
    FILE *file = fopen(path, "wb");
    if (!file)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        fclose(file);
        return;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        fclose(file);
        png_destroy_write_struct(&png, nullptr);
        return;
    }
    png_bytep *rows = row_table(const_cast<buffer *>(buf));
    if (!rows) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        free(rows);
        fclose(file);
        return;
    }
    png_init_io(png, file);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, png_frame_level);
    png_set_compression_mem_level(png, png_frame_mem_level);
    png_set_compression_strategy(png, png_frame_strategy);
    png_set_compression_window_bits(png, png_frame_window_bits);
    png_set_compression_method(png, png_frame_method);
    png_set_IHDR(png, info, static_cast<png_uint_32>(buf->width), static_cast<png_uint_32>(buf->height),
                 png_frame_bit_depth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Stored red, green, blue, alpha: from the words' memory order on either kind of machine.
    if (machine_is_little_endian)
        png_set_bgr(png);
    else
        png_set_swap_alpha(png);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    free(rows);
    fclose(file);
}
