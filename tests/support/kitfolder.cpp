// kitfolder: copies the build's data kit (VKR_TEST_KIT) into a test's own data/ folder. Copies,
// not links: a test that writes over a file must never write through into the shared kit.

#include "kitfolder.h"

#include <filesystem>

#include "datakit.h"

void copy_kit(const std::string &dir, bool with_sound)
{
    namespace fs = std::filesystem;
    fs::create_directory(dir + "/data");
    for (const auto &entry : fs::directory_iterator(VKR_TEST_KIT)) {
        std::string name = entry.path().filename();
        if (name == datakit_stamp || (!with_sound && name == datakit_soundtrack))
            continue;
        fs::copy_file(entry.path(), fs::path(dir) / "data" / name);
    }
}
