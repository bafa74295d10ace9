// Renderer timing: one whole frame with sixteen voices' wakes, sixteen drops and a lively
// water surface, and the scenery repaint that a change of water costs.
#include <benchmark/benchmark.h>

#include "bench/busy_frame.h"

namespace {

using lake::bench::BusyFrame;

void renderFrame(benchmark::State& state) {
    BusyFrame f(static_cast<int>(state.range(0)));
    lake::bench::renderFrames(state, f);
}
BENCHMARK(renderFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void sceneryRepaint(benchmark::State& state) {
    BusyFrame f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.renderer->waterKey = -1; // forces the repaint of the frame's water
        f.render(1.0f);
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
        f.render(t);
        benchmark::DoNotOptimize(f.renderer->frame[200][300]);
        t += 0.025f;
        if (t > start + span)
            t = start;
    }
}
BENCHMARK(iceBusyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
