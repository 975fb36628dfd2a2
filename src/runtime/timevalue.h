// timevalue: the arithmetic of a time base kept as seconds and microseconds, the way the
// Mac OS X build's clock (gettimeofday) reads time.
#pragma once

#include <cstdint>

#include "music/mp3.h"

constexpr int64_t microseconds_per_second = 1000000;
constexpr int64_t microseconds_per_ms = 1000;
constexpr int64_t ms_per_second = 1000;
constexpr int64_t microseconds_per_10ms = 10000;

struct timevalue {
    int64_t seconds;
    int64_t microseconds; // 0 .. 999999
};

// The playing time of len bytes of sound, microseconds: (10000 × len) / 1764.
inline int64_t timevalue_sound_us(int32_t len)
{
    return (microseconds_per_10ms * static_cast<int64_t>(len)) / mp3_bytes_per_10ms;
}

// now plus the playing time of len bytes, the microseconds carried into the seconds.
inline timevalue timevalue_after_sound(timevalue now, int32_t len)
{
    timevalue t = {now.seconds, now.microseconds + timevalue_sound_us(len)};
    t.seconds += t.microseconds / microseconds_per_second;
    t.microseconds %= microseconds_per_second;
    return t;
}

// Milliseconds from base to now: whole seconds times 1000 plus the microsecond difference
// divided by 1000, truncating toward zero.
inline int32_t timevalue_ms_since(timevalue base, timevalue now)
{
    return static_cast<int32_t>((now.seconds - base.seconds) * ms_per_second +
                                (now.microseconds - base.microseconds) / microseconds_per_ms);
}
