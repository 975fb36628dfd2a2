// descriptor: the production's built-in descriptor: its name and window title, the soundtrack
// and picture lists, and the timeline of scenes. The sizes are in production.h.

#include "production/production.h"
#include "scenes/parts.h"

const char *const production_name = "VKr-ostrel";
const char *const production_window_title = "zU VeLKoR: Ostrel";
const char *const production_mp3_filename[] = {"morvane.mp3"};
const int32_t production_mp3_files = 1;

// When each scene starts, in ascending time; the last row ends the demo.
#define VKR_PART_ROW(nn) {part_##nn##_start, part_##nn},
const timelinerow timeline[] = {
    VKR_PARTS(VKR_PART_ROW)
    {part_45_start + part_45_length, production_quit},
    {0, nullptr},
};
#undef VKR_PART_ROW
