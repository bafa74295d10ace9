/*
 * Counts module entries and exits in one atomic counter, with a compare-exchange loop that keeps
 * it from going below zero.
 */
#include "vst3/moduleinit.h"

#include <atomic>

namespace Steinberg {

namespace {
std::atomic<int> moduleCounter{0};
}

bool initModule() {
    moduleCounter.fetch_add(1);
    return true;
}

bool deinitModule() {
    int count = moduleCounter.load();
    while (count > 0)
        if (moduleCounter.compare_exchange_weak(count, count - 1))
            return true;
    return false;
}

} // namespace Steinberg
