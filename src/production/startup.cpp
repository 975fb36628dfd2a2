// startup: the start-up and shutdown of everything the production owns: the pictures, the
// render buffer and the soundtrack tables. A start-up failure is returned to the caller, which
// reports it and ends the program.

#include <cstdlib>

#include "effects/effect.h"
#include "music/mp3.h"
#include "production/production.h"

// Start-up allocates the soundtrack tables, then the picture array, fills and checks it, and adds
// the render buffer, returning at the first step that fails. The globals record how far it got,
// and shutdown releases whatever they hold.
int32_t *production_mp3_time = nullptr;
int32_t *production_mp3_volume = nullptr;

bool production_startup(loader_places places, startupfailure *failure)
{
    *failure = {false, -1, {-1, ""}};
    production_mp3_volume = static_cast<int32_t *>(calloc(production_mp3_files, sizeof(int32_t)));
    // Tried only once the volume table exists, so the single null test below covers both
    // allocations.
    production_mp3_time = production_mp3_volume
                              ? static_cast<int32_t *>(calloc(production_mp3_files, sizeof(int32_t)))
                              : nullptr;
    if (!production_mp3_time) {
        failure->outofmemory = true;
        return false;
    }
    production_mp3_levels();

    int32_t count = 0;
    while (picture_filenames[count])
        count++;
    // One slot more than there are names: with 100 pictures, slots 0 to 99 hold them and slot 100
    // the render buffer.
    pictures = static_cast<buffer **>(calloc(count + 1, sizeof(buffer *)));
    if (!pictures) {
        failure->outofmemory = true;
        return false;
    }
    // Set before loading, so that shutdown also reaches the pictures of a load that failed
    // partway.
    npictures = count + 1;

    failure->unloaded = loader_load(picture_filenames, count, places, pictures);
    // The size check reads through every picture pointer, so it runs only when none is missing.
    if (failure->unloaded >= 0 || !production_findsizeviolation(pictures, &failure->misfit))
        return false;
    pictures[count] = buffer_new(renderwidth, renderheight);
    if (!pictures[count]) {
        failure->outofmemory = true;
        return false;
    }
    return true;
}

void production_mp3_levels()
{
    for (int32_t i = 0; i < production_mp3_files; i++)
        production_mp3_volume[i] = i == 0 ? mp3_full_volume : 0;
}

void production_shutdown()
{
    effectlist_clear();
    for (int32_t i = 0; i < npictures; i++)
        buffer_free(pictures[i]);
    free(pictures);
    pictures = nullptr;
    // A zero count keeps a repeated shutdown from indexing the null array.
    npictures = 0;
    free(production_mp3_time);
    production_mp3_time = nullptr;
    free(production_mp3_volume);
    production_mp3_volume = nullptr;
}
