// Speed of the engine's block loop: sixteen held voices (preset 7, Poly, notes spread over
// the lake) at 48 kHz in 256-frame blocks, the same with every wavetable water and with
// objects on the lake, and a silent engine after 1 s and after 200 s of silence (values
// decaying towards zero must not slow it down). realtime_x = seconds of audio rendered per
// second of CPU time on one core.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/presets.h"

namespace {

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;

void setRealtime(benchmark::State& state) {
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate);
}

std::unique_ptr<lake::Engine> sixteenVoices(int water, bool objects) {
    auto engine = std::make_unique<lake::Engine>();
    lake::Params& p = engine->params;
    if (water > 0) {
        p[lake::ParamId::Water] = static_cast<float>(water) / 5.0f;
        p[lake::ParamId::Depth] = 0.9f;
    }
    if (objects) {
        const float kinds[4] = {0.25f, 0.5f, 0.75f, 1.0f}; // BASS, GLASS, CORE, PULSE
        for (int k = 0; k < 4; ++k) {
            p[lake::ParamId::ObjectType + 3 * k] = kinds[k];
            p[lake::ParamId::ObjectX + 3 * k] = 0.2f + 0.2f * static_cast<float>(k);
            p[lake::ParamId::ObjectY + 3 * k] = 0.35f + 0.1f * static_cast<float>(k);
        }
    }
    // Sixteen notes from 36 to 111: they spread from the left shore to the right.
    for (int k = 0; k < 16; ++k)
        engine->noteOn(36 + 5 * k, 0.7f, 100 + k, 0);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < 100; ++i) // past the attacks
        engine->process(l.data(), r.data(), kBlock);
    return engine;
}

void runBlocks(benchmark::State& state, lake::Engine& engine) {
    std::vector<float> l(kBlock), r(kBlock);
    for (auto _ : state) {
        engine.process(l.data(), r.data(), kBlock);
        benchmark::DoNotOptimize(l.data());
        benchmark::ClobberMemory();
    }
    setRealtime(state);
}

void SixteenVoicesPreset7(benchmark::State& state) {
    auto engine = sixteenVoices(0, false);
    runBlocks(state, *engine);
}
BENCHMARK(SixteenVoicesPreset7);

// Every wavetable water (argument 1..5) at Depth 0.9.
void SixteenVoicesWater(benchmark::State& state) {
    auto engine = sixteenVoices(static_cast<int>(state.range(0)), false);
    runBlocks(state, *engine);
}
BENCHMARK(SixteenVoicesWater)->DenseRange(1, 5);

// BASS, GLASS, CORE and PULSE on the lake (chorus and damping run), on LAGOON.
void SixteenVoicesObjects(benchmark::State& state) {
    auto engine = sixteenVoices(5, true);
    runBlocks(state, *engine);
}
BENCHMARK(SixteenVoicesObjects);

// A chord released, then silence for the given number of seconds before measuring.
void SilentAfter(benchmark::State& state) {
    auto engine = std::make_unique<lake::Engine>();
    for (int k = 0; k < 16; ++k)
        engine->noteOn(36 + 5 * k, 0.9f, 100 + k, 0);
    std::vector<float> l(kBlock), r(kBlock);
    for (int i = 0; i < 200; ++i)
        engine->process(l.data(), r.data(), kBlock);
    for (int k = 0; k < 16; ++k)
        engine->noteOff(36 + 5 * k, 100 + k, 0);
    const long long blocks = static_cast<long long>(state.range(0)) * 48000 / kBlock;
    for (long long i = 0; i < blocks; ++i)
        engine->process(l.data(), r.data(), kBlock);
    runBlocks(state, *engine);
}
BENCHMARK(SilentAfter)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
