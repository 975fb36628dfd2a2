// effect: construction, destruction and execution of effects and effect lists.
// Nodes own their effects, effects own their parameter records.

#include "effects/effect.h"

#include "runtime/memory.h"

#include <cstdlib>

effect *effect_new(effect_create create, effect_func params)
{
    effect *e = allocated(static_cast<effect *>(calloc(1, sizeof(effect))));
    create(e);
    // The constructor clears params, so it is stored afterwards.
    e->params = params;
    return e;
}

void effect_free(effect *e)
{
    if (!e)
        return;
    if (e->destroy)
        e->destroy(e);
    free(e);
}

effectlistentry *effectlistentry_new(effect *e, effectlistentry *next)
{
    effectlistentry *node = allocated(static_cast<effectlistentry *>(calloc(1, sizeof(effectlistentry))));
    node->effect = e;
    node->next = next;
    return node;
}

void effectlist_free(effectlistentry *list)
{
    while (list) {
        effect_free(list->effect);
        effectlistentry *next = list->next;
        free(list);
        list = next;
    }
}

void effectlist_run(effectlistentry *list, int32_t time)
{
    for (effectlistentry *node = list; node; node = node->next) {
        effect *e = node->effect;
        if (e->params)
            e->params(e->data, time);
        if (e->run)
            e->run(e->data, time);
    }
}
