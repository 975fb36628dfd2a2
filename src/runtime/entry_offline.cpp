// entry_offline: the offline program's entry; selects the offline mode, then runs SDL_main
// through the platform's application shell.

#include "runtime/main.h"
#include "runtime/platform.h"

int main(int argc, char *argv[])
{
    savetodisk = 1;
    return platform_main(argc, argv);
}
