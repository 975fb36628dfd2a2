// quit: the timeline's last function, which ends the demo.

#include "effects/effect.h"
#include "production/production.h"

int32_t quit = 0;

void production_quit()
{
    if (effectlist) {
        effectlist_free(effectlist);
        effectlist = nullptr;
    }
    quit = 1;
}
