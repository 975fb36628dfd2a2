// sizecheck: the picture sizes the scenes' layouts rely on, and the start-up check that refuses
// a data/ folder whose pictures break them. production_startup runs it after loading.
#pragma once

#include <cstdint>

#include "buffer/buffer.h"

// Longest line the check writes, with its newline and terminator.
constexpr int32_t sizecheck_message_size = 256;

struct sizeviolation {
    int32_t picture;                       // index in picture_filenames, -1 when all fit
    char message[sizecheck_message_size];  // the complete "Couldn't use ..." line, newline included
};

// Checks pics[0 .. PIC_COUNT-1] against the size table, pictures in index order. Returns true
// when every picture fits; otherwise false, with the first picture that does not in *v.
bool production_findsizeviolation(buffer *const *pics, sizeviolation *v);
