// framefile: the offline program's frame files, binary PNM (P6) named "%.4d.pnm" from 0, read
// back as the rows of RGB bytes they hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Name of offline frame number n.
std::string framefile_name(int32_t n);
// Reads a P6 file of width x height pixels with 8-bit samples into rgb (3 bytes a pixel).
// False when the file cannot be read or is not such a picture.
bool framefile_read(const std::string &path, int32_t width, int32_t height, std::vector<uint8_t> &rgb);
