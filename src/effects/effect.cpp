// effect: construction, destruction and execution of effects and effect lists.
// Nodes own their effects, effects own their parameter records.

#include "effects/effect.h"

#include <cstdlib>

effectlistentry *effectlist = nullptr;
bool effect_allocationfailed = false;

effect *effect_new(effect_create create, effect_func params)
{
    effect *e = static_cast<effect *>(calloc(1, sizeof(effect)));
    if (!e)
        return nullptr;
    create(e);
    if (!e->data) {
        // The kind's record could not be had; the constructor allocated nothing else.
        free(e);
        return nullptr;
    }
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
    effectlistentry *node = static_cast<effectlistentry *>(calloc(1, sizeof(effectlistentry)));
    if (!node)
        return nullptr;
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

void effectlist_clear()
{
    effectlist_free(effectlist);
    effectlist = nullptr;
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

void effectlist_params(effectlistentry *list, int32_t time)
{
    for (effectlistentry *node = list; node; node = node->next) {
        effect *e = node->effect;
        if (e->params)
            e->params(e->data, time);
    }
}
