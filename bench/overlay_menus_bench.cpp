// The busy frame of the renderer's benchmark with a menu over the lake: the playing guide
// (a blended dim of the sky and the lake, a panel, eight live icons), the preset menu
// (eighteen cells, each with a small picture of its water), or both.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/presets.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"

namespace {

enum class Menu { Guide, PresetMenu, Both };

struct BusyFrame {
    std::unique_ptr<lake::Params> params = std::make_unique<lake::Params>();
    std::unique_ptr<lake::Snapshot> snapshot = std::make_unique<lake::Snapshot>();
    std::unique_ptr<lake::Renderer> renderer = std::make_unique<lake::Renderer>();
    lake::UiState ui;

    BusyFrame(int water, Menu menu) {
        lake::loadPreset(*params, 7);
        (*params)[lake::ParamId::Water] = lake::encodeList(water, 5);
        // A few objects on the lake and the pointer over a preset cell, as while choosing.
        (*params)[lake::ParamId::ObjectType] = 0.25f;
        (*params)[lake::ParamId::ObjectType + 3] = 1.0f;
        (*params)[lake::ParamId::ObjectX + 3] = 0.3f;
        (*params)[lake::ParamId::EchoOn] = 1.0f;
        lake::test::fillLivelySnapshot(*snapshot, 0.6f);
        ui.pointerX = 400;
        ui.pointerY = 150;
        ui.standalone = 1;
        ui.helpOverlay = menu != Menu::PresetMenu;
        ui.presetListOpen = menu != Menu::Guide;
        // The scenery and the preset waters are built once, before the timing.
        renderer->renderFrame(params->values, *snapshot, ui, 1.0f);
    }
};

void frameWithMenu(benchmark::State& state, Menu menu) {
    BusyFrame f(static_cast<int>(state.range(0)), menu);
    float t = 1.0f;
    for (auto _ : state) {
        f.renderer->renderFrame(f.params->values, *f.snapshot, f.ui, t);
        benchmark::DoNotOptimize(f.renderer->frame[200][300]);
        t += 0.025f;
    }
}

void frameWithGuide(benchmark::State& state) { frameWithMenu(state, Menu::Guide); }
void frameWithPresetMenu(benchmark::State& state) { frameWithMenu(state, Menu::PresetMenu); }
void frameWithBoth(benchmark::State& state) { frameWithMenu(state, Menu::Both); }

BENCHMARK(frameWithGuide)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(frameWithPresetMenu)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(frameWithBoth)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
