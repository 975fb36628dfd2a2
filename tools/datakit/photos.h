// photos: the procedural "photographs" of the kit, one painter per family (factory, crane,
// traffic, laptop, stairs, ...), each picture of a family distinct by its number.
#pragma once

#include <cstdint>

#include "canvas.h"

// Paints the photo of picture_filenames[index] at w x h; opaque. index must be a photo.
canvas paint_photo(int32_t index, int32_t w, int32_t h);
