// mp3fixture: soundtrack fixtures for the music tests. Encodes 44100 Hz stereo PCM into a bare
// MPEG-1 Layer III file (no ID3 tag, no Xing/Info frame) with libmp3lame, and decodes a file
// independently of the music module, as the reference of what the device should receive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t mp3fixture_rate = 44100; // sample frames per second

// Interleaved stereo samples of a sine tone: frames sample frames, peak amplitude, period in
// sample frames; the right channel is the left one inverted.
std::vector<int16_t> mp3fixture_tone(int32_t frames, int32_t amplitude, int32_t period);

// Interleaved stereo samples of a square wave at full scale (±32767), period in sample frames.
std::vector<int16_t> mp3fixture_square(int32_t frames, int32_t period);

// Encodes interleaved stereo samples at 44100 Hz, 128 kbit/s, into MPEG-1 Layer III frames.
std::vector<uint8_t> mp3fixture_encode(const std::vector<int16_t> &samples);

// Decodes a whole file with libmpg123's file reader, gapless trimming off, to interleaved
// stereo signed 16-bit samples at 44100 Hz.
std::vector<int16_t> mp3fixture_decode(const std::string &path);
