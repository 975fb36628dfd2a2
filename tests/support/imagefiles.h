// imagefiles: writes PNG and JPEG fixtures of any colour type for loader and program tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes a PNG with the given colour type and bit depth. samples holds width*height*channels
// values (channels from the colour type; palette images hold indices), each within the depth.
// palette: RGB triples for palette images. trns: the tRNS chunk's raw values (palette alphas,
// or one grey / three RGB values for grey and RGB images); empty for none.
void write_png(const std::string &path, int width, int height, int colortype, int depth,
               const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette = {},
               const std::vector<uint16_t> &trns = {});

// Writes a baseline JPEG of RGB (components 3) or grey (components 1) samples.
void write_jpeg(const std::string &path, int width, int height, int components,
                const std::vector<uint8_t> &samples, int quality = 100);

// Writes bytes to a file as they stand.
void write_bytes(const std::string &path, const std::string &bytes);
std::string read_bytes(const std::string &path);

// A fresh empty folder under the system's temporary folder; removed by the destructor.
struct temp_dir {
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;
    std::string path;
};
