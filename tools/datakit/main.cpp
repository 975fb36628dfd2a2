// VKr-ostrel-datakit: writes the demo's data folder (224 pictures and the soundtrack).
// Usage: VKr-ostrel-datakit [folder] [--no-sound] [--contact-sheet file.png] [--quiet]
//        VKr-ostrel-datakit --version   prints the version the folder's stamp must hold.

#include <chrono>
#include <cstdio>
#include <cstring>

#include "datakit.h"

int main(int argc, char *argv[])
{
    const char *dir = "data";
    const char *sheet = nullptr;
    bool sound = true, quiet = false;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--version")) {
            printf("%s\n", datakit_version);
            return 0;
        } else if (!strcmp(argv[i], "--no-sound")) {
            sound = false;
        } else if (!strcmp(argv[i], "--quiet")) {
            quiet = true;
        } else if (!strcmp(argv[i], "--contact-sheet") && i + 1 < argc) {
            sheet = argv[++i];
        } else if (argv[i][0] == '-') {
            fprintf(stderr, "Usage: %s [folder] [--no-sound] [--contact-sheet file.png] [--quiet] [--version]\n", argv[0]);
            return 1;
        } else {
            dir = argv[i];
        }
    }
    auto start = std::chrono::steady_clock::now();
    if (datakit_write(dir, sound, !quiet))
        return 1;
    if (sheet && datakit_contactsheet(dir, sheet))
        return 1;
    if (!quiet) {
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fprintf(stderr, "datakit: wrote %s/ in %.1f s\n", dir, s);
    }
    return 0;
}
