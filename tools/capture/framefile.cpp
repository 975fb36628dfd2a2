// framefile: reads the offline program's P6 frames: the magic, width, height and maximum
// value separated by whitespace (comments allowed), one whitespace byte, then the raster.

#include "framefile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr int32_t frame_name_size = 16;  // "%.4d.pnm" of any int32 and the terminator
constexpr int32_t sample_max = 255;      // 8-bit samples, one byte each
constexpr int32_t bytes_per_pixel = 3;

// Reads the next header number at pos, skipping whitespace and comments; -1 if none.
int64_t header_number(const std::string &bytes, size_t &pos)
{
    for (;;) {
        while (pos < bytes.size() && isspace(static_cast<unsigned char>(bytes[pos])))
            pos++;
        if (pos < bytes.size() && bytes[pos] == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n')
                pos++;
            continue;
        }
        break;
    }
    int64_t value = -1;
    while (pos < bytes.size() && isdigit(static_cast<unsigned char>(bytes[pos])) && value < 1'000'000'000)
        value = (value < 0 ? 0 : value * 10) + (bytes[pos++] - '0');
    return value;
}

} // namespace

std::string framefile_name(int32_t n)
{
    char name[frame_name_size];
    snprintf(name, sizeof name, "%.4d.pnm", n);
    return name;
}

bool framefile_read(const std::string &path, int32_t width, int32_t height, std::vector<uint8_t> &rgb)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 2, "P6") != 0)
        return false;
    size_t pos = 2;
    int64_t w = header_number(bytes, pos);
    int64_t h = header_number(bytes, pos);
    int64_t maxval = header_number(bytes, pos);
    if (w != width || h != height || maxval != sample_max || pos >= bytes.size()
        || !isspace(static_cast<unsigned char>(bytes[pos])))
        return false;
    pos++;
    size_t size = static_cast<size_t>(width) * height * bytes_per_pixel;
    if (bytes.size() - pos != size)
        return false;
    rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return true;
}
