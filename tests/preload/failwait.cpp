// failwait: preloaded into a program under test to make waiting for an event fail, as SDL
// reports an error there, which no real driver does on demand.

#include <SDL.h>

extern "C" int SDL_WaitEvent(SDL_Event *)
{
    SDL_SetError("no events for this test");
    return 0;
}
