// VKr-ostrel45: the end picture behind a white flash that fades over about 6 s; in the last
// 2375 ms the picture fades out while a band of one repeated row grows up from the bottom edge.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/builders.h"
#include "scenes/parts.h"

constexpr int32_t scene_end = part_45_length; // local time the timeline ends the demo, ms
constexpr int32_t fade_start = 6000;    // picture fade and band start here, ms
constexpr int32_t fade_ms = scene_end - fade_start;
constexpr int32_t picture_alpha = 191;  // the picture's strength until the fade
constexpr int32_t flash_rate = 24;      // ms per step of the flash alpha

static void params_45_copy(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = scene_time(time, part_45_start);
    if (t >= fade_start)
        d->alpha = static_cast<uint8_t>(picture_alpha * (scene_end - t) / fade_ms);
}

static void params_45_verticalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = scene_time(time, part_45_start);
    if (t >= fade_start) {
        // The band from position to the bottom edge grows from nothing to the whole height.
        double h = d->dst->height;
        d->position = static_cast<int32_t>(cos((t - fade_start) * scene_pi * 0.5 / fade_ms) * h);
        d->length = d->dst->height - d->position;
    }
}

static void params_45_add(void *data, int32_t time)
{
    add_data *d = static_cast<add_data *>(data);
    int32_t step = scene_time(time, part_45_start) / flash_rate;
    d->color = step <= 255 ? static_cast<uint32_t>(255 - step) << 24 | scene_white_rgb : 0;
}

void part_45()
{
    scene_begin();

    scene_add_flash(params_45_add);
    scene_add_stretch(verticalstretch_new, params_45_verticalstretch, &screenbuffer);
    scene_add_scaled(pictures[PIC_ENDSCREEN_PNG], params_45_copy, &screenbuffer, picture_alpha,
                     copy_mode_replace);
}
