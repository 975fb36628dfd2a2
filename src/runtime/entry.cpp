// entry: the real-time program's entry; hands the command line to SDL_main.

#include "runtime/main.h"

int main(int argc, char *argv[])
{
    return SDL_main(argc, argv);
}
