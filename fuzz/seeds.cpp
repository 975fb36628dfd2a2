// fuzz_seeds: writes the fuzz targets' starting inputs into a folder: small PNGs of every colour
// type and depth, JPEGs, and short MP3 tones at several rates, channel counts, with an ID3 tag.
// Usage: fuzz_seeds <folder>   (makes <folder>/picture and <folder>/sound)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imagefiles.h"
#include "soundfiles.h"

constexpr int seed_width = 7;   // odd sides exercise the row padding of sub-byte depths
constexpr int seed_height = 5;
constexpr int32_t seed_tone_ms = 150;
constexpr double seed_tone_hz = 440.0;

namespace {

// Samples of a small gradient within the depth, channels per pixel.
std::vector<uint16_t> gradient(int channels, int depth)
{
    std::vector<uint16_t> s;
    // The largest value a sample may hold: 1 at depth 1, 255 at depth 8, 65535 at depth 16.
    int top = (1 << depth) - 1;
    // The step 37 is odd and the range a power of two, so values repeat only after the whole range
    // is used. Depth 2 gives 0, 1, 2, 3, 0; depth 8 gives 0, 37, 74, 111, 148, 185, 222, 3.
    for (int i = 0; i < seed_width * seed_height * channels; i++)
        s.push_back(static_cast<uint16_t>((i * 37) % (top + 1)));
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fprintf(stderr, "Usage: fuzz_seeds <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::string picture = std::string(argv[1]) + "/picture";
    std::string sound = std::string(argv[1]) + "/sound";
    // Missing parent folders are made too, and a folder that already exists is no error, so a
    // second run works.
    fs::create_directories(picture);
    fs::create_directories(sound);

    // Colour types are PNG's own numbers: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA. The
    // channel count must agree with the type, because it sets how many samples gradient makes.
    struct pngcase {
        int colortype, channels, depth;
    };
    const pngcase pngs[] = {
        {0, 1, 1}, {0, 1, 2}, {0, 1, 4}, {0, 1, 8}, {0, 1, 16}, {2, 3, 8}, {2, 3, 16},
        {3, 1, 1}, {3, 1, 2}, {3, 1, 4}, {3, 1, 8}, {4, 2, 8}, {4, 2, 16}, {6, 4, 8}, {6, 4, 16},
    };
    for (const auto &p : pngs) {
        std::vector<uint8_t> palette;
        std::vector<uint16_t> trns;
        if (p.colortype == 3) {
            // One entry for each index the depth can express, so no sample from gradient points
            // past the palette. The casts wrap: entry 7 has red 280 - 256 = 24.
            for (int i = 0; i < (1 << p.depth); i++)
                palette.insert(palette.end(), {static_cast<uint8_t>(i * 40), static_cast<uint8_t>(i * 3), 200});
            // Alpha for the first two entries, which exist even at depth 1; PNG treats later
            // entries as opaque.
            trns = {0, 128};
        }
        if (p.colortype == 0 && p.depth == 8)
            trns = {7};
        char name[64];
        snprintf(name, sizeof name, "/type%d-depth%d.png", p.colortype, p.depth);
        write_png(picture + name, seed_width, seed_height, p.colortype, p.depth, gradient(p.channels, p.depth),
                  palette, trns);
    }
    // Needs its own name, since the loop has already written type2-depth8.png without
    // transparency.
    write_png(picture + "/rgb-trns.png", seed_width, seed_height, 2, 8, gradient(3, 8), {}, {1, 2, 3});
    for (int components : {1, 3}) {
        std::vector<uint8_t> samples;
        for (uint16_t v : gradient(components, 8))
            samples.push_back(static_cast<uint8_t>(v));
        for (int quality : {50, 100}) {
            char name[64];
            snprintf(name, sizeof name, "/components%d-quality%d.jpg", components, quality);
            write_jpeg(picture + name, seed_width, seed_height, components, samples, quality);
        }
    }

    const tone_file tones[] = {
        {44100, 2, 0, seed_tone_hz, false}, {44100, 1, 0, seed_tone_hz, false}, {22050, 1, 0, seed_tone_hz, false},
        {48000, 2, 0, seed_tone_hz, false}, {8000, 1, 0, seed_tone_hz, false},  {44100, 2, 0, seed_tone_hz, true},
    };
    // Taken by copy because the table is const and its frame count of 0 is filled in here.
    for (tone_file t : tones) {
        // Integer division drops part frames: 22050 * 150 / 1000 gives 3307.
        t.frames = t.rate * seed_tone_ms / 1000;
        std::vector<uint8_t> bytes = soundfiles_tone_mp3(t);
        if (bytes.empty()) {
            fprintf(stderr, "Couldn't encode a %d Hz tone\n", t.rate);
            return 1;
        }
        char name[64];
        // The suffix keeps the tagged tone from overwriting the untagged one of the same rate and
        // channels.
        snprintf(name, sizeof name, "/rate%d-channels%d%s.mp3", t.rate, t.channels, t.id3 ? "-id3" : "");
        std::ofstream(sound + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
