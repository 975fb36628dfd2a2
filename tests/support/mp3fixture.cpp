// mp3fixture: encodes test soundtracks with libmp3lame and decodes them with libmpg123's
// file reader, a path the music module (feed API, one frame per request) does not use.

#include "mp3fixture.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <mpg123.h>

#include <cmath>
#include <numbers>

// Synthesises sine and square PCM, turns PCM into MP3 bytes and reads an MP3 file back into PCM,
// with left and right samples alternating throughout. The encoder returns its bytes in memory
// while the decoder takes a path, so a caller has to write them to disk in between. Failed library
// calls are recorded as test failures and do not by themselves stop the function.
constexpr int32_t encode_kbps = 128;     // constant bit rate of the fixtures
constexpr int32_t encode_quality = 7;    // lame's fast, adequate quality setting
constexpr int32_t full_scale = 32767;

std::vector<int16_t> mp3fixture_tone(int32_t frames, int32_t amplitude, int32_t period)
{
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; i++) {
        // The amplitude must stay within 32767 for the cast to hold. With amplitude 1000 and
        // period 4 the left channel runs 0, 1000, 0, -1000.
        auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * i / period)));
        s[2 * i] = v;
        s[2 * i + 1] = static_cast<int16_t>(-v);
    }
    return s;
}

std::vector<int16_t> mp3fixture_square(int32_t frames, int32_t period)
{
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (int32_t i = 0; i < frames; i++) {
        // Integer halving makes an odd period spend its extra frame low: period 5 gives two high
        // frames, then three low.
        auto v = static_cast<int16_t>((i % period) < period / 2 ? full_scale : -full_scale);
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return s;
}

std::vector<uint8_t> mp3fixture_encode(const std::vector<int16_t> &samples)
{
    lame_global_flags *gf = lame_init();
    EXPECT_NE(gf, nullptr);
    lame_set_in_samplerate(gf, mp3fixture_rate);
    lame_set_out_samplerate(gf, mp3fixture_rate);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, encode_kbps);
    lame_set_quality(gf, encode_quality);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    EXPECT_GE(lame_init_params(gf), 0);

    // lame counts samples per channel, hence half the vector's size.
    int frames = static_cast<int>(samples.size() / 2);
    // lame's worst case: 1.25 x frames + 7200 bytes for the encode call, 7200 for the flush.
    std::vector<uint8_t> out(static_cast<size_t>(frames) * 5 / 4 + 2 * 7200);
    int n = lame_encode_buffer_interleaved(gf, const_cast<short *>(samples.data()), frames,
                                           out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 0);
    // The encoder holds back samples until it can complete a frame; without the flush the end of
    // the sound would be missing.
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    EXPECT_GE(m, 0);
    lame_close(gf);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

std::vector<int16_t> mp3fixture_decode(const std::string &path)
{
    std::vector<int16_t> pcm;
    EXPECT_EQ(mpg123_init(), MPG123_OK);
    int err = MPG123_OK;
    mpg123_handle *h = mpg123_new(nullptr, &err);
    EXPECT_NE(h, nullptr);
    if (!h)
        return pcm;
    EXPECT_EQ(mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0), MPG123_OK);
    EXPECT_EQ(mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0), MPG123_OK);
    // Clears the accepted output formats so that the next call leaves just one.
    EXPECT_EQ(mpg123_format_none(h), MPG123_OK);
    EXPECT_EQ(mpg123_format(h, mp3fixture_rate, MPG123_STEREO, MPG123_ENC_SIGNED_16), MPG123_OK);
    EXPECT_EQ(mpg123_open(h, path.c_str()), MPG123_OK);
    std::vector<unsigned char> chunk(65536);
    for (;;) {
        size_t got = 0;
        int r = mpg123_read(h, chunk.data(), chunk.size(), &got);
        const auto *s = reinterpret_cast<const int16_t *>(chunk.data());
        // Appended before the status is looked at, because the final read may deliver data too;
        // got is in bytes, two per sample.
        pcm.insert(pcm.end(), s, s + got / 2);
        if (r == MPG123_DONE)
            break;
        // A new-format result only announces the stream's format, so reading goes on.
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            ADD_FAILURE() << "reference decode failed: " << mpg123_plain_strerror(r);
            break;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return pcm;
}
