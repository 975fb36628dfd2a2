// The data kit: every picture loads with the demo's own loader and fits the size table,
// pictures carry the alpha their scenes blend or replace with, the soundtrack decodes to the
// whole demo on the beat grid, two runs give the same bytes, and the offline program refuses
// a kit in which one picture is one pixel too small.

#include <gtest/gtest.h>

#include <mpg123.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "buffer/buffer.h"
#include "datakit.h"
#include "imagefiles.h"
#include "production/production.h"
#include "production/sizecheck.h"

namespace {

constexpr int32_t rate = 44100;
constexpr int32_t demo_ms = 184375;

struct buffer_deleter {
    void operator()(buffer *b) const { buffer_free(b); }
};
using buffer_ptr = std::unique_ptr<buffer, buffer_deleter>;

struct mpg123_closer {
    void operator()(mpg123_handle *h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

std::string in(const temp_dir &d, const std::string &name) { return d.path + "/" + name; }

// Decodes an MP3 file to interleaved 16-bit samples; rate and channels from the stream.
std::vector<int16_t> decode(const std::string &path, long *decoded_rate, int *channels)
{
    mpg123_init();
    int err = 0;
    std::unique_ptr<mpg123_handle, mpg123_closer> h(mpg123_new(nullptr, &err));
    std::vector<int16_t> pcm;
    int encoding = 0;
    if (!h || mpg123_open(h.get(), path.c_str()) != MPG123_OK ||
        mpg123_getformat(h.get(), decoded_rate, channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16)
        return pcm;
    std::vector<unsigned char> chunk(1 << 16);
    size_t done = 0;
    int result;
    while ((result = mpg123_read(h.get(), chunk.data(), chunk.size(), &done)) == MPG123_OK || done > 0) {
        size_t at = pcm.size();
        pcm.resize(at + done / 2);
        memcpy(pcm.data() + at, chunk.data(), done);
        if (result != MPG123_OK)
            break;
    }
    return pcm;
}

// Root mean square of both channels over [ms0, ms1).
double rms(const std::vector<int16_t> &pcm, int32_t ms0, int32_t ms1)
{
    size_t a = static_cast<size_t>(ms0) * rate / 1000 * 2, b = static_cast<size_t>(ms1) * rate / 1000 * 2;
    double sum = 0;
    for (size_t i = a; i < b && i < pcm.size(); i++)
        sum += static_cast<double>(pcm[i]) * pcm[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

class DataKit : public ::testing::Test {
protected:
    // A complete kit, soundtrack included, made once for the whole suite.
    static void SetUpTestSuite()
    {
        first = std::make_unique<temp_dir>();
        made = datakit_write(first->path.c_str(), true, false) == 0;
    }
    static void TearDownTestSuite() { first.reset(); }
    void SetUp() override { ASSERT_TRUE(made); }

    static std::unique_ptr<temp_dir> first;
    static bool made;
};
std::unique_ptr<temp_dir> DataKit::first;
bool DataKit::made = false;

} // namespace

TEST_F(DataKit, EveryPictureLoadsAndFitsTheSizeTable)
{
    std::vector<buffer_ptr> loaded;
    buffer *pics[PIC_COUNT];
    for (int32_t i = 0; i < PIC_COUNT; i++) {
        loaded.emplace_back(buffer_load(in(*first, picture_filenames[i]).c_str()));
        ASSERT_TRUE(loaded.back()) << picture_filenames[i];
        pics[i] = loaded.back().get();
    }
    sizeviolation v;
    EXPECT_TRUE(production_findsizeviolation(pics, &v)) << v.message;
}

TEST_F(DataKit, PicturesCarryTheAlphaTheirScenesUse)
{
    enum kind { OPAQUE, WORD, OVERLAY };
    struct expectation {
        int32_t picture;
        kind k;
    };
    std::vector<expectation> cases = {
        {PIC_FACTORY1_PNG, OPAQUE},     {PIC_ENDSCREEN_PNG, OPAQUE},       {PIC_COLON_PNG, WORD},
        {PIC_2002_PNG, WORD},           {PIC_ASSEMBLY_PNG, WORD},          {PIC_PEACEOFMIND_PNG, WORD},
        {PIC_ESCAPINGREALITY_PNG, WORD}, {PIC_FEAR_PNG, WORD},             {PIC_CREDITS_PNG, WORD},
        {PIC_OSTREL_PNG, WORD},         {PIC_GLOBALCOVERAGE_PNG, OVERLAY}, {PIC_TRAIN_PNG, OVERLAY},
        {PIC_PHONEBOX_PNG, OVERLAY},    {PIC_BINARY_PNG, OVERLAY},
    };
    for (int32_t i = 0; i < PIC_COUNT; i++)
        if (strstr(picture_filenames[i], "small"))
            cases.push_back({i, OPAQUE}); // thumbnails are blended at full alpha over photos
    for (const expectation &c : cases) {
        SCOPED_TRACE(picture_filenames[c.picture]);
        buffer_ptr b(buffer_load(in(*first, picture_filenames[c.picture]).c_str()));
        ASSERT_TRUE(b);
        size_t n = static_cast<size_t>(b->width) * b->height, clear = 0, solid = 0, partial = 0;
        for (size_t i = 0; i < n; i++) {
            uint32_t a = b->pixels[i] >> 24;
            clear += a == 0, solid += a == 255, partial += a > 0 && a < 255;
        }
        if (c.k == OPAQUE) {
            EXPECT_EQ(solid, n);
            continue;
        }
        EXPECT_GT(clear, 0u);  // a transparent ground...
        EXPECT_GT(solid + partial, 0u);
        if (c.k == WORD) {
            EXPECT_EQ(b->pixels[0] >> 24, 0u); // ...around the word
            EXPECT_GT(solid, 0u);              // solid strokes
            EXPECT_GT(partial, 0u);            // with anti-aliased edges
        }
    }
}

TEST_F(DataKit, SoundtrackIsBareLayerThreeOfTheWholeDemoOnTheBeat)
{
    std::string bytes = read_bytes(in(*first, datakit_soundtrack));
    ASSERT_GT(bytes.size(), 1000u);
    // MPEG-1 Layer III frame sync at byte 0: no ID3 tag ahead, and no Xing/Info frame.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xff);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]) & 0xfe, 0xfa);
    std::string head = bytes.substr(0, 1000);
    EXPECT_EQ(head.find("Xing"), std::string::npos);
    EXPECT_EQ(head.find("Info"), std::string::npos);
    EXPECT_NE(bytes.substr(bytes.size() - 128, 3), "TAG");

    long decoded_rate = 0;
    int channels = 0;
    std::vector<int16_t> pcm = decode(in(*first, datakit_soundtrack), &decoded_rate, &channels);
    EXPECT_EQ(decoded_rate, rate);
    EXPECT_EQ(channels, 2);
    EXPECT_GE(pcm.size() / 2, static_cast<size_t>(demo_ms) * rate / 1000);
    // Music throughout, a kick on the beat grid from time 0, silence once the demo has ended.
    EXPECT_GT(rms(pcm, 1000, demo_ms - 3000), 1000.0);
    for (int32_t beat : {8500, 40500, 64500, 120500, 160500}) {
        SCOPED_TRACE(beat);
        EXPECT_GT(rms(pcm, beat, beat + 10), 3.0 * rms(pcm, beat - 10, beat));
    }
    EXPECT_LT(rms(pcm, demo_ms + 200, demo_ms + 1500), 50.0);
}

// This process's kit and the test kit, which the kit generator program wrote in a run of its own
// (in the sanitizer build, the optimised build's generator).
TEST_F(DataKit, TwoRunsWriteTheSameBytes)
{
    std::vector<std::string> names(picture_filenames, picture_filenames + PIC_COUNT);
    names.push_back(datakit_soundtrack);
    names.push_back(datakit_stamp);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        std::string a = read_bytes(in(*first, name));
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == read_bytes(std::string(VKR_TEST_KIT) + "/" + name));
    }
    EXPECT_EQ(read_bytes(in(*first, datakit_stamp)), std::string(datakit_version) + "\n");
}

// The real program, in a folder whose data/ is the kit with one picture cropped just below what
// its scene reads.
TEST_F(DataKit, OfflineProgramRefusesAPictureOnePixelTooSmall)
{
    struct misfit {
        int32_t picture;
        int32_t w, h; // the cropped size; 0 keeps the kit's
        const char *needed;
    };
    const misfit cases[] = {
        {PIC_LAPINKULTA_JPG, 1158, 0, "at least 1159x300"},
        {PIC_FUEL3_JPG, 0, 299, "at least as many pixels as 400x300"},
        {PIC_BINARY_PNG, 0, 65, "at least 66 high"},
    };
    for (const misfit &c : cases) {
        SCOPED_TRACE(picture_filenames[c.picture]);
        temp_dir run;
        std::string data = run.path + "/data";
        std::filesystem::create_directory(data);
        for (int32_t i = 0; i < PIC_COUNT; i++)
            std::filesystem::copy_file(in(*first, picture_filenames[i]), data + "/" + picture_filenames[i]);
        buffer_ptr full(buffer_load(in(*first, picture_filenames[c.picture]).c_str()));
        ASSERT_TRUE(full);
        int32_t w = c.w ? c.w : full->width, h = c.h ? c.h : full->height;
        ASSERT_LE(w, full->width);
        ASSERT_LE(h, full->height);
        buffer_ptr cut(buffer_new(w, h));
        for (int32_t y = 0; y < h; y++)
            memcpy(cut->pixels + static_cast<size_t>(y) * w, full->pixels + static_cast<size_t>(y) * full->width, w * sizeof(uint32_t));
        ASSERT_EQ(datakit_save(cut.get(), (data + "/" + picture_filenames[c.picture]).c_str()), 0);

        std::string command = "cd '" + run.path + "' && '" VKR_OFFLINE "' > out.txt 2> err.txt";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        char line[sizecheck_message_size];
        snprintf(line, sizeof line, "Couldn't use data/%s: it is %dx%d, the demo needs %s\n", picture_filenames[c.picture], w, h,
                 c.needed);
        EXPECT_EQ(read_bytes(run.path + "/err.txt"), line);
        EXPECT_EQ(read_bytes(run.path + "/out.txt"), "");
    }
}
