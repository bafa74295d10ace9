// Start-up cost of an engine. A host scanning plug-ins constructs one engine per scan, so
// the first construction in a process (process-wide tables and the six built-in tapes)
// must stay short; the later ones only allocate and reset the core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/radio/tape.h"

namespace {

// Must run first: measures the one construction that builds the process-wide tables.
void BM_FirstEngineConstruction(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = std::make_unique<lake::Engine>();
        benchmark::DoNotOptimize(engine.get());
    }
}
BENCHMARK(BM_FirstEngineConstruction)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later construction in the same process.
void BM_EngineConstruction(benchmark::State& state) {
    for (auto _ : state) {
        auto engine = std::make_unique<lake::Engine>();
        benchmark::DoNotOptimize(engine.get());
    }
}
BENCHMARK(BM_EngineConstruction)->Unit(benchmark::kMillisecond);

// The same work as the one-time build of the six built-in tapes, repeated.
void BM_BuiltinTapes(benchmark::State& state) {
    for (auto _ : state) {
        auto tapes = std::make_unique<lake::Tape[]>(lake::kBuiltinTapeCount);
        for (int s = 0; s < lake::kBuiltinTapeCount; ++s)
            lake::makeBuiltinTape(tapes[s], s);
        benchmark::DoNotOptimize(tapes.get());
    }
}
BENCHMARK(BM_BuiltinTapes)->Unit(benchmark::kMillisecond);

// One built-in tape at a time (source 0..5).
void BM_BuiltinTape(benchmark::State& state) {
    const int source = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto tape = std::make_unique<lake::Tape>();
        lake::makeBuiltinTape(*tape, source);
        benchmark::DoNotOptimize(tape.get());
    }
}
BENCHMARK(BM_BuiltinTape)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A custom tape of the longest length, prepared on the loader thread.
void BM_ImportLongestTape(benchmark::State& state) {
    std::vector<float> audio(lake::kTapeMaxSamples);
    for (int i = 0; i < lake::kTapeMaxSamples; ++i)
        audio[i] = 0.5f * std::sin(6.2831853f * 196.0f * static_cast<float>(i) / 48000.0f) +
                   0.2f * std::sin(6.2831853f * 589.0f * static_cast<float>(i) / 48000.0f);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<float> decoded = audio;
        auto tape = std::make_unique<lake::Tape>();
        state.ResumeTiming();
        bool ok = tape->importSamples(std::move(decoded));
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ImportLongestTape)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
