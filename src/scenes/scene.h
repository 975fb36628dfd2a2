// scene: what every scene file shares — throwing away the previous chain and putting a new
// effect at the head of the list.
#pragma once

#include <cstdint>

#include "effects/effect.h"
#include "production/production.h"
#include "runtime/main.h"

constexpr double scene_pi = 3.141592653589793;

// Frees the previous scene's chain and empties the list.
inline void scene_begin()
{
    if (effectlist) {
        effectlist_free(effectlist);
        effectlist = nullptr;
    }
}

// Creates an effect of a kind, puts it at the head of the list and returns its parameter record.
template <typename T>
T *scene_add(effect_create create, effect_func params)
{
    effect *e = effect_new(create, params);
    effectlist = effectlistentry_new(e, effectlist);
    return static_cast<T *>(e->data);
}
