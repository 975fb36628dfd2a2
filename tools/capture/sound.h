// sound: the demo's sound as the audio device receives it, made by the music module itself.
#pragma once

#include <cstdint>
#include <string>

#include "music/mp3.h"

constexpr int32_t sound_rate = mp3_rate;      // sample frames per second
constexpr int32_t sound_channels = 2;
constexpr int32_t sound_frame_bytes = 4;      // one stereo frame of two 16-bit samples
constexpr int32_t sound_device_bytes = 16384; // the device buffer the program opens, bytes

// Opens the production's soundtracks from datadir with openmp3 and calls playmp3 on zeroed
// device buffers, as the audio device would, writing the sample frames of music time
// [start_ms, end_ms) to path as raw 16-bit stereo in the machine's byte order. Prints one
// "Couldn't" line and returns false on failure.
bool sound_capture(const std::string &datadir, int32_t start_ms, int32_t end_ms, const std::string &path);
