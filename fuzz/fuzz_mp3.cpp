// fuzz_mp3: feeds any bytes to the soundtrack path as the demo uses it: openmp3 on the file,
// then audio callbacks on zeroed device buffers until the stream ends or a cap is reached. The
// module's state is reset between inputs.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzfile.h"
#include "music/mp3.h"

constexpr int32_t device_buffer = 16384;   // bytes per callback, the demo's 4096 stereo frames
constexpr int32_t max_callbacks = 256;     // about 24 s of sound per input at most
constexpr int32_t full_volume = 256;       // the demo's unchanged level

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *path = fuzzfile_write(data, size);
    if (path && openmp3(path, device_buffer, 0) == 0) {
        int32_t time[1] = {0};
        int32_t volume[1] = {full_volume};
        mp3_userdata tables{time, volume};
        std::vector<uint8_t> stream(device_buffer);
        for (int32_t n = 0; n < max_callbacks && volume[0] != 0; n++) {
            memset(stream.data(), 0, stream.size());
            playmp3(&tables, stream.data(), device_buffer);
        }
    }
    closemp3();
    played = 0;
    starttimereset = 0;
    return 0;
}
