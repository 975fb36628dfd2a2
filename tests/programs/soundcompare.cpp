// soundcompare: compares two recordings of the demo's sound (raw 16-bit samples, as SDL's disk
// audio driver writes them) from the first non-zero sample of each, over the shorter one's
// length. That stretch must reach past the last non-zero sample of both, so the whole
// soundtrack is compared. Run by scripts/windows-test.sh on the Linux and Wine recordings.
// Usage: vkr_soundcompare A.raw B.raw
// Prints the count of samples compared; exits 0 when they are equal, 1 when they differ or the
// stretch misses sound, 2 when a file cannot be read.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Every whole sample of the file at path, native order; false when it cannot be read.
bool load(const char *path, std::vector<int16_t> &samples)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    samples.resize(bytes.size() / sizeof(int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(int16_t), reinterpret_cast<char *>(samples.data()));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        fprintf(stderr, "Usage: %s A.raw B.raw\n", argv[0]);
        return 2;
    }
    std::vector<int16_t> sound[2];
    size_t first[2], last[2];
    for (int i = 0; i < 2; i++) {
        if (!load(argv[1 + i], sound[i])) {
            fprintf(stderr, "Couldn't read %s\n", argv[1 + i]);
            return 2;
        }
        const auto &s = sound[i];
        auto nonzero = [](int16_t v) { return v != 0; };
        const auto f = std::find_if(s.begin(), s.end(), nonzero);
        if (f == s.end()) {
            printf("0\n");
            return 1;
        }
        first[i] = static_cast<size_t>(f - s.begin());
        last[i] = static_cast<size_t>(std::find_if(s.rbegin(), s.rend(), nonzero).base() - s.begin()) - 1;
    }
    const size_t length = std::min(sound[0].size() - first[0], sound[1].size() - first[1]);
    printf("%zu\n", length);
    if (last[0] - first[0] >= length || last[1] - first[1] >= length)
        return 1;
    return std::equal(sound[0].begin() + first[0], sound[0].begin() + first[0] + length, sound[1].begin() + first[1])
               ? 0
               : 1;
}
