// verticalstretch: repeats one row of a buffer over a run of rows, in place, over the full
// width. Owns only its parameter record; no allocation while drawing.

#include "effects/effect.h"

#include <cstdlib>
#include <cstring>

void verticalstretch_new(effect *e)
{
    e->run = verticalstretch_run;
    e->params = nullptr;
    e->create = verticalstretch_new;
    e->destroy = verticalstretch_free;
    e->data = calloc(1, sizeof(stretch_data));
}

void verticalstretch_run(void *data, int32_t)
{
    const stretch_data *d = static_cast<const stretch_data *>(data);
    // The run: position itself and below for a positive length, else the rows just above.
    const int32_t first = d->length > 0 ? d->position : d->position + d->length;
    const int32_t count = d->length > 0 ? d->length : -d->length;
    const size_t w = static_cast<size_t>(d->dst->width);
    const uint32_t *line = d->dst->pixels + d->position * w;
    for (int32_t j = 0; j < count; j++) {
        uint32_t *row = d->dst->pixels + (first + j) * w;
        // The repeated row itself is part of a positive run; it stays as it is.
        if (row != line)
            memcpy(row, line, w * sizeof(uint32_t));
    }
}

void verticalstretch_free(effect *e)
{
    free(e->data);
}
