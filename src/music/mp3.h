// mp3: the soundtrack streams, decoded one device buffer ahead and mixed in the audio callback.
#pragma once

#include <cstdint>

// The sound format of the decoder's output, the audio device and every time computed from
// sound lengths: 44100 Hz, stereo, signed 16-bit.
constexpr int32_t mp3_rate = 44100;          // sample frames per second
constexpr int32_t mp3_bytes_per_10ms = 1764; // 176.4 bytes per millisecond
constexpr int32_t mp3_full_volume = 256;     // a stream's volume that leaves its level unchanged

// The callback's user data: the production's start-time and volume tables.
struct mp3_userdata {
    int32_t *time;   // start of each stream on the music's time line, ms
    int32_t *volume; // mp3_full_volume = unchanged level, 0 = silent or ended
};

extern int32_t numfiles;       // streams opened; closemp3 sets it back to 0
extern int32_t played;         // bytes delivered to the device since the last openmp3
extern int32_t starttimereset; // 0 until the callback's first call has moved the time base, then 1
// Moves the pictures' time base: called once, by the callback's first call on the audio thread,
// with the device buffer's size in bytes, before any mixing. The runtime installs it before it
// opens the audio device, so the audio thread sees it without a lock; when null, nothing is called.
extern void (*starttimehook)(int32_t len);

// Opens one stream: reads the file whole and decodes one device buffer ahead.
// 0 on success, -1 when the file cannot be opened or yields no sound.
int openmp3(const char *path, int32_t buffersize, int32_t startms);
// SDL's audio callback: mixes every active stream into stream (len bytes).
void playmp3(void *userdata, uint8_t *stream, int len);
// Moves every stream to music time ms (>= 0) as playing from time 0 would have it, one device
// buffer decoded ahead: a stream that has begun continues from ms minus its start time, sample
// for sample as decoded from its beginning; one that has not waits for its start; one whose
// sound ends before ms ends (volume 0). The caller holds the audio lock and has put each volume
// back to the stream's own level.
void seekmp3(const mp3_userdata *tables, int32_t ms);
// Ends every stream and releases its memory.
void closemp3();
