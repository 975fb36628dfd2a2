// soundfiles: encodes sine tones with libmp3lame at the rate and channel count asked for.

#include "soundfiles.h"

#include <lame/lame.h>

#include <cmath>
#include <numbers>

constexpr int32_t tone_kbps = 64;        // constant bit rate every rate and mode accepts
constexpr int32_t tone_quality = 7;      // lame's fast setting
constexpr int32_t tone_amplitude = 16000;
constexpr int32_t lame_slack = 7200;     // lame's worst case beyond 1.25 bytes per frame, per call

std::vector<uint8_t> soundfiles_tone_mp3(const tone_file &tone)
{
    std::vector<uint8_t> out;
    lame_global_flags *gf = lame_init();
    if (!gf)
        return out;
    lame_set_in_samplerate(gf, tone.rate);
    lame_set_out_samplerate(gf, tone.rate);
    lame_set_num_channels(gf, tone.channels);
    lame_set_mode(gf, tone.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, tone_kbps);
    lame_set_quality(gf, tone_quality);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (tone.id3) {
        id3tag_init(gf);
        id3tag_add_v2(gf);
        id3tag_v2_only(gf);
        id3tag_set_title(gf, "tone");
    }
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return out;
    }

    std::vector<short> left(static_cast<size_t>(tone.frames));
    for (int32_t i = 0; i < tone.frames; i++)
        left[i] = static_cast<short>(std::lround(tone_amplitude * std::sin(2 * std::numbers::pi * tone.hz * i / tone.rate)));
    out.resize(static_cast<size_t>(tone.frames) * 5 / 4 + 3 * lame_slack);
    size_t n = 0;
    if (tone.id3) {
        size_t tag = lame_get_id3v2_tag(gf, out.data(), out.size());
        n = tag <= out.size() ? tag : 0;
    }
    // Both channels carry the same tone; lame reads only the left one in mono.
    int got = lame_encode_buffer(gf, left.data(), left.data(), tone.frames, out.data() + n,
                                 static_cast<int>(out.size() - n));
    if (got >= 0) {
        n += static_cast<size_t>(got);
        got = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size() - n));
    }
    lame_close(gf);
    if (got < 0)
        return {};
    out.resize(n + static_cast<size_t>(got));
    return out;
}
