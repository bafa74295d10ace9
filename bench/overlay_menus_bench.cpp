// The busy frame of the renderer's benchmark with a menu over the lake: the playing guide
// (a blended dim of the sky and the lake, a panel, eight live icons), the preset menu
// (eighteen cells, each with a small picture of its water), or both.
#include <benchmark/benchmark.h>

#include "bench/busy_frame.h"

namespace {

enum class Menu { Guide, PresetMenu, Both };

void frameWithMenu(benchmark::State& state, Menu menu) {
    lake::bench::BusyFrame f(static_cast<int>(state.range(0)));
    // The pointer over a preset cell, as while choosing.
    f.ui.pointerX = 400;
    f.ui.pointerY = 150;
    f.ui.standalone = 1;
    f.ui.helpOverlay = menu != Menu::PresetMenu;
    f.ui.presetListOpen = menu != Menu::Guide;
    f.render(1.0f); // the preset waters are built once, before the timing
    lake::bench::renderFrames(state, f);
}

void frameWithGuide(benchmark::State& state) { frameWithMenu(state, Menu::Guide); }
void frameWithPresetMenu(benchmark::State& state) { frameWithMenu(state, Menu::PresetMenu); }
void frameWithBoth(benchmark::State& state) { frameWithMenu(state, Menu::Both); }

BENCHMARK(frameWithGuide)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(frameWithPresetMenu)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(frameWithBoth)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
