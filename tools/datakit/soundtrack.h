// soundtrack: synthesises the demo's music at 120 beats per minute, its sections changing at
// the timeline's scene boundaries, and encodes it as MPEG-1 Layer III with libmp3lame.
#pragma once

#include <atomic>
#include <cstdint>

// Music until the demo ends, ms; silence follows for soundtrack_tail_ms.
constexpr int32_t soundtrack_music_ms = 184375;
constexpr int32_t soundtrack_tail_ms = 2000;

// Writes the soundtrack to path; progress (may be null) runs from 0 to 100. Integer synthesis
// with a fixed-seed noise source: the same bytes every time. Returns 0, or -1 after printing a
// "Couldn't ..." line.
int soundtrack_write(const char *path, std::atomic<int32_t> *progress);
