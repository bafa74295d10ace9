#include "surface/surface_logic.h"

#include <chrono>
#include <cmath>

#include "engine/engine.h"
#include "engine/transport/path_helpers.h"
#include "engine/presets.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "surface/edit_sink.h"
#include "surface/preset_order.h"

namespace lake {

std::uint64_t steadyTickMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SurfaceLogic::SurfaceLogic(TickClock tickClock)
    : renderer(std::make_unique<Renderer>()), clock(tickClock ? tickClock : steadyTickMilliseconds) {
    startTick = clock();
}

void SurfaceLogic::attach(Engine* e, EditSink* s) {
    engine = e;
    sink = s;
    ui.standalone = s == nullptr ? 1 : 0;
    renderer->seed = static_cast<std::int32_t>(startTick % 1000000u);
}

// [ui thread]
void SurfaceLogic::setParameter(std::uint32_t id, float x) {
    // The index and the value are checked before anything is read or reported, so a bad
    // request never reaches the block or the host.
    if (engine == nullptr || id >= static_cast<std::uint32_t>(kParamCount) || !std::isfinite(x))
        return;
    if (loadShared(engine->params, static_cast<int>(id)) == x)
        return;
    if (sink != nullptr && isHostParamId(id)) {
        sink->beginParamEdit(id);
        sink->performParamEdit(id, clamp01(x));
        sink->endParamEdit(id);
        return;
    }
    storeShared(engine->params, static_cast<int>(id), clamp01(x));
    if (sink != nullptr)
        sink->markStateDirty();
}

// [ui thread]
void SurfaceLogic::performParameter(std::uint32_t id, float x) {
    if (engine == nullptr || id >= static_cast<std::uint32_t>(kParamCount) || !std::isfinite(x))
        return;
    if (sink != nullptr && isHostParamId(id))
        sink->performParamEdit(id, clamp01(x));
    else
        storeShared(engine->params, static_cast<int>(id), clamp01(x));
}

// [ui thread]
void SurfaceLogic::selectPreset(int n) {
    if (engine == nullptr)
        return;
    Params preset;
    loadPreset(preset, wrapPresetIndex(n));

    // The main path stops first, so the audio thread never runs it over half-written points.
    setParameter(ParamId::PathOn, 0.0f);
    setParameter(ParamId::PathMode, 0.0f);

    // Internal values (every path's points and blocks) go straight into the block.
    auto copyInternal = [&](int first, int last) {
        for (int i = first; i <= last; ++i)
            storeParam(engine->params, i, preset[i]);
    };
    copyInternal(ParamId::PathPoints, ParamId::RadioOn - 1);       // 81..1273
    copyInternal(ParamId::RadioPathPoints, ParamId::VoiceMode - 1); // 1284..1381

    // Host values, each that differs as its own gesture. Left out are the performance
    // values: 5 Level, 8..12 Play water, Hold, Pitch Bend, Modulation, Bypass, 61 Tempo,
    // 71 Drops and 72 Expression.
    static constexpr int kRanges[][2] = {{0, 4},     {6, 7},     {13, 60},     {62, 70},
                                         {73, 80},   {1274, 1283}, {1382, 1383}};
    for (const auto& r : kRanges)
        for (int i = r[0]; i <= r[1]; ++i)
            setParameter(static_cast<std::uint32_t>(i), preset[i]);

    closeTools();
    ui.selectedObject = -1;
    ui.waterMenuOpen = 0;
    // The internal values changed without telling the host; a preset that differs only in
    // its paths must still mark the project as changed.
    if (sink != nullptr)
        sink->markStateDirty();
}

void SurfaceLogic::closeTools() {
    ui.waterPathSelected = 0;
    ui.radioMenuOpen = 0;
    ui.pathTool = 0;
    ui.presetListOpen = 0;
    ui.tool = 0;
    toolArmed = 0;
}

// [ui thread]
void SurfaceLogic::effectiveParams(Params& out) {
    Params block;
    loadSharedBlock(block, engine->params); // the plug-in's audio thread writes host points
    applyPathPositions(out, block, engine->acquireSnapshot());
}

float SurfaceLogic::animationSeconds() const {
    return static_cast<float>((clock() - startTick) % 86400000u) / 1000.0f;
}

// [ui thread]
void SurfaceLogic::renderCanvas() {
    if (engine == nullptr)
        return;
    const std::shared_ptr<Tape> tape = engine->getTape();
    if (tape)
        ui.tapeName = tape->name;
    else
        ui.tapeName.clear();
    Params block;
    loadSharedBlock(block, engine->params);
    const Snapshot& snapshot = engine->acquireSnapshot();
    renderer->renderFrame(block.values, snapshot, ui, animationSeconds());
}

void SurfaceLogic::onButtonUp() {
    if (engine == nullptr)
        return;
    if (toolArmed == 1 && inWaterBand(ui.pointerX, ui.pointerY))
        placeArmedObject();
    if (ui.strokeTarget != 0)
        addStrokePoint();
    endDrag();
}

} // namespace lake
