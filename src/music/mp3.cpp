// mp3: the soundtrack streams. openmp3 reads a file whole and decodes one device buffer ahead
// on the main thread; playmp3, SDL's audio callback, mixes every active stream, decodes the next
// buffer and fixes the pictures' time base on its first call; closemp3 releases the streams.

#include "music/mp3.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/platform.h"

constexpr int32_t decode_space = 0x8000;       // output space offered per decode request, bytes
constexpr int32_t decodebuf_buffers = 8;       // decode buffer size, in device buffers
constexpr long output_rate = 44100;            // decoder output, frames per second
constexpr int32_t bytes_per_frame = 4;         // one stereo frame of two 16-bit samples
constexpr int32_t bytes_per_10ms = 1764;       // 176.4 bytes per millisecond, times 10
constexpr int32_t bytes_per_second = 176400;
constexpr int32_t full_volume = 256;           // volume that leaves a stream's level unchanged
constexpr int32_t sample_min = -32768;
constexpr int32_t sample_max = 32767;

// One decoder: libmpg123 in feed mode, fixed to 44100 Hz stereo signed 16-bit output.
struct mp3decoder {
    mpg123_handle *handle;
};

int32_t numfiles = 0;
int32_t played = 0;
int32_t starttimereset = 0;

// Per-stream tables, numfiles entries each.
static mp3decoder *mp = nullptr;
static FILE **file = nullptr;
static uint8_t **inbuf = nullptr;
static int32_t *inbufsize = nullptr;
static uint8_t **decodebuf = nullptr;
static int32_t *decodebufsize = nullptr; // allocated bytes of each decode buffer
static int32_t *decoded = nullptr;
static int32_t *ret = nullptr;

static bool mpg123_ready = false;

// Playing time of b bytes, ms. 64-bit so that a long run of played bytes cannot overflow.
static int32_t bytes_to_ms(int64_t b)
{
    return static_cast<int32_t>((10 * b) / bytes_per_10ms);
}

// Bytes played in t ms, rounded down to whole stereo frames.
static int32_t ms_to_bytes(int32_t t)
{
    int32_t b = static_cast<int32_t>((static_cast<int64_t>(t) * bytes_per_second) / 1000);
    return b - b % bytes_per_frame;
}

// Prepares a decoder state. False when libmpg123 refuses any step.
static bool InitMP3(mp3decoder *state)
{
    state->handle = nullptr;
    if (!mpg123_ready) {
        if (mpg123_init() != MPG123_OK)
            return false;
        mpg123_ready = true;
    }
    int err = MPG123_OK;
    mpg123_handle *h = mpg123_new(nullptr, &err);
    if (!h)
        return false;
    // Gapless trimming off and a LAME/Xing Info frame decoded like any other, so that every
    // Layer III frame yields all of its 1152 sample frames.
    bool ok = mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0) == MPG123_OK
        && mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0) == MPG123_OK
        && mpg123_format_none(h) == MPG123_OK
        && mpg123_format(h, output_rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK
        && mpg123_open_feed(h) == MPG123_OK;
    if (!ok) {
        mpg123_delete(h);
        return false;
    }
    state->handle = h;
    return true;
}

// Appends input (if any) to the decoder's queue, then decodes exactly one frame into output.
// 0: a frame was written (*done bytes); 1: the queue holds no whole frame; -1: failure, or a
// frame larger than outspace (nothing is written then).
static int32_t decodeMP3(mp3decoder *state, const uint8_t *input, int32_t insize,
                         uint8_t *output, int32_t outspace, int32_t *done)
{
    *done = 0;
    if (input && insize > 0 && mpg123_feed(state->handle, input, static_cast<size_t>(insize)) != MPG123_OK)
        return -1;
    for (;;) {
        off_t num = 0;
        unsigned char *audio = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(state->handle, &num, &audio, &bytes);
        if (r == MPG123_NEW_FORMAT)
            continue; // the output format is fixed; the notice only precedes the frame
        if (r == MPG123_NEED_MORE)
            return 1;
        if (r != MPG123_OK || bytes > static_cast<size_t>(outspace))
            return -1;
        if (bytes > 0)
            memcpy(output, audio, bytes);
        *done = static_cast<int32_t>(bytes);
        return 0;
    }
}

// Releases a decoder state and its input queue.
static void ExitMP3(mp3decoder *state)
{
    if (state->handle)
        mpg123_delete(state->handle);
    state->handle = nullptr;
}

// Output space for a request that writes at the end of stream i's decoded sound.
static int32_t free_space(int32_t i)
{
    int32_t space = decodebufsize[i] - decoded[i];
    return space < decode_space ? space : decode_space;
}

// Drops the first n bytes of stream i's decoded sound.
static void consume(int32_t i, int32_t n)
{
    memmove(decodebuf[i], decodebuf[i] + n, static_cast<size_t>(decoded[i] - n));
    decoded[i] -= n;
}

// Frees what openmp3 allocated for stream i (any of it may be missing).
static void release_stream(int32_t i)
{
    ExitMP3(&mp[i]);
    fclose(file[i]);
    free(inbuf[i]);
    free(decodebuf[i]);
}

// Grows a per-stream table to count entries; on failure it keeps its entries and false is returned.
template <typename T>
static bool grow(T **table, int32_t count)
{
    T *grown = static_cast<T *>(realloc(*table, sizeof(T) * static_cast<size_t>(count)));
    if (!grown)
        return false;
    *table = grown;
    return true;
}

// Decodes stream i until remaining bytes have been passed and one buffer of sound waits.
// False when the decoder fails or a whole-file feed yields no frame, which would repeat forever.
static bool preroll(int32_t i, int32_t buffersize, int64_t remaining)
{
    bool fed_without_frame = false;
    while (remaining > 0) {
        consume(i, buffersize);
        while (decoded[i] < buffersize) {
            int32_t done = 0;
            if (ret[i] != 0) {
                // The queue ran dry: hand over the whole file again, so a short stream restarts.
                if (fed_without_frame)
                    return false;
                ret[i] = decodeMP3(&mp[i], inbuf[i], inbufsize[i], decodebuf[i] + decoded[i],
                                   free_space(i), &done);
                fed_without_frame = true;
            } else {
                ret[i] = decodeMP3(&mp[i], nullptr, 0, decodebuf[i] + decoded[i], free_space(i), &done);
            }
            if (ret[i] == 0) {
                decoded[i] += done;
                if (done > 0)
                    fed_without_frame = false;
            } else if (ret[i] != 1) {
                return false;
            }
            remaining -= done;
        }
    }
    return true;
}

int openmp3(const char *path, int32_t buffersize, int32_t startms)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return -1;
    int64_t remaining = buffersize + (static_cast<int64_t>(bytes_per_10ms) * startms) / 10;

    // Tables that grew before one failed keep their spare entry; the next stream reuses it.
    int32_t i = numfiles;
    if (!grow(&mp, i + 1) || !grow(&file, i + 1) || !grow(&inbuf, i + 1) || !grow(&inbufsize, i + 1) ||
        !grow(&decodebuf, i + 1) || !grow(&decodebufsize, i + 1) || !grow(&decoded, i + 1) || !grow(&ret, i + 1)) {
        fclose(f);
        return -1;
    }
    file[i] = f;
    inbuf[i] = nullptr;
    inbufsize[i] = 0;
    ret[i] = 1;
    decodebufsize[i] = decodebuf_buffers * buffersize;
    decodebuf[i] = static_cast<uint8_t *>(calloc(static_cast<size_t>(decodebufsize[i]), 1));
    bool ok = InitMP3(&mp[i]) && decodebuf[i];
    played = 0;
    if (!ok) {
        release_stream(i);
        return -1;
    }

    long size = 0;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size < 0)
        size = 0;
    // One spare byte keeps the block real for an empty file.
    inbuf[i] = static_cast<uint8_t *>(malloc(static_cast<size_t>(size) + 1));
    if (!inbuf[i]) {
        release_stream(i);
        return -1;
    }
    fseek(f, 0, SEEK_SET);
    // A short read leaves only the bytes actually read in the file image.
    inbufsize[i] = static_cast<int32_t>(fread(inbuf[i], 1, static_cast<size_t>(size), f));

    // The decode buffer starts as one device buffer of silence, dropped by the first pass.
    decoded[i] = buffersize;
    if (!preroll(i, buffersize, remaining)) {
        release_stream(i);
        return -1;
    }
    numfiles = i + 1;
    return 0;
}

void playmp3(void *userdata, uint8_t *stream, int len)
{
    const mp3_userdata *tables = static_cast<const mp3_userdata *>(userdata);
    if (starttimereset <= 0) {
        // Picture time zero is when this buffer has played out, i.e. when the next one starts.
        platform_timebase_audio(len);
        starttimereset = 1;
    }
    int32_t playedms = bytes_to_ms(played);
    int32_t bufms = bytes_to_ms(len);
    int16_t *out = reinterpret_cast<int16_t *>(stream);

    for (int32_t i = 0; i < numfiles; i++) {
        int32_t start = tables->time[i];
        if (playedms + bufms < start)
            continue; // not begun yet: nothing is consumed
        if (tables->volume[i] == 0)
            continue;
        int32_t n = len;
        if (start > playedms)
            n = len - ms_to_bytes(start - playedms);

        // The stream's next n bytes go into the last n bytes of the device buffer.
        const int16_t *in = reinterpret_cast<const int16_t *>(decodebuf[i]);
        int16_t *dst = out + (len / 2 - n / 2);
        int32_t volume = tables->volume[i];
        for (int32_t j = 0; j < n / 2; j++) {
            int32_t v = in[j] * volume / full_volume; // truncates toward zero
            int32_t o = dst[j] + v;
            dst[j] = static_cast<int16_t>(o < sample_min ? sample_min : o > sample_max ? sample_max : o);
        }
        consume(i, n);

        // Decode the next buffer now; a decoder that needs more input means the stream ended.
        while (tables->volume[i] != 0 && decoded[i] < len) {
            int32_t done = 0;
            if (ret[i] != 0) {
                tables->volume[i] = 0;
            } else {
                ret[i] = decodeMP3(&mp[i], nullptr, 0, decodebuf[i] + decoded[i], free_space(i), &done);
                if (ret[i] == 0)
                    decoded[i] += done;
            }
        }
    }
    played += len;
}

void closemp3()
{
    for (int32_t i = 0; i < numfiles; i++)
        release_stream(i);
    free(mp);
    free(file);
    free(inbuf);
    free(inbufsize);
    free(decodebuf);
    free(decodebufsize);
    free(decoded);
    free(ret);
    mp = nullptr;
    file = nullptr;
    inbuf = nullptr;
    inbufsize = nullptr;
    decodebuf = nullptr;
    decodebufsize = nullptr;
    decoded = nullptr;
    ret = nullptr;
    numfiles = 0;
}
