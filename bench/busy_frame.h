// The renderer benchmarks' busy frame: preset 7 on a given water with a few objects on the
// lake, a lively surface and the pointer over the water; its scenery is cached on building.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/presets.h"
#include "render/renderer.h"
#include "render/ui_state.h"
#include "tests/render/lively_snapshot.h"

namespace lake::bench {

struct BusyFrame {
    std::unique_ptr<Params> params = std::make_unique<Params>();
    std::unique_ptr<Snapshot> snapshot = std::make_unique<Snapshot>();
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    UiState ui;

    explicit BusyFrame(int water) {
        loadPreset(*params, 7);
        (*params)[ParamId::Water] = encodeList(water, 5);
        (*params)[ParamId::ObjectType] = 0.25f;
        (*params)[ParamId::ObjectType + 3] = 1.0f;
        (*params)[ParamId::ObjectX + 3] = 0.3f;
        (*params)[ParamId::EchoOn] = 1.0f;
        test::fillLivelySnapshot(*snapshot, 0.6f);
        ui.pointerX = 300;
        ui.pointerY = 220;
        render(1.0f);
    }

    void render(float t) { renderer->renderFrame(params->values, *snapshot, ui, t); }
};

// Whole frames in a row, the time moving on 25 ms a frame.
inline void renderFrames(benchmark::State& state, BusyFrame& f) {
    float t = 1.0f;
    for (auto _ : state) {
        f.render(t);
        benchmark::DoNotOptimize(f.renderer->frame[200][300]);
        t += 0.025f;
    }
}

} // namespace lake::bench
