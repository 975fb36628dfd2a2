// parts: the table of scene functions and their names, from the one list in parts.h.

#include "scenes/parts.h"

#define VKR_PART_NAME(nn) {part_##nn, "part_" #nn},
const partname partnames[] = {
    VKR_PARTS(VKR_PART_NAME)
    {nullptr, nullptr},
};
#undef VKR_PART_NAME

const char *part_name(void (*fn)())
{
    for (const partname *p = partnames; p->function; p++)
        if (p->function == fn)
            return p->name;
    return nullptr;
}
