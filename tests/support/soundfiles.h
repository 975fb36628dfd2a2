// soundfiles: MP3 files of a plain sine tone at any rate and channel count, with or without an
// ID3v2 tag ahead, for bad-input tests and fuzz seeds. No test framework inside.
#pragma once

#include <cstdint>
#include <vector>

struct tone_file {
    int32_t rate;        // sample frames per second, one lame accepts (8000 ... 48000)
    int32_t channels;    // 1 or 2
    int32_t frames;      // length, sample frames
    double hz;           // tone frequency
    bool id3;            // an ID3v2 tag with a title ahead of the first frame
};

// The encoded file (lame, constant bit rate, no Xing/Info frame); empty if lame refuses.
std::vector<uint8_t> soundfiles_tone_mp3(const tone_file &tone);
