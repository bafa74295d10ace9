// Overlay timing: a busy frame with the whole overlay (top bar, the water menu open over
// the sky, the shelf with objects in use, a tool bar of sliders), and the overlay alone.
// Argument: the tool-bar layout, 0 the global controls, 1 an object panel, 2 the path bar.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/presets.h"
#include "engine/transport/path_helpers.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"

namespace {

struct BusyOverlay {
    std::unique_ptr<lake::Params> params = std::make_unique<lake::Params>();
    std::unique_ptr<lake::Params> eff = std::make_unique<lake::Params>();
    std::unique_ptr<lake::Snapshot> snapshot = std::make_unique<lake::Snapshot>();
    std::unique_ptr<lake::Renderer> renderer = std::make_unique<lake::Renderer>();
    lake::UiState ui;

    explicit BusyOverlay(int layout) {
        lake::loadPreset(*params, 7);
        (*params)[lake::ParamId::Water] = lake::encodeList(2, 5); // MIST: all four menu sliders
        (*params)[lake::ParamId::ObjectType] = 1.0f;
        (*params)[lake::ParamId::ObjectType + 3] = 0.5f;
        (*params)[lake::ParamId::ObjectX + 3] = 0.3f;
        (*params)[lake::ParamId::EchoOn] = 1.0f;
        (*params)[lake::ParamId::FxOn] = 1.0f;
        (*params)[lake::ParamId::RadioOn] = 1.0f;
        lake::test::fillLivelySnapshot(*snapshot, 0.6f);
        snapshot->bpm = 118.0f;
        snapshot->meanShape = 0.4f;
        ui.waterMenuOpen = 1;
        ui.pointerX = 250; // over a water cell of the open menu
        ui.pointerY = 50;
        if (layout == 1)
            ui.selectedObject = 0; // a lily's panel: strength, pulse, spray and buttons
        if (layout == 2)
            ui.pathTool = 1;
        renderer->renderFrame(params->values, *snapshot, ui, 1.0f); // the scenery is cached
        lake::applyPathPositions(*eff, *params, *snapshot);
    }
};

void overlayFrame(benchmark::State& state) {
    BusyOverlay f(static_cast<int>(state.range(0)));
    float t = 1.0f;
    for (auto _ : state) {
        f.renderer->renderFrame(f.params->values, *f.snapshot, f.ui, t);
        benchmark::DoNotOptimize(f.renderer->frame[380][300]);
        t += 0.025f;
    }
}
BENCHMARK(overlayFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void overlayAlone(benchmark::State& state) {
    BusyOverlay f(static_cast<int>(state.range(0)));
    float t = 1.0f;
    for (auto _ : state) {
        f.renderer->drawOverlay(*f.eff, *f.snapshot, f.ui, t);
        benchmark::DoNotOptimize(f.renderer->frame[380][300]);
        t += 0.025f;
    }
}
BENCHMARK(overlayAlone)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
