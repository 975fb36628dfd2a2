// sound: drives the music module the way SDL's audio thread does, one device buffer at a time,
// so that the captured sound is the sound the program plays, sample for sample. Sample frame 0
// is music time 0, which is picture time 0.

#include "sound.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "music/mp3.h"
#include "production/production.h"

namespace {

constexpr int64_t ms_per_second = 1000;

struct file_closer {
    void operator()(FILE *f) const { fclose(f); }
};

// Byte offset of music time ms in the device's stream, rounded down to whole sample frames.
int64_t sound_offset(int32_t ms)
{
    return static_cast<int64_t>(ms) * sound_rate / ms_per_second * sound_frame_bytes;
}

// Ends the module's streams however sound_capture returns.
struct streams_guard {
    ~streams_guard() { closemp3(); }
};

} // namespace

bool sound_capture(const std::string &datadir, int32_t start_ms, int32_t end_ms, const std::string &path)
{
    // The tables production_startup makes: every soundtrack from music time 0, the first at
    // full level. playmp3 zeroes a volume when its stream ends.
    std::vector<int32_t> time(static_cast<size_t>(production_mp3_files), 0);
    std::vector<int32_t> volume(static_cast<size_t>(production_mp3_files), 0);
    volume[0] = mp3_full_volume;
    mp3_userdata tables = {time.data(), volume.data()};

    streams_guard guard;
    for (int32_t i = 0; i < production_mp3_files; i++) {
        std::string file = datadir + "/" + production_mp3_filename[i];
        if (openmp3(file.c_str(), sound_device_bytes, 0) != 0) {
            fprintf(stderr, "Couldn't open MP3 file %s\n", file.c_str());
            return false;
        }
    }
    std::unique_ptr<FILE, file_closer> out(fopen(path.c_str(), "wb"));
    if (!out) {
        fprintf(stderr, "Couldn't write %s\n", path.c_str());
        return false;
    }

    const int64_t first = sound_offset(start_ms);
    const int64_t last = sound_offset(end_ms);
    std::vector<uint8_t> device(sound_device_bytes);
    for (int64_t at = 0; at < last; at += sound_device_bytes) {
        std::fill(device.begin(), device.end(), 0); // SDL hands the callback silence to mix into
        playmp3(&tables, device.data(), sound_device_bytes);
        int64_t from = std::max(first, at);
        int64_t to = std::min(last, at + sound_device_bytes);
        if (to > from && fwrite(device.data() + (from - at), 1, static_cast<size_t>(to - from), out.get())
                             != static_cast<size_t>(to - from)) {
            fprintf(stderr, "Couldn't write %s\n", path.c_str());
            return false;
        }
    }
    if (fflush(out.get()) != 0) {
        fprintf(stderr, "Couldn't write %s\n", path.c_str());
        return false;
    }
    return true;
}
