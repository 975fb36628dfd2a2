// kitfolder: links the build's data kit (VKR_TEST_KIT) into a test's own data/ folder.

#include "kitfolder.h"

#include <filesystem>

#include "datakit.h"

void link_kit(const std::string &dir, bool with_sound)
{
    namespace fs = std::filesystem;
    fs::create_directory(dir + "/data");
    for (const auto &entry : fs::directory_iterator(VKR_TEST_KIT)) {
        std::string name = entry.path().filename();
        if (name == datakit_stamp || (!with_sound && name == datakit_soundtrack))
            continue;
        fs::create_symlink(entry.path(), fs::path(dir) / "data" / name);
    }
}
