// VKr-ostrel: the production descriptor (sizes, names, soundtrack and picture lists, timeline)
// and the start-up and shutdown of everything the production owns.

#include <cstdio>
#include <cstdlib>

#include "effects/effect.h"
#include "production/loader.h"
#include "production/production.h"
#include "production/sizecheck.h"
#include "runtime/main.h"
#include "runtime/memory.h"
#include "runtime/platform.h"
#include "scenes/scenes.h"

// Describes one demo as constant data and manages the tables that exist only while it runs.
// production_startup allocates the sound tables, sizes the picture table from the name list, loads
// the files, checks sizes and finally adds the render buffer. production_shutdown releases all of
// this and puts the globals back to null and 0. Scenes on the timeline depend on start-up having
// finished, and a picture that fails to load ends the process there, so no scene meets a
// half-filled table.
int32_t savetodisk = 0;

const char *const production_name = "VKr-ostrel";
const char *const production_window_title = "zU VeLKoR: Ostrel";
const char *const production_mp3_filename[] = {"morvane.mp3"};
// Not derived from the array above, so the two must be changed together. It also sizes the time
// and volume tables.
const int32_t production_mp3_files = 1;

const char *const picture_filenames[] = {
    "assembly.png",
    "colon.png",
    "2002.png",
    "helsinki.png",
    "shipyard1.jpg",
    "zu.png",
    "velkor.png",
    "present.png",
    "factory1.jpg",
    "factory1.png",
    "design1.png",
    "design2.png",
    "crossplatform.png",
    "demo.png",
    "ostrel.png",
    "traffic1.jpg",
    "traffic2.jpg",
    "traffic3.jpg",
    "traffic4.jpg",
    "traffic5.jpg",
    "traffic6.jpg",
    "traffic7.jpg",
    "traffic8.jpg",
    "traffic.png",
    "jam.png",
    "instant.png",
    "mobility.png",
    "trafficbullshit1.png",
    "trafficbullshit2.png",
    "bullshitwhite.png",
    "bullshitblack.png",
    "train.jpg",
    "train.png",
    "straightelectric.png",
    "locomotives.png",
    "take.png",
    "you.png",
    "there.png",
    "but.png",
    "where.png",
    "factory2.jpg",
    "factory2small1.png",
    "factory2small2.png",
    "factory2small3.png",
    "energy.png",
    "crane1.jpg",
    "crane1small1.png",
    "crane1small2.png",
    "crane1small3.png",
    "machinery.png",
    "factory3.jpg",
    "factory3small1.png",
    "factory3small2.png",
    "factory3small3.png",
    "electricity.png",
    "traffic9.jpg",
    "traffic9small1.png",
    "traffic9small2.png",
    "traffic9small3.png",
    "technology.png",
    "laptop1.jpg",
    "laptop2.jpg",
    "laptop3.jpg",
    "laptop4.jpg",
    "laptop5.jpg",
    "laptop6.jpg",
    "laptop7.jpg",
    "laptop8.jpg",
    "laptop9.jpg",
    "laptop10.jpg",
    "laptop11.jpg",
    "laptop12.jpg",
    "laptop13.jpg",
    "laptop14.jpg",
    "laptop15.jpg",
    "laptop16.jpg",
    "motherboard.jpg",
    "mobile.png",
    "computing.png",
    "whenever.png",
    "whereever.png",
    "phone.jpg",
    "phonebox.png",
    "globalcoverage.png",
    "factory4.jpg",
    "factory4small1.png",
    "factory4small2.png",
    "factory4small3.png",
    "crane2.jpg",
    "crane2small1.png",
    "crane2small2.png",
    "crane2small3.png",
    "powerstation.jpg",
    "powerstationsmall1.png",
    "powerstationsmall2.png",
    "powerstationsmall3.png",
    "traffic10.jpg",
    "traffic10small1.png",
    "traffic10small2.png",
    "traffic10small3.png",
    "fuel1.jpg",
    "fuel2.jpg",
    "fuel3.jpg",
    "fuel4.jpg",
    "fuel5.jpg",
    "fuel6.jpg",
    "fuel7.jpg",
    "fuel8.jpg",
    "fuel9.jpg",
    "technology2.png",
    "possibility.png",
    "answer.png",
    "problems.png",
    "binary.png",
    "eye.jpg",
    "what.png",
    "about.png",
    "the.png",
    "problems2.png",
    "ofthe.png",
    "mind.png",
    "stairs1.jpg",
    "stairs2.jpg",
    "stairs3.jpg",
    "stairs4.jpg",
    "stairs5.jpg",
    "stairs6.jpg",
    "stairs7.jpg",
    "stairs8.jpg",
    "stairs9.jpg",
    "stairs10.jpg",
    "stairs11.jpg",
    "stairs12.jpg",
    "stairs13.jpg",
    "stairs14.jpg",
    "stairs15.jpg",
    "fear.png",
    "insecurity.png",
    "loneliness.png",
    "insanity.png",
    "basement1.jpg",
    "basement2.jpg",
    "basement3.jpg",
    "basement4.jpg",
    "basement5.jpg",
    "basement6.jpg",
    "basement7.jpg",
    "basement8.jpg",
    "basement9.jpg",
    "basement10.jpg",
    "basement11.jpg",
    "basement12.jpg",
    "basement13.jpg",
    "basement14.jpg",
    "basement15.jpg",
    "elevator1.jpg",
    "elevator2.jpg",
    "elevator3.jpg",
    "elevator4.jpg",
    "elevator5.jpg",
    "elevator6.jpg",
    "elevator7.jpg",
    "elevator8.jpg",
    "elevator9.jpg",
    "harvik1.jpg",
    "harvik2.jpg",
    "harvik3.jpg",
    "harvik4.jpg",
    "harvik5.jpg",
    "harvik6.jpg",
    "harvik7.jpg",
    "harvik8.jpg",
    "lapinkulta.jpg",
    "lapinkultasmall1.png",
    "lapinkultasmall2.png",
    "lapinkultasmall3.png",
    "lapinkultasmall4.png",
    "lapinkultasmall5.png",
    "lapinkultasmall6.png",
    "lapinkultasmall7.png",
    "lapinkultasmall8.png",
    "lapinkultasmall9.png",
    "lapinkultasmall10.png",
    "lapinkultasmall11.png",
    "lapinkultasmall12.png",
    "beer.jpg",
    "water1.jpg",
    "water2.jpg",
    "water3.jpg",
    "water4.jpg",
    "peaceofmind.png",
    "escapingreality.png",
    "help1.jpg",
    "help2.jpg",
    "help3.jpg",
    "help4.jpg",
    "credits.png",
    "kode.png",
    "gfx.png",
    "musik.png",
    "design.png",
    "harvik.png",
    "thanks.png",
    "inspiration.png",
    "plarn.png",
    "dorwelle.png",
    "support.png",
    "quelbo.png",
    "vkr.png",
    "design3.png",
    "design4.png",
    "design5.jpg",
    "design6.jpg",
    "design7.jpg",
    "design8.jpg",
    "symbol.png",
    "mixer1.jpg",
    "mixer2.jpg",
    "mixer3.jpg",
    "mixer4.jpg",
    "eps.jpg",
    "x51.jpg",
    "x52.jpg",
    "endscreen.png",
    nullptr,
};

// When each scene starts, in ascending time; the last row ends the demo.
const timelinerow timeline[] = {
    {part_01_start, part_01},
    {part_03_start, part_03},
    {part_05_start, part_05},
    {part_07_start, part_07},
    {part_09_start, part_09},
    {part_11_start, part_11},
    {part_13_start, part_13},
    {part_14_start, part_14},
    {part_15_start, part_15},
    {part_16_start, part_16},
    {part_17_start, part_17},
    {part_19_start, part_19},
    {part_21_start, part_21},
    {part_22_start, part_22},
    {part_23_start, part_23},
    {part_24_start, part_24},
    {part_25_start, part_25},
    {part_27_start, part_27},
    {part_29_start, part_29},
    {part_31_start, part_31},
    {part_33_start, part_33},
    {part_35_start, part_35},
    {part_37_start, part_37},
    {part_41_start, part_41},
    {part_45_start, part_45},
    {part_45_start + part_45_length, production_quit},
    {0, nullptr},
};

buffer **pictures = nullptr;
int32_t npictures = 0;
// One start time in milliseconds per stream, null except between start-up and shutdown.
int32_t *production_mp3_time = nullptr;
int32_t *production_mp3_volume = nullptr;

// Must not run twice without a shutdown between: the second run would overwrite the table pointers
// and leak the first set.
void production_startup()
{
    // calloc leaves each volume at 0, which means silent, so a stream stays unheard until its
    // level is set.
    production_mp3_volume = allocated(static_cast<int32_t *>(calloc(production_mp3_files, sizeof(int32_t))));
    // The zeroes are meaningful here: each stream starts at 0 ms on the music's time line.
    production_mp3_time = allocated(static_cast<int32_t *>(calloc(production_mp3_files, sizeof(int32_t))));
    // 256 equals mp3_full_volume, the level that leaves the samples unchanged. Only stream 0 is
    // set, so a further stream would need its own line.
    production_mp3_volume[0] = 256;

    int32_t count = 0;
    // Stops at the closing null without counting it, giving 224 for the present list.
    while (picture_filenames[count])
        count++;
    // The extra entry is reserved for the render buffer.
    npictures = count + 1;
    pictures = allocated(static_cast<buffer **>(calloc(npictures, sizeof(buffer *))));

    // The loader is given count, not npictures, so the reserved last entry is outside its range. A
    // result of 0 or more is the index of the picture that failed; a negative one means that all
    // loaded.
    int32_t failed = loader_load(picture_filenames, count, platform_data_places, pictures);
    if (failed >= 0) {
        char text[2 * platform_path_size];
        platform_data_places_text(picture_filenames[failed], text, sizeof text);
        fprintf(stderr, "Couldn't load %s\n", text);
        // Leaves the process with a failure status, so the steps below run only with a complete
        // set of pictures.
        exit(1);
    }
    // Has to come after loading. At this point the last entry is still null.
    production_checksizes();
    // Index count is npictures - 1, the entry that renderbuffer() returns.
    pictures[count] = allocated(buffer_new(renderwidth, renderheight));
}

void production_shutdown()
{
    // The list may be null, when there is nothing to free. Effects go while the picture buffers
    // still exist.
    if (effectlist) {
        effectlist_free(effectlist);
        effectlist = nullptr;
    }
    // Running to npictures includes the render buffer. Before start-up the bound is 0 and the loop
    // does nothing.
    for (int32_t i = 0; i < npictures; i++)
        buffer_free(pictures[i]);
    // Frees only the array of pointers, so it has to follow the loop that reads them.
    free(pictures);
    pictures = nullptr;
    // With the count at 0 and the pointers null, a repeated shutdown passes over everything, as
    // free accepts null.
    npictures = 0;
    // The audio callback takes its start times and volumes from the production's tables, so it
    // must have stopped before these two are freed.
    free(production_mp3_time);
    production_mp3_time = nullptr;
    free(production_mp3_volume);
    production_mp3_volume = nullptr;
}
