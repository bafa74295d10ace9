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

} // namespace

BENCHMARK_MAIN();
