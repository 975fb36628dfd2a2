// The effect list: construction order, execution order, null handling and freeing.
// Run under the sanitizer build, a missed free shows up as a leak.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "effects/effect.h"

namespace {

// A kind of its own for the tests: its record names the effect and the calls go to a log.
struct probe_data {
    char name;
};

std::string calls;
int destroyed = 0;

void probe_run(void *data, int32_t time) { calls += std::string("run ") + static_cast<probe_data *>(data)->name + " " + std::to_string(time) + ";"; }
void probe_params(void *data, int32_t time) { calls += std::string("params ") + static_cast<probe_data *>(data)->name + " " + std::to_string(time) + ";"; }
void probe_free(effect *e)
{
    destroyed++;
    free(e->data);
}
void probe_new(effect *e)
{
    e->run = probe_run;
    e->params = probe_params; // cleared again by effect_new's own store
    e->create = probe_new;
    e->destroy = probe_free;
    e->data = calloc(1, sizeof(probe_data));
}

effect *probe(char name, effect_func params)
{
    effect *e = effect_new(probe_new, params);
    static_cast<probe_data *>(e->data)->name = name;
    return e;
}

} // namespace

TEST(EffectList, PrependedEffectsRunLastFirstWithParamsBeforeRun)
{
    calls.clear();
    destroyed = 0;
    effectlistentry *list = nullptr;
    list = effectlistentry_new(probe('1', probe_params), list);
    list = effectlistentry_new(probe('2', nullptr), list);
    list = effectlistentry_new(probe('3', probe_params), list);
    effectlist_run(list, 1234);
    EXPECT_EQ(calls, "params 3 1234;run 3 1234;run 2 1234;params 1 1234;run 1 1234;");
    effectlist_free(list);
    EXPECT_EQ(destroyed, 3);
}

TEST(EffectList, NewEffectStoresParamsAfterTheConstructor)
{
    effect *e = effect_new(probe_new, nullptr);
    EXPECT_EQ(e->params, nullptr);
    EXPECT_EQ(e->create, probe_new);
    effect_free(e);
}

TEST(EffectList, NullsAreAcceptedAndEmptyNodesSkipped)
{
    destroyed = 0;
    effectlist_free(nullptr);
    effect_free(nullptr);
    effectlistentry *list = effectlistentry_new(nullptr, nullptr);
    list = effectlistentry_new(probe('x', nullptr), list);
    effectlist_free(list);
    EXPECT_EQ(destroyed, 1);
}
