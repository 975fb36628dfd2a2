// VKr-ostrel45: the end picture behind a white flash that fades over about 6 s; in the last
// 2375 ms the picture fades out while a band of one repeated row grows up from the bottom edge.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "scenes/scene.h"
#include "scenes/scenes.h"

constexpr int32_t scene_start = 176000; // ms
constexpr int32_t scene_end = 8375;     // local time production_quit ends the demo, ms
constexpr int32_t fade_start = 6000;    // picture fade and band start here, ms
constexpr int32_t fade_ms = scene_end - fade_start;
constexpr int32_t picture_alpha = 191;  // the picture's strength until the fade
constexpr int32_t flash_rate = 24;      // ms per step of the flash alpha

static int32_t local_time(int32_t time)
{
    return std::max(time - scene_start, 0);
}

static void params_45_copy(void *data, int32_t time)
{
    copy_data *d = static_cast<copy_data *>(data);
    int32_t t = local_time(time);
    if (t >= fade_start)
        d->alpha = static_cast<uint8_t>(picture_alpha * (scene_end - t) / fade_ms);
}

static void params_45_verticalstretch(void *data, int32_t time)
{
    stretch_data *d = static_cast<stretch_data *>(data);
    int32_t t = local_time(time);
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
    int32_t step = local_time(time) / flash_rate;
    d->color = step <= 255 ? static_cast<uint32_t>(255 - step) << 24 | 0x00ffffffu : 0;
}

void part_45()
{
    scene_begin();

    add_data *flash = scene_add<add_data>(add_new, params_45_add);
    flash->dst = &screenbuffer;
    flash->color = 0xffffffffu;
    flash->x = 0;
    flash->y = 0;
    flash->width = screenbuffer.width;
    flash->height = screenbuffer.height;

    stretch_data *stretch = scene_add<stretch_data>(verticalstretch_new, params_45_verticalstretch);
    stretch->dst = &screenbuffer;
    stretch->position = 0;
    stretch->length = 0;

    copy_data *picture = scene_add<copy_data>(copy_new, params_45_copy);
    picture->src = pictures[PIC_ENDSCREEN_PNG];
    picture->dst = &screenbuffer;
    picture->srcwidth = picture->src->width;
    picture->srcheight = picture->src->height;
    picture->dstwidth = screenbuffer.width;
    picture->dstheight = screenbuffer.height;
    picture->alpha = picture_alpha;
    picture->mode = 2; // replace
}
