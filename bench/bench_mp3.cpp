// Cost of the audio callback: one playmp3 call on a 16384-byte device buffer (4096 stereo
// frames, 92 ms of sound), mixing and decoding the next buffer. Reports the median and the
// worst call besides the mean, since one slow call is what makes the device run dry.
// The soundtrack is a 20-second, 128 kbit/s stereo MP3 that ffmpeg encodes at start.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "music/mp3.h"

constexpr int32_t bufsize = 16384;   // the runtime's device buffer, bytes
constexpr int32_t max_streams = 4;

static std::string soundtrack; // path of the encoded soundtrack, empty when encoding failed

// Encodes two tones and noise, different on each channel, so that every frame carries data.
static std::string encode_soundtrack(const std::string &dir)
{
    std::string path = dir + "/bench.mp3";
    std::string cmd =
        "ffmpeg -nostdin -loglevel error -y"
        " -f lavfi -i \"aevalsrc=0.3*sin(2*PI*440*t)+0.2*sin(2*PI*1375*t)+0.1*(random(0)-0.5)"
        "|0.3*sin(2*PI*660*t)+0.2*sin(2*PI*95*t)+0.1*(random(1)-0.5):s=44100:d=20\""
        " -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k"
        " -write_xing 0 -id3v2_version 0 -write_id3v1 0 \"" + path + "\"";
    return std::system(cmd.c_str()) == 0 ? path : std::string();
}

// One callback per iteration on a freshly silenced buffer; streams are reopened when they end.
static void BM_playmp3(benchmark::State &state)
{
    const auto streams = static_cast<int32_t>(state.range(0));
    if (soundtrack.empty()) {
        state.SkipWithError("ffmpeg could not encode the soundtrack");
        return;
    }
    int32_t time[max_streams] = {};
    int32_t volume[max_streams] = {};
    mp3_userdata userdata = {time, volume};
    auto open_all = [&]() {
        closemp3();
        for (int32_t i = 0; i < streams; i++) {
            volume[i] = mp3_full_volume;
            if (openmp3(soundtrack.c_str(), bufsize, 0) != 0)
                return false;
        }
        return true;
    };
    if (!open_all()) {
        state.SkipWithError("openmp3 failed");
        return;
    }
    std::vector<uint8_t> device(bufsize);
    std::vector<double> seconds;
    for (auto _ : state) {
        if (volume[0] == 0 && !open_all()) {
            state.SkipWithError("openmp3 failed");
            break;
        }
        std::fill(device.begin(), device.end(), 0); // SDL silences the buffer before each call
        auto t0 = std::chrono::steady_clock::now();
        playmp3(&userdata, device.data(), bufsize);
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(device.data());
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    closemp3();
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
    state.counters["worst_us"] = seconds.back() * 1e6;
    state.SetBytesProcessed(state.iterations() * bufsize);
}
BENCHMARK(BM_playmp3)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    char dir[] = "/tmp/bench_mp3_XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    soundtrack = encode_soundtrack(dir);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!soundtrack.empty())
        std::remove(soundtrack.c_str());
    rmdir(dir);
    return 0;
}
