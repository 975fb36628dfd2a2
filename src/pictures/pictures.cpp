// pictures: the picture list's file names and the tables the production fills at start-up.

#include "pictures/pictures.h"

#define VKR_PICTURE_FILENAME(symbol, file) file,
const char *const picture_filenames[] = {
    VKR_PICTURES(VKR_PICTURE_FILENAME)
    nullptr,
};
#undef VKR_PICTURE_FILENAME

buffer **pictures = nullptr;
int32_t npictures = 0;
buffer screenbuffer = {nullptr, 0, 0};
