// graphics: the kit's drawn pictures: words set in type on a transparent ground, the title,
// strips, symbol, scroller, overlays, the end screen and the thumbnails cut from photos.
#pragma once

#include <cstdint>

#include "canvas.h"

// Paints picture_filenames[index] when it is not a photo. photo is the most recent photo the
// kit painted, which thumbnails and factory1.png are made from.
canvas paint_graphic(int32_t index, const canvas &photo);
