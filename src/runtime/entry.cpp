// entry: the real-time program's entry; hands the command line to the platform's
// application shell, which runs SDL_main.

#include "runtime/main.h"
#include "runtime/platform.h"

int main(int argc, char *argv[])
{
    return platform_main(argc, argv);
}
