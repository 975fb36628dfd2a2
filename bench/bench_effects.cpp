// bench_effects: every effect kind over a full 400 x 300 frame, next to a memcpy of the same
// 480,000 bytes (the floor F that the kinds are measured against), plus one heavy frame.
// Compare each line with BM_Floor_memcpy of the same run. The effects run at the machine's level
// of their hot loops, or the lower one VKR_PIXEL_LEVEL names; the context line "pixel level" says
// which.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "effects/effect.h"
#include "effects/pixel.h"

namespace {

constexpr int32_t frame_w = 400; // the demo's render size
constexpr int32_t frame_h = 300;
constexpr size_t frame_bytes = static_cast<size_t>(frame_w) * frame_h * sizeof(uint32_t);

// An image with random opaque and translucent pixels that lends a buffer record.
struct image {
    std::vector<uint32_t> px;
    buffer buf;
    image(int32_t w, int32_t h, uint32_t seed) : px(static_cast<size_t>(w) * h), buf{px.data(), w, h}
    {
        std::mt19937 gen(seed);
        for (auto &p : px)
            p = static_cast<uint32_t>(gen());
    }
};

image &picture() { static image img(frame_w, frame_h, 1); return img; }
image &picture2() { static image img(frame_w, frame_h, 2); return img; }
image &large_picture() { static image img(2 * frame_w, 2 * frame_h, 3); return img; }
image &render() { static image img(frame_w, frame_h, 4); return img; }
image &screen() { static image img(frame_w, frame_h, 5); return img; }

void BM_Floor_memcpy(benchmark::State &state)
{
    for (auto _ : state) {
        memcpy(screen().px.data(), render().px.data(), frame_bytes);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_memcpy);

copy_data full_copy(image &src, image &dst, uint8_t mode, uint8_t alpha)
{
    copy_data d{};
    d.src = &src.buf;
    d.dst = &dst.buf;
    d.srcwidth = d.dstwidth = frame_w;
    d.srcheight = d.dstheight = frame_h;
    d.mode = mode;
    d.alpha = alpha;
    return d;
}

// Arguments: mode, alpha.
void BM_Copy_unscaled(benchmark::State &state)
{
    copy_data d = full_copy(picture(), render(), static_cast<uint8_t>(state.range(0)),
                            static_cast<uint8_t>(state.range(1)));
    for (auto _ : state) {
        copy_run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Copy_unscaled)->ArgNames({"mode", "alpha"})
    ->Args({0, 255})->Args({0, 128})->Args({1, 255})->Args({1, 128})
    ->Args({2, 255})->Args({2, 128})->Args({2, 0});

// A centred zoom of the render buffer onto the screen (argument 0: smooth), and the large
// picture scaled down to the frame (argument 1: smooth, argument 2: downscale).
void BM_Copy_scaled(benchmark::State &state)
{
    copy_data d{};
    d.dst = &screen().buf;
    if (state.range(1)) {
        d.src = &large_picture().buf;
        d.srcwidth = 2 * frame_w - 1;
        d.srcheight = 2 * frame_h - 1;
    } else {
        d.src = &render().buf;
        d.srcwidth = 240;
        d.srcheight = 180;
        d.srcx = (frame_w - d.srcwidth) / 2;
        d.srcy = (frame_h - d.srcheight) / 2;
    }
    d.dstwidth = frame_w;
    d.dstheight = frame_h;
    d.alpha = 255;
    d.mode = 2;
    d.smooth = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        copy_run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Copy_scaled)->ArgNames({"smooth", "down"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

void BM_Add(benchmark::State &state)
{
    add_data d{&render().buf, 0x80FFC040, 0, 0, frame_w, frame_h};
    for (auto _ : state) {
        add_run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Add);

// Arguments: size, and 1 to blur the render buffer into itself.
template <effect_func run>
void BM_Blur(benchmark::State &state)
{
    blur_data d{&render().buf, state.range(1) ? &render().buf : &screen().buf, static_cast<int32_t>(state.range(0))};
    for (auto _ : state) {
        run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Blur<verticalblur_run>)->Name("BM_VerticalBlur")->ArgNames({"size", "inplace"})
    ->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({5, 0})->Args({50, 0})->Args({250, 0})
    ->Args({300, 0})->Args({3, 1})->Args({250, 1});
BENCHMARK(BM_Blur<horizontalblur_run>)->Name("BM_HorizontalBlur")->ArgNames({"size", "inplace"})
    ->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({5, 0})->Args({50, 0})->Args({250, 0})
    ->Args({300, 0})->Args({3, 1})->Args({250, 1});

// Half the frame repeated from its middle line, as the stretch scenes do.
template <effect_func run>
void BM_Stretch(benchmark::State &state)
{
    const int32_t n = state.range(0);
    stretch_data d{&render().buf, n / 2, n / 2};
    for (auto _ : state) {
        run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Stretch<horizontalstretch_run>)->Name("BM_HorizontalStretch")->Arg(frame_w);
BENCHMARK(BM_Stretch<verticalstretch_run>)->Name("BM_VerticalStretch")->Arg(frame_h);

// A full-frame mask of mixed bytes: black, kept and scaled lines.
template <effect_func run>
void BM_Stripes(benchmark::State &state)
{
    std::vector<uint8_t> mask(frame_w);
    for (size_t i = 0; i < mask.size(); i++)
        mask[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : i);
    stripes_data d{&render().buf, 0, 0, frame_w, frame_h, mask.data()};
    for (auto _ : state) {
        run(&d, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Stripes<verticalstripes_run>)->Name("BM_VerticalStripes");
BENCHMARK(BM_Stripes<horizontalstripes_run>)->Name("BM_HorizontalStripes");

// A heavy frame: a bilinear zoom into the render buffer, two full-frame add-mode copies onto it,
// a size-250 vertical blur to the screen and a full-frame add: five full-frame passes that each
// read and write about a frame as the memcpy does, so its floor is 5 F.
void BM_HeavyFrame(benchmark::State &state)
{
    copy_data zoom{};
    zoom.src = &large_picture().buf;
    zoom.dst = &render().buf;
    zoom.srcx = 200;
    zoom.srcy = 150;
    zoom.srcwidth = 300;
    zoom.srcheight = 225;
    zoom.dstwidth = frame_w;
    zoom.dstheight = frame_h;
    zoom.alpha = 255;
    zoom.mode = 2;
    zoom.smooth = 1;
    copy_data first = full_copy(picture(), render(), 1, 255);
    copy_data second = full_copy(picture2(), render(), 1, 128);
    blur_data blur{&render().buf, &screen().buf, 250};
    add_data flash{&screen().buf, 0x40FFFFFF, 0, 0, frame_w, frame_h};
    for (auto _ : state) {
        copy_run(&zoom, 0);
        copy_run(&first, 0);
        copy_run(&second, 0);
        verticalblur_run(&blur, 0);
        add_run(&flash, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HeavyFrame);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("pixel level", pixel_level_name(pixel_level_current));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
