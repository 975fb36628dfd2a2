// production: the timeline's last function, which ends the demo.

#include "production/production.h"

#include "effects/effect.h"
#include "runtime/main.h"

void production_quit()
{
    if (effectlist) {
        effectlist_free(effectlist);
        effectlist = nullptr;
    }
    quit = 1;
}
