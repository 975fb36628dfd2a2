// loader: decodes a picture list with one worker per core. Workers take the next index from a
// shared counter and store each buffer at its own index, so the result does not depend on which
// worker decoded what; the lowest failing index is kept with an atomic minimum.

#include "production/loader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

namespace {

struct load_job {
    const char *const *names;
    int32_t count;
    loader_places places;
    buffer **out;
    std::atomic<int32_t> next{0};         // next index to take
    std::atomic<int32_t> first_failure{0}; // lowest failed index so far; count when none
};

buffer *load_first_place(const char *name, loader_places places)
{
    char paths[loader_max_places][loader_path_size];
    int32_t n = places(name, paths);
    buffer *buf = nullptr;
    for (int32_t p = 0; p < n && !buf; p++)
        buf = buffer_load(paths[p]);
    return buf;
}

// Takes indices in ascending order until the list ends or passes a known failure: an index
// above the lowest failure cannot change the result.
void work(load_job *job)
{
    for (;;) {
        int32_t i = job->next.fetch_add(1);
        if (i >= job->count || i > job->first_failure.load())
            return;
        job->out[i] = load_first_place(job->names[i], job->places);
        if (!job->out[i]) {
            int32_t seen = job->first_failure.load();
            while (i < seen && !job->first_failure.compare_exchange_weak(seen, i)) {
            }
        }
    }
}

} // namespace

int32_t loader_load(const char *const *names, int32_t count, loader_places places, buffer **out)
{
    std::fill(out, out + count, nullptr);
    load_job job;
    job.names = names;
    job.count = count;
    job.places = places;
    job.out = out;
    job.first_failure = count;

#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the calling thread decodes the whole list.
    work(&job);
#else
    // The calling thread is one of the workers.
    int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    int32_t helpers = std::clamp(cores - 1, 0, std::max(count - 1, 0));
    {
        std::vector<std::jthread> threads;
        try {
            threads.reserve(helpers);
            for (int32_t t = 0; t < helpers; t++)
                threads.emplace_back(work, &job);
        } catch (const std::exception &) {
            // No more threads (or memory for them) to be had: the ones running and this one
            // share the list.
        }
        work(&job);
    }
#endif
    int32_t failed = job.first_failure.load();
    return failed < count ? failed : -1;
}
