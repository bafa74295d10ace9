// Renderer timing: one whole frame with sixteen voices' wakes, sixteen drops and a lively
// water surface, and the scenery repaint that a change of water costs.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/presets.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"

namespace {

struct BusyFrame {
    std::unique_ptr<lake::Params> params = std::make_unique<lake::Params>();
    std::unique_ptr<lake::Snapshot> snapshot = std::make_unique<lake::Snapshot>();
    std::unique_ptr<lake::Renderer> renderer = std::make_unique<lake::Renderer>();
    lake::UiState ui;

    explicit BusyFrame(int water) {
        lake::loadPreset(*params, 7);
        (*params)[lake::ParamId::Water] = lake::encodeList(water, 5);
        // A few objects on the lake and the pointer over the water, as while playing.
        (*params)[lake::ParamId::ObjectType] = 0.25f;
        (*params)[lake::ParamId::ObjectType + 3] = 1.0f;
        (*params)[lake::ParamId::ObjectX + 3] = 0.3f;
        (*params)[lake::ParamId::EchoOn] = 1.0f;
        lake::test::fillLivelySnapshot(*snapshot, 0.6f);
        ui.pointerX = 300;
        ui.pointerY = 220;
        renderer->renderFrame(params->values, *snapshot, ui, 1.0f); // the scenery is cached
    }
};

void renderFrame(benchmark::State& state) {
    BusyFrame f(static_cast<int>(state.range(0)));
    float t = 1.0f;
    for (auto _ : state) {
        f.renderer->renderFrame(f.params->values, *f.snapshot, f.ui, t);
        benchmark::DoNotOptimize(f.renderer->frame[200][300]);
        t += 0.025f;
    }
}
BENCHMARK(renderFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void sceneryRepaint(benchmark::State& state) {
    BusyFrame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.renderer->waterKey = -1; // forces the repaint of the frame's water
        f.renderer->renderFrame(f.params->values, *f.snapshot, f.ui, 1.0f);
        benchmark::DoNotOptimize(f.renderer->background[60][300]);
    }
}
BENCHMARK(sceneryRepaint)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// ICE at its busiest: the frame above plus the candle and its reflection, the falling
// sparkles, and a wildlife event in flight (arg 0: seed 0's fish at 26.3 s; arg 1: seed 1's
// bird, which crosses the sky from 25.8 s on).
void iceBusyFrame(benchmark::State& state) {
    BusyFrame f(3);
    (*f.params)[lake::ParamId::FxOn] = 1.0f;
    (*f.params)[lake::ParamId::FxDrive] = 0.45f;
    (*f.params)[lake::ParamId::FxY] = 0.6f;
    (*f.params)[lake::ParamId::FxMix] = 0.8f;
    (*f.params)[lake::ParamId::FxBypass] = 0.0f;
    f.snapshot->candleGlow = 0.9f;
    const bool bird = state.range(0) == 1;
    f.renderer->seed = bird ? 1 : 0;
    const float start = bird ? 27.0f : 26.3f, span = bird ? 8.0f : 0.5f;
    float t = start;
    for (auto _ : state) {
        f.renderer->renderFrame(f.params->values, *f.snapshot, f.ui, t);
        benchmark::DoNotOptimize(f.renderer->frame[200][300]);
        t += 0.025f;
        if (t > start + span)
            t = start;
    }
}
BENCHMARK(iceBusyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
