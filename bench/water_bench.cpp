// Cost of the water simulation: one step of the 224 x 144 field with its sources, on its
// own and as the engine's whole water tick with sixteen sounding voices.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/water/water_field.h"

namespace {

lake::Params lakeWithStones() {
    lake::Params p{};
    lake::loadPreset(p, 7);
    const float kinds[4] = {0.25f, 0.5f, 0.75f, 1.0f}; // BASS, GLASS, CORE, PULSE
    for (int k = 0; k < 4; ++k) {
        p[lake::ParamId::ObjectType + 3 * k] = kinds[k];
        p[lake::ParamId::ObjectX + 3 * k] = 0.2f + 0.2f * static_cast<float>(k);
        p[lake::ParamId::ObjectY + 3 * k] = 0.3f + 0.1f * static_cast<float>(k);
        p[lake::ParamId::ObjectStrength + k] = 0.9f;
    }
    return p;
}

void WaterFieldStep(benchmark::State& state) {
    auto field = std::make_unique<lake::WaterField>();
    lake::Params p = lakeWithStones();
    int n = 0;
    for (auto _ : state) {
        // The sources of a busy tick: a ring per held voice and a pointer splash.
        for (int v = 0; v < 16; ++v)
            field->addRing(0.05f + 0.06f * static_cast<float>(v), 0.5f + 0.02f * static_cast<float>(v % 5), 3.0f,
                           0.01f * static_cast<float>((n + v) % 7 - 3));
        field->splash(0.5f, 0.4f, 0.2f);
        field->step(p, 0.8f, (n % 50) == 0 ? 0.8f : 0.0f);
        benchmark::DoNotOptimize(field->height[70][112]);
        ++n;
    }
}
BENCHMARK(WaterFieldStep)->Unit(benchmark::kMicrosecond);

// The rows of the step alone with each build of their kernels (0: four-wide, 1: eight-wide),
// on a field in motion everywhere.
void WaterFieldRows(benchmark::State& state) {
    const lake::WaterRowKernel kernel = state.range(0) == 0 ? lake::WaterRowKernel::Sse : lake::WaterRowKernel::Avx;
    if (kernel != lake::WaterRowKernel::Sse && lake::waterRowKernel() == lake::WaterRowKernel::Sse) {
        state.SkipWithError("no AVX");
        return;
    }
    auto field = std::make_unique<lake::WaterField>();
    for (int r = 1; r < lake::kFieldHeight - 1; ++r)
        for (int c = 1; c < lake::kFieldWidth - 1; ++c) {
            field->height[r][c] = 0.01f * static_cast<float>((r * 7 + c * 13) % 17 - 8);
            field->velocity[r][c] = 0.01f * static_cast<float>((r * 5 + c * 3) % 11 - 5);
        }
    for (auto _ : state) {
        field->stepRows(false, kernel);
        benchmark::DoNotOptimize(field->height[70][112]);
    }
}
BENCHMARK(WaterFieldRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The engine's whole water tick: sixteen held voices (their rings), lilies, a stone, the
// step and the display snapshot with its publication.
void WaterTickSixteenVoices(benchmark::State& state) {
    auto engine = std::make_unique<lake::Engine>();
    lake::Params& params = engine->params;
    params = lakeWithStones();
    params[lake::ParamId::Spray] = 1.0f;
    params[lake::ParamId::Hold] = 1.0f;
    for (int n = 0; n < 16; ++n)
        engine->noteOn(40 + 2 * n, 0.9f, n, 0);
    std::vector<float> l(4800), r(4800);
    engine->process(l.data(), r.data(), 4800); // the voices are sounding
    lake::EngineCore& core = *engine->core;
    lake::Params p = params;
    int n = 0;
    for (auto _ : state) {
        p[lake::ParamId::WaterX] = 0.3f + 0.001f * static_cast<float>(n++ % 200); // the pointer moves
        core.waterTick(p, *engine);
        benchmark::DoNotOptimize(core.water.height[70][112]);
    }
}
BENCHMARK(WaterTickSixteenVoices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
