// Cost of the complete engine: sixteen sounding voices with drops, SPACE at 0.8, the echo
// and the candle, in 256-frame blocks at 48 kHz. "realtime" is seconds of audio rendered
// per second of CPU time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/fx/output_chain.h"

namespace {

std::unique_ptr<lake::Engine> busyEngine(bool effects) {
    auto engine = std::make_unique<lake::Engine>();
    lake::Params& p = engine->params;
    p[lake::ParamId::Space] = 0.8f;
    p[lake::ParamId::Spray] = 1.0f;
    p[lake::ParamId::Drops] = 1.0f;
    p[lake::ParamId::Hold] = 1.0f; // the notes keep sounding and throwing drops
    if (effects) {
        p[lake::ParamId::EchoOn] = 1.0f;
        p[lake::ParamId::FxOn] = 1.0f;
    }
    for (int n = 0; n < 16; ++n)
        engine->noteOn(40 + 2 * n, 0.9f, n, 0);
    return engine;
}

void run(benchmark::State& state, bool effects) {
    auto engine = busyEngine(effects);
    constexpr int kFrames = 256;
    std::vector<float> left(kFrames), right(kFrames);
    int block = 0;
    for (auto _ : state) {
        // Restrike now and then, so drops keep falling.
        if (++block % 200 == 0)
            for (int n = 0; n < 16; ++n)
                engine->noteOn(40 + 2 * n, 0.9f, n, 0);
        engine->process(left.data(), right.data(), kFrames);
        benchmark::DoNotOptimize(left[0]);
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * kFrames / 48000.0;
    state.counters["realtime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

void EngineSixteenVoicesSpace(benchmark::State& state) { run(state, false); }
BENCHMARK(EngineSixteenVoicesSpace)->Unit(benchmark::kMicrosecond);

void EngineSixteenVoicesSpaceEchoCandle(benchmark::State& state) { run(state, true); }
BENCHMARK(EngineSixteenVoicesSpaceEchoCandle)->Unit(benchmark::kMicrosecond);

// The master chain alone on a loud voice sum: drops, SPACE, soft clip and meters.
void OutputChain256(benchmark::State& state) {
    auto engine = busyEngine(false);
    lake::EngineCore& core = *engine->core;
    lake::Params p = engine->params;
    std::vector<float> left(256), right(256);
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i)
            left[static_cast<std::size_t>(i)] = right[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i % 17 - 8);
        lake::renderOutput(core, left.data(), right.data(), 256, p, p, 0.0f);
        benchmark::DoNotOptimize(left[0]);
    }
    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 256 / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(OutputChain256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
