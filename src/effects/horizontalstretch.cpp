// horizontalstretch: repeats one column of a buffer over a run of columns, in place, over the
// full height. Owns only its parameter record; no allocation while drawing.

#include "effects/effect.h"

#include <cstdlib>

void horizontalstretch_new(effect *e)
{
    e->run = horizontalstretch_run;
    e->params = nullptr;
    e->create = horizontalstretch_new;
    e->destroy = horizontalstretch_free;
    e->data = calloc(1, sizeof(stretch_data));
}

void horizontalstretch_run(void *data, int32_t)
{
    const stretch_data *d = static_cast<const stretch_data *>(data);
    // The run: position itself and to the right for a positive length, else the columns
    // just left of position.
    const int32_t first = d->length > 0 ? d->position : d->position + d->length;
    const int32_t count = d->length > 0 ? d->length : -d->length;
    if (count == 0)
        return;
    const int32_t w = d->dst->width;
    for (int32_t y = 0; y < d->dst->height; y++) {
        uint32_t *row = d->dst->pixels + static_cast<intptr_t>(y) * w;
        const uint32_t value = row[d->position];
        uint32_t *run = row + first;
        for (int32_t i = 0; i < count; i++)
            run[i] = value;
    }
}

void horizontalstretch_free(effect *e)
{
    free(e->data);
}
