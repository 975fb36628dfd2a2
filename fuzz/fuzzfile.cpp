// fuzzfile: the per-process scratch file the fuzz targets feed their loaders through.

#include "fuzzfile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

const char *fuzzfile_write(const uint8_t *data, size_t size)
{
    // Parallel fuzzing jobs share the folder, so the name carries the process id.
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("vkr-fuzz-" + std::to_string(getpid()))).string();
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return nullptr;
    bool ok = fwrite(data, 1, size, f) == size;
    ok = fclose(f) == 0 && ok;
    return ok ? path.c_str() : nullptr;
}
