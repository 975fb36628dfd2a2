// mp3: the soundtrack streams. openmp3 reads a file whole, lists where its frames start and
// decodes one device buffer ahead on the main thread; playmp3, SDL's audio callback, mixes every
// active stream, decodes the next buffer and calls the runtime's start-time hook on its first
// call; seekmp3 moves every stream to another time; closemp3 releases the streams.

#include "music/mp3.h"

#include <mpg123.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

constexpr int32_t decodespace = 0x8000;      // output space offered per decode request, bytes
constexpr int32_t decodebufbuffers = 8;      // decode buffer size, in device buffers
constexpr int32_t bytesperframe = 4;         // one stereo frame of two 16-bit samples
constexpr int32_t bytespersecond = mp3_bytes_per_10ms * 100;
constexpr int32_t samplemin = -32768;
constexpr int32_t samplemax = 32767;
// A seek starts the decoder this many frames before the wanted one and drops what they decode:
// the bit reservoir and the filter banks' memory span less than two frames, so from then on
// the output is the same as a decode from the start.
constexpr int64_t seekwarmupframes = 4;
// ... and at a frame number that is a multiple of this: the synthesis filter's ring buffer then
// stands where a decode from the start has it (36 steps a frame, 16 places), which keeps even
// decoders whose rounding depends on that place sample-exact.
constexpr int64_t synthphaseframes = 4;
constexpr int32_t indexgrowth = 1024;        // frame offsets the index grows by

// One decoder: libmpg123 in feed mode, fixed to 44100 Hz stereo signed 16-bit output.
struct mp3decoder {
    mpg123_handle *handle;
};

// One stream: its file, the file's image, its decoder and the sound decoded ahead of playing.
struct mp3stream {
    mp3decoder mp;         // decoder state
    FILE *file;            // the stream's file, kept open until closemp3
    uint8_t *inbuf;        // the whole file read into memory
    int32_t inbufsize;     // bytes in inbuf
    uint8_t *decodebuf;    // decoded sound; the next bytes to play are at the front
    int32_t decodebufsize; // allocated bytes of decodebuf
    int32_t decoded;       // bytes of decoded sound waiting at the front of decodebuf
    int32_t ret;           // result of the last decode request; 1 (needs more input) at creation
    int64_t *index;        // offset in inbuf of each frame's header, for seeking
    int32_t frames;        // frames in index
    int32_t spf;           // sample frames every frame decodes to; 0: a seek decodes from the start
};

int32_t numfiles = 0;
int32_t played = 0;
int32_t starttimereset = 0;
void (*starttimehook)(int32_t len) = nullptr;

// numfiles records, in the order the streams were opened.
static mp3stream *streams = nullptr;

static bool mpg123ready = false;

// Playing time of b bytes, ms. 64-bit so that a long run of played bytes cannot overflow.
static int32_t bytestoms(int64_t b)
{
    return static_cast<int32_t>((10 * b) / mp3_bytes_per_10ms);
}

// Bytes played in t ms, rounded down to whole stereo frames.
static int32_t mstobytes(int32_t t)
{
    int32_t b = static_cast<int32_t>((static_cast<int64_t>(t) * bytespersecond) / 1000);
    return b - b % bytesperframe;
}

// Prepares a decoder state. False when libmpg123 refuses any step.
static bool InitMP3(mp3decoder *state)
{
    state->handle = nullptr;
    if (!mpg123ready) {
        if (mpg123_init() != MPG123_OK)
            return false;
        mpg123ready = true;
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
        && mpg123_format(h, mp3_rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK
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

// Output space for a request that writes at the end of the stream's decoded sound.
static int32_t freespace(const mp3stream *s)
{
    int32_t space = s->decodebufsize - s->decoded;
    return space < decodespace ? space : decodespace;
}

// Decodes one frame behind the stream's decoded sound, handing over input first if given;
// counts the frame in decoded and stores the request's result in ret. Returns the bytes written.
static int32_t decodenext(mp3stream *s, const uint8_t *input, int32_t insize)
{
    int32_t done = 0;
    s->ret = decodeMP3(&s->mp, input, insize, s->decodebuf + s->decoded, freespace(s), &done);
    if (s->ret == 0)
        s->decoded += done;
    return done;
}

// Drops the first n bytes of the stream's decoded sound.
static void consume(mp3stream *s, int32_t n)
{
    memmove(s->decodebuf, s->decodebuf + n, static_cast<size_t>(s->decoded - n));
    s->decoded -= n;
}

// Frees what openmp3 allocated for a stream (any of it may be missing).
static void releasestream(mp3stream *s)
{
    ExitMP3(&s->mp);
    fclose(s->file);
    free(s->inbuf);
    free(s->decodebuf);
    free(s->index);
}

// Lists where each frame of the file image starts, with libmpg123's own parser (which skips tags
// and junk as the decoder does). A file whose frames do not all decode to the same number of
// sample frames at 44100 Hz (resampled sound) keeps spf 0: a seek decodes it from its start.
// False when memory runs out or libmpg123 refuses a step.
static bool indexframes(mp3stream *s)
{
    mp3decoder parser;
    if (!InitMP3(&parser))
        return false;
    bool ok = s->inbufsize == 0 || mpg123_feed(parser.handle, s->inbuf, static_cast<size_t>(s->inbufsize)) == MPG123_OK;
    int32_t capacity = 0;
    int32_t spf = -1; // -1: no frame yet
    for (;;) {
        int r = mpg123_framebyframe_next(parser.handle);
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
        if (s->frames == capacity) {
            capacity += indexgrowth;
            int64_t *grown = static_cast<int64_t *>(realloc(s->index, sizeof(int64_t) * static_cast<size_t>(capacity)));
            if (!grown) {
                ok = false;
                break;
            }
            s->index = grown;
        }
        s->index[s->frames++] = mpg123_framepos(parser.handle);
        mpg123_frameinfo info;
        const int framespf = mpg123_spf(parser.handle);
        const bool native = mpg123_info(parser.handle, &info) == MPG123_OK && info.rate == mp3_rate;
        if (spf == -1)
            spf = native ? framespf : 0;
        else if (!native || framespf != spf)
            spf = 0;
    }
    ExitMP3(&parser);
    s->spf = spf > 0 ? spf : 0;
    return ok;
}

// Restarts a stream's decoder so that its next decoded bytes are sample frame `at` of its sound,
// exactly as a decode from the start gives them, with one device buffer waiting. False when less
// than a buffer of sound is left from `at` or the decoder cannot restart.
static bool seekstream(mp3stream *s, int64_t at, int32_t buffersize)
{
    ExitMP3(&s->mp);
    s->decoded = 0;
    s->ret = 1;
    if (!InitMP3(&s->mp))
        return false;
    int64_t first = 0; // the frame fed first
    if (s->spf > 0) {
        if (at / s->spf >= s->frames)
            return false;
        first = at / s->spf - seekwarmupframes;
        first = first > 0 ? first - first % synthphaseframes : 0;
    }
    // From the file's first byte when the first frame is wanted: tags ahead of it are read as
    // at the start.
    const int64_t offset = first > 0 ? s->index[first] : 0;
    int64_t skip = (at - first * s->spf) * bytesperframe;
    decodenext(s, s->inbuf + offset, static_cast<int32_t>(s->inbufsize - offset));
    for (;;) {
        if (s->ret < 0)
            return false;
        const int32_t drop = static_cast<int32_t>(skip < s->decoded ? skip : s->decoded);
        consume(s, drop);
        skip -= drop;
        if (skip == 0 && s->decoded >= buffersize)
            return true;
        // Less than a device buffer left: the callback ends such a stream without playing it.
        if (s->ret == 1)
            return false;
        decodenext(s, nullptr, 0);
    }
}

// Decodes the stream until remaining bytes have been passed and one buffer of sound waits.
// False when the decoder fails or a whole-file feed yields no frame, which would repeat forever.
static bool preroll(mp3stream *s, int32_t buffersize, int64_t remaining)
{
    bool fedwithoutframe = false;
    while (remaining > 0) {
        consume(s, buffersize);
        while (s->decoded < buffersize) {
            int32_t done = 0;
            if (s->ret != 0) {
                // The queue ran dry: hand over the whole file again, so a short stream restarts.
                if (fedwithoutframe)
                    return false;
                done = decodenext(s, s->inbuf, s->inbufsize);
                fedwithoutframe = true;
            } else {
                done = decodenext(s, nullptr, 0);
            }
            if (s->ret == 0) {
                if (done > 0)
                    fedwithoutframe = false;
            } else if (s->ret != 1) {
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
    int64_t remaining = buffersize + (static_cast<int64_t>(mp3_bytes_per_10ms) * startms) / 10;

    // A table that grew for a refused file keeps its spare record; the next stream reuses it.
    size_t tablesize = sizeof(mp3stream) * static_cast<size_t>(numfiles + 1);
    mp3stream *grown = static_cast<mp3stream *>(realloc(streams, tablesize));
    if (!grown) {
        fclose(f);
        return -1;
    }
    streams = grown;
    mp3stream *s = &streams[numfiles];
    *s = {};
    s->file = f;
    s->ret = 1;
    s->decodebufsize = decodebufbuffers * buffersize;
    s->decodebuf = static_cast<uint8_t *>(calloc(static_cast<size_t>(s->decodebufsize), 1));
    bool ok = InitMP3(&s->mp) && s->decodebuf;
    played = 0;
    if (!ok) {
        releasestream(s);
        return -1;
    }

    long size = 0;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size < 0)
        size = 0;
    // One spare byte keeps the block real for an empty file.
    s->inbuf = static_cast<uint8_t *>(malloc(static_cast<size_t>(size) + 1));
    if (!s->inbuf) {
        releasestream(s);
        return -1;
    }
    fseek(f, 0, SEEK_SET);
    // A short read leaves only the bytes actually read in the file image.
    s->inbufsize = static_cast<int32_t>(fread(s->inbuf, 1, static_cast<size_t>(size), f));

    // The decode buffer starts as one device buffer of silence, dropped by the first pass.
    s->decoded = buffersize;
    if (!indexframes(s) || !preroll(s, buffersize, remaining)) {
        releasestream(s);
        return -1;
    }
    numfiles++;
    return 0;
}

void playmp3(void *userdata, uint8_t *stream, int len)
{
    const mp3_userdata *tables = static_cast<const mp3_userdata *>(userdata);
    if (starttimereset <= 0) {
        // The hook makes picture time zero the moment this buffer has played out.
        if (starttimehook)
            starttimehook(len);
        starttimereset = 1;
    }
    int32_t playedms = bytestoms(played);
    int32_t bufms = bytestoms(len);
    int16_t *out = reinterpret_cast<int16_t *>(stream);

    for (int32_t i = 0; i < numfiles; i++) {
        mp3stream *s = &streams[i];
        int32_t start = tables->time[i];
        if (playedms + bufms < start)
            continue; // not begun yet: nothing is consumed
        if (tables->volume[i] == 0)
            continue;
        int32_t n = len;
        if (start > playedms)
            n = len - mstobytes(start - playedms);

        // The stream's next n bytes go into the last n bytes of the device buffer.
        const int16_t *in = reinterpret_cast<const int16_t *>(s->decodebuf);
        int16_t *dst = out + (len / 2 - n / 2);
        int32_t volume = tables->volume[i];
        for (int32_t j = 0; j < n / 2; j++) {
            int32_t v = in[j] * volume / mp3_full_volume; // truncates toward zero
            int32_t o = dst[j] + v;
            dst[j] = static_cast<int16_t>(o < samplemin ? samplemin : o > samplemax ? samplemax : o);
        }
        consume(s, n);

        // Decode the next buffer now; a decoder that needs more input means the stream ended.
        while (tables->volume[i] != 0 && s->decoded < len) {
            if (s->ret != 0)
                tables->volume[i] = 0;
            else
                decodenext(s, nullptr, 0);
        }
    }
    played += len;
}

void seekmp3(const mp3_userdata *tables, int32_t ms)
{
    for (int32_t i = 0; i < numfiles; i++) {
        mp3stream *s = &streams[i];
        const int32_t buffersize = s->decodebufsize / decodebufbuffers;
        const int32_t start = tables->time[i];
        const int64_t at = start < ms ? mstobytes(ms - start) / bytesperframe : 0;
        if (!seekstream(s, at, buffersize))
            tables->volume[i] = 0;
    }
    played = mstobytes(ms);
}

void closemp3()
{
    for (int32_t i = 0; i < numfiles; i++)
        releasestream(&streams[i]);
    free(streams);
    streams = nullptr;
    numfiles = 0;
}
