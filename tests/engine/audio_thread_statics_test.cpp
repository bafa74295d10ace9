// The audio thread initialises no function-local static: its first use is guarded by the
// C++ runtime, which may take a lock there. Every one-time choice (tables, the water step's
// kernel build) is made while the engine is constructed. The check counts the runtime's
// guard acquisitions during the first blocks of a fresh process (a re-executed test
// program), where every static is still uninitialised.
#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__SANITIZE_THREAD__) // ThreadSanitizer has its own guards

#include <cxxabi.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int> gGuards{0};
using GuardAcquire = int (*)(__cxxabiv1::__guard*);
std::atomic<GuardAcquire> gRealAcquire{nullptr};

} // namespace

// Our code resolves the runtime's guard entry to this definition; it counts and forwards.
namespace __cxxabiv1 {
extern "C" int __cxa_guard_acquire(__guard* g) {
    if (gCounting.load())
        gGuards.fetch_add(1);
    GuardAcquire real = gRealAcquire.load();
    if (!real) {
        real = reinterpret_cast<GuardAcquire>(dlsym(RTLD_NEXT, "__cxa_guard_acquire"));
        gRealAcquire.store(real);
    }
    return real(g);
}
} // namespace __cxxabiv1

namespace lake {
namespace {

// Every unit of a block runs: notes, the pointer voice, water ticks with stones and lilies,
// the radio, the candle, the echo, SPACE and a Keys path.
int guardsInTheFirstBlocks() {
    auto engine = std::make_unique<Engine>();
    loadPreset(engine->params, 16);
    Params& p = engine->params;
    p[ParamId::RadioOn] = 1.0f;
    p[ParamId::RadioFog] = 0.5f;
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::Space] = 0.95f;
    p[ParamId::PlayWater] = 1.0f;
    p[ParamId::Drops] = 1.0f;
    p[ParamId::Spray] = 0.8f;
    std::vector<float> left(512), right(512);
    gCounting.store(true);
    engine->noteOn(60, 0.8f, 1, 0);
    engine->notePressure(60, 1, 0.5f, 0);
    for (int b = 0; b < 200; ++b)
        engine->process(left.data(), right.data(), 512);
    engine->setHostTransport(90.0, 3.0, true, true);
    engine->process(left.data(), right.data(), 512);
    engine->noteOff(60, 1, 0);
    engine->process(left.data(), right.data(), 512);
    gCounting.store(false);
    return gGuards.load();
}

TEST(AudioThreadStatics, TheFirstBlocksInitialiseNoFunctionLocalStatic) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, nothing initialised
    EXPECT_EXIT(std::_Exit(guardsInTheFirstBlocks() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace lake

#endif
