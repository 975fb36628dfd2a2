// fixedseed: preloaded into a program under test to seed the C library's random generator with
// the same number on every run (VKR_SEED, default 1) instead of the clock's reading, so that two
// builds of the demo that share glibc's rand() draw the same numbers and their frames compare.

#include <dlfcn.h>

#include <cstdlib>

extern "C" void srand(unsigned int)
{
    using srand_function = void (*)(unsigned int);
    static const auto next = reinterpret_cast<srand_function>(dlsym(RTLD_NEXT, "srand"));
    const char *seed = getenv("VKR_SEED");
    next(seed ? static_cast<unsigned int>(strtoul(seed, nullptr, 10)) : 1u);
}
