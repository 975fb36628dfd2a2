// failvideo: preloaded into a program under test to make setting the video mode fail the way
// SDL reports it, since no real driver refuses a 400x300 mode on demand.

#include <SDL.h>

extern "C" SDL_Surface *SDL_SetVideoMode(int, int, int, Uint32)
{
    SDL_SetError("no video mode for this test");
    return nullptr;
}
