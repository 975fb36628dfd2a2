// Picture loader tests: every picture lands at its own index whatever thread decoded it, a
// picture missing from its first place is found at the next, and with several bad pictures the
// one reported is the first in list order, in process and from the real offline program (one
// "Couldn't" line, the last it writes).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "imagefiles.h"
#include "kitfolder.h"
#include "process.h"
#include "production/loader.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t list_size = 64;    // pictures in the test list; several per worker
constexpr int32_t rounds = 20;       // repeats of each case, to meet different interleavings
constexpr int png_rgba = 6;          // PNG colour type: RGB with alpha
constexpr int png_depth = 8;
constexpr auto run_limit = std::chrono::seconds(60);

// The test's list: picture i is (i + 1) x 2 pixels, PNG for even i, JPEG for odd i.
std::string picture_name(int32_t i)
{
    // Appended piece by piece: GCC 12 misreads "p" + std::to_string(i) as an overlapping copy.
    std::string name = "p";
    name += std::to_string(i);
    name += i % 2 ? ".jpg" : ".png";
    return name;
}

void write_picture(const std::string &path, int32_t i)
{
    const int w = i + 1, h = 2;
    if (i % 2)
        write_jpeg(path, w, h, 3, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, 200));
    else
        write_png(path, w, h, png_rgba, png_depth, std::vector<uint16_t>(static_cast<size_t>(w) * h * 4, 100));
}

// Places for the in-process list: "first/<name>", then "second/<name>", under a folder that the
// test sets before loading.
std::string places_root;

int32_t two_places(const char *name, char (*paths)[loader_path_size])
{
    snprintf(paths[0], loader_path_size, "%s/first/%s", places_root.c_str(), name);
    snprintf(paths[1], loader_path_size, "%s/second/%s", places_root.c_str(), name);
    return 2;
}

} // namespace

TEST(Loader, StoresByIndexFindsLaterPlacesAndReportsTheFirstFailureInOrder)
{
    struct loadcase {
        const char *name;
        std::set<int32_t> second_place; // pictures only in the second place
        std::set<int32_t> first_empty;  // an empty file in the first place, the picture in the second
        std::set<int32_t> broken;       // an empty file in the first place, nothing in the second
        int32_t expected;               // loader_load's result
    };
    const loadcase cases[] = {
        {"all in the first place", {}, {}, {}, -1},
        {"some only in the second place", {0, 7, 31, list_size - 1}, {}, {}, -1},
        {"first picture bad", {}, {}, {0, 9, 40}, 0},
        {"several bad, the earliest in the middle", {3}, {}, {list_size - 1, 50, 21, 22}, 21},
        {"only the last bad", {}, {}, {list_size - 1}, list_size - 1},
        {"bad in the first place, good in the second", {}, {2, 12}, {30}, 30},
    };
    std::vector<std::string> names;
    for (int32_t i = 0; i < list_size; i++)
        names.push_back(picture_name(i));
    std::vector<const char *> list;
    for (const auto &n : names)
        list.push_back(n.c_str());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        places_root = dir.path;
        fs::create_directories(dir.path + "/first");
        fs::create_directories(dir.path + "/second");
        for (int32_t i = 0; i < list_size; i++) {
            std::string first = dir.path + "/first/" + names[i], second = dir.path + "/second/" + names[i];
            if (c.second_place.count(i)) {
                write_picture(second, i);
            } else if (c.first_empty.count(i)) {
                write_bytes(first, "");
                write_picture(second, i);
            } else if (c.broken.count(i)) {
                write_bytes(first, "");
            } else {
                write_picture(first, i);
            }
        }
        for (int32_t r = 0; r < rounds; r++) {
            std::vector<buffer *> out(list_size, nullptr);
            int32_t failed = loader_load(list.data(), list_size, two_places, out.data());
            EXPECT_EQ(failed, c.expected) << "round " << r;
            int32_t loaded_up_to = failed < 0 ? list_size : failed;
            for (int32_t i = 0; i < list_size; i++) {
                if (i < loaded_up_to && c.broken.count(i) == 0) {
                    ASSERT_NE(out[i], nullptr) << "picture " << i << ", round " << r;
                    EXPECT_EQ(out[i]->width, i + 1) << "picture " << i;
                    EXPECT_EQ(out[i]->height, 2) << "picture " << i;
                } else if (c.broken.count(i)) {
                    EXPECT_EQ(out[i], nullptr) << "picture " << i;
                }
                buffer_free(out[i]);
            }
        }
    }
}

TEST(Loader, ProgramNamesTheFirstOfSeveralBadPicturesInTableOrder)
{
    struct programcase {
        const char *name;
        std::vector<const char *> missing; // kit pictures removed
        std::vector<const char *> emptied; // kit pictures replaced by an empty file
        const char *message;
    };
    const programcase cases[] = {
        {"late ones missing, an early one empty", {"endscreen.png", "harvik3.jpg"}, {"traffic2.jpg"},
         "Couldn't load data/traffic2.jpg\n"},
        {"first and last missing", {"endscreen.png", "assembly.png"}, {}, "Couldn't load data/assembly.png\n"},
        {"neighbours bad", {"laptop6.jpg"}, {"laptop5.jpg", "laptop7.jpg"}, "Couldn't load data/laptop5.jpg\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        copy_kit(dir.path, false);
        for (const char *name : c.missing)
            fs::remove(dir.path + "/data/" + name);
        for (const char *name : c.emptied) {
            fs::remove(dir.path + "/data/" + name);
            write_bytes(dir.path + "/data/" + name, "");
        }
        process_result r = run_process({VKR_OFFLINE}, dir.path, {"SDL_VIDEODRIVER=dummy"}, run_limit);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        // libjpeg names what it found wrong with a broken JPEG on a line of its own before ours.
        size_t at = r.err.find("Couldn't");
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(at), c.message) << r.err;
    }
}
