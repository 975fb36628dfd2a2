// quit: the timeline's last function, which ends the demo.

#include "effects/effect.h"
#include "production/production.h"

int32_t quit = 0;

void production_quit()
{
    effectlist_clear();
    quit = 1;
}
