// entry_offline: the offline program's entry; selects the offline mode, then runs SDL_main.

#include "runtime/main.h"

int main(int argc, char *argv[])
{
    savetodisk = 1;
    return SDL_main(argc, argv);
}
