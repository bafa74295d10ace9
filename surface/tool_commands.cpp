// The tool bar's commands, and everything the surface does to stored paths: default
// paths, starting, pausing and clearing them, and removing objects. Wherever a path stops
// moving an object, the object stays where it was drawn: its current position is written
// into its position values.
#include "surface/surface_logic.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/presets.h"
#include "render/layout.h"
#include "surface/edit_sink.h"

namespace lake {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kLoopMode = static_cast<int>(PathMode::Loop);

float clampTo(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
// With 48 points the step is 7.5 degrees; the last point is at 352.5, so the first is not
// repeated.
float pointAngle(int i) { return static_cast<float>(i) * kTwoPi / static_cast<float>(kPathPoints); }

// A circle of 48 points around (cx, cy) with half-axes (rx, ry), each value clamped.
void storeCircle(Params& p, int first, float cx, float cy, float rx, float ry) {
    for (int i = 0; i < kPathPoints; ++i) {
        storeParam(p, first + 2 * i, rx * std::cos(pointAngle(i)) + cx);
        storeParam(p, first + 2 * i + 1, ry * std::sin(pointAngle(i)) + cy);
    }
}

} // namespace

// [ui thread]
void SurfaceLogic::runToolCommand(int code) {
    if (engine == nullptr)
        return;
    Params& params = engine->params;
    // The target of the path bar's commands; they appear only for the pointer dot, an
    // object slot and the echo.
    int a = toolBarPathTarget(ui, params);
    // The clamp gives resolvePathTarget a target from 1 to 10 whatever the selection is, even for
    // commands that ignore it.
    a = a < 1 ? 1 : (a > 10 ? 10 : a);
    // Restores the path bar after an edit. Targets 2..10 select slots 0..8 (the echo is target 10,
    // slot 8); target 1 is the pointer dot, which selects no object and is marked by
    // waterPathSelected instead.
    auto keepPathBar = [&] {
        ui.tool = 6;
        ui.pathTool = 1;
        ui.selectedObject = a - 2;
        ui.waterPathSelected = a == 1 ? 1 : 0;
    };
    Params eff;
    switch (code) {
    case ToolAction::Done:
        // For the candle and the radio, Done takes two steps: the first leaves the path tool with
        // the object still selected, the next closes everything.
        if ((ui.selectedObject == 9 || ui.selectedObject == 10) && ui.pathTool) {
            ui.pathTool = 0; // back to the candle's or the radio's panel
            ui.tool = 0;
        } else {
            closeTools();
            ui.selectedObject = -1;
        }
        break;
    case ToolAction::Remove:
        removeObject(ui.selectedObject);
        break;
    case ToolAction::Path:
        ui.pathTool = 1;
        ui.tool = 6;
        break;
    case ToolAction::Reverse:
        setParameter(ParamId::Reverse, decodeToggle(params[ParamId::Reverse]) ? 0.0f : 1.0f);
        break;
    case ToolAction::ObjectPathPlay: {
        PathBinding b;
        resolvePathTarget(b, params, a);
        // The button has three outcomes: a running path pauses, a stored but idle one starts, and
        // a target without a path gets a default one. The effective positions are read before the
        // commit, while the path still moves the object.
        if (b.hasPath && decodeToggle(params[b.onIndex])) {
            effectiveParams(eff);
            commitObjectPosition(a, eff); // pause where the object is
        } else if (b.hasPath) {
            setParameter(static_cast<std::uint32_t>(b.onIndex), 1.0f);
            // createDefaultPath makes this request itself through activatePath; restarting a
            // stored path has to make it here. It is posted only with a sink.
            if (sink != nullptr && decodeList(params[b.modeIndex], 2) == kLoopMode)
                engine->loopPreviewRequest.exchange(1);
        } else {
            createDefaultPath(a, params, false);
        }
        keepPathBar();
        break;
    }
    case ToolAction::ObjectPathClear:
        clearObjectPath(a);
        keepPathBar();
        break;
    case ToolAction::HostTempo:
        break;
    case ToolAction::FxToggle:
        setParameter(ParamId::FxBypass, decodeToggle(params[ParamId::FxBypass]) ? 0.0f : 1.0f);
        break;
    case ToolAction::FxPathPlay:
        // Two paths can move the candle: its own, or the main path aimed at it. Its own stored
        // points take precedence, then the main path, and only when neither exists is a new circle
        // made.
        if (decodeToggle(params[ParamId::FxPathHasPoints])) {
            if (decodeToggle(params[ParamId::FxOn]) && decodeToggle(params[ParamId::FxPath])) {
                effectiveParams(eff);
                commitFxPosition(eff);
            } else {
                setParameter(ParamId::FxPath, 1.0f);
            }
        } else if (mainPathTarget(params) == static_cast<int>(PathTarget::Fx)) {
            if (decodeToggle(params[ParamId::PathOn])) {
                effectiveParams(eff);
                commitFxPosition(eff);
            } else {
                setParameter(ParamId::PathOn, 1.0f);
            }
        } else {
            // The clamped centre leaves room for the half-axes: x stays within 0.24 - 0.22 = 0.02
            // and 0.76 + 0.22 = 0.98, and y has the same margins.
            storeCircle(params, ParamId::FxPathPoints, clampTo(params[ParamId::FxDrive], 0.24f, 0.76f),
                        clampTo(params[ParamId::FxY], 0.2f, 0.8f), 0.22f, 0.18f);
            // The points are stored before the flag that announces them, and the path is switched
            // on last. These direct stores do not reach the sink, hence the dirty mark below.
            storeShared(params, ParamId::FxPathHasPoints, 1.0f);
            setParameter(ParamId::FxPath, 1.0f);
            if (sink != nullptr)
                sink->markStateDirty();
        }
        ui.tool = 6;
        break;
    case ToolAction::FxPathClear:
        clearFxPath();
        ui.tool = 6;
        break;
    case ToolAction::RadioSource:
        ui.radioMenuOpen = 1;
        break;
    case ToolAction::RadioPathPlay:
        if (decodeToggle(params[ParamId::RadioOn]) && decodeToggle(params[ParamId::RadioPath]) &&
            decodeToggle(params[ParamId::RadioPathHasPoints])) {
            effectiveParams(eff);
            commitRadioPosition(eff);
        } else {
            // A stored radio path is reused; only a radio without points gets a circle, whose
            // clamped centre keeps both axes within 0.02..0.98.
            if (!decodeToggle(params[ParamId::RadioPathHasPoints])) {
                storeCircle(params, ParamId::RadioPathPoints, clampTo(params[ParamId::RadioPan], 0.26f, 0.74f),
                            clampTo(params[ParamId::RadioProximity], 0.31f, 0.69f), 0.24f, 0.29f);
                storeShared(params, ParamId::RadioPathHasPoints, 1.0f);
            }
            setParameter(ParamId::RadioPath, 1.0f);
            if (sink != nullptr)
                sink->markStateDirty();
        }
        ui.tool = 6;
        break;
    case ToolAction::RadioPathClear:
        // The position is taken and committed before the points are dropped; without its points
        // the path could no longer tell where the radio was.
        effectiveParams(eff);
        commitRadioPosition(eff);
        storeShared(params, ParamId::RadioPathHasPoints, 0.0f);
        if (sink != nullptr)
            sink->markStateDirty();
        ui.tool = 6;
        break;
    case ToolAction::PathModeMove:
    case ToolAction::PathModeLoop:
    case ToolAction::PathModeKeys: {
        PathBinding b;
        resolvePathTarget(b, params, a);
        // Move only changes the mode. Loop and Keys also need a path to run, so they create a
        // missing one and switch it on.
        if (code == ToolAction::PathModeMove) {
            setParameter(static_cast<std::uint32_t>(b.modeIndex), 0.0f);
        } else {
            // The pointer dot's new path is the figure of preset 10.
            if (!b.hasPath)
                createDefaultPath(a, params, a == 1);
            // The mode values are 0 for Move, 0.5 for Keys and 1 for Loop. The mode is set before
            // the switch, so an idle path starts in the chosen one. The indices in b also hold for
            // a path just created, since createDefaultPath resolves the same target from the same
            // block.
            setParameter(static_cast<std::uint32_t>(b.modeIndex), code == ToolAction::PathModeLoop ? 1.0f : 0.5f);
            setParameter(static_cast<std::uint32_t>(b.onIndex), 1.0f);
        }
        // The search takes the whole block, not just this binding, so leaving Loop here posts -1
        // only if no path is found in that mode.
        if (sink != nullptr)
            engine->loopPreviewRequest.exchange(findPathInMode(params, kLoopMode) ? 1 : -1);
        keepPathBar();
        break;
    }
    default:
        break; // a slot outside the layout
    }
}

// [ui thread]
void SurfaceLogic::createDefaultPath(int target, const Params& params, bool figure) {
    if (engine == nullptr)
        return;
    const int a = target < 1 ? 1 : (target > 10 ? 10 : target);
    PathBinding b;
    resolvePathTarget(b, params, a);
    const int xi = pathTargetXIndex(a);
    // The centre lies one half-axis to the left of the object: x = 0.5 gives 0.385, and point 0
    // lands back on 0.5. At x = 0.1 the centre is clamped to 0.135 and point 0 moves to 0.25. The
    // limits keep x within 0.02..0.98 and y within 0.015..0.985.
    const float cx = clampTo(params[xi] - 0.115f, 0.135f, 0.865f);
    const float cy = clampTo(params[xi + 1], 0.165f, 0.835f);
    Params preset;
    if (figure)
        loadPreset(preset, 10);
    Params& block = engine->params;
    for (int i = 0; i < kPathPoints; ++i) {
        float x, y;
        if (figure) {
            x = preset[ParamId::PathPoints + 2 * i];
            y = preset[ParamId::PathPoints + 2 * i + 1];
        } else {
            // Point 0 lies on the object unless the centre was clamped.
            x = cx + 0.115f * std::cos(pointAngle(i));
            y = cy + 0.15f * std::sin(pointAngle(i));
        }
        storeParam(block, b.pointsIndex + 2 * i, x);
        storeParam(block, b.pointsIndex + 2 * i + 1, y);
    }
    // Activation comes after the last point is stored, so it never announces a path whose points
    // are only partly written.
    activatePath(b);
}

// [ui thread]
void SurfaceLogic::activatePath(const PathBinding& b) {
    if (engine == nullptr)
        return;
    Params& params = engine->params;
    if (b.isMain) {
        // FxPath is shared: with points of its own the candle uses it for its own path, so it is
        // cleared only when there are none.
        if (!decodeToggle(params[ParamId::FxPathHasPoints]))
            setParameter(ParamId::FxPath, 0.0f); // the main path stops driving the candle
        // The target is stored in tenths: target 3 becomes 0.3.
        setParameter(ParamId::PathTarget, static_cast<float>(b.target) / 10.0f);
    } else {
        const int block = pathBlockIndex(b.target);
        // Only a block without a path gets the default length, so restarting a path keeps the
        // length it had. The test must precede the store that sets BlockHasPath.
        if (params[block + BlockHasPath] == 0.0f)
            storeShared(params, block + BlockLength, 0.8f);
        storeShared(params, block + BlockHasPath, 1.0f);
    }
    setParameter(static_cast<std::uint32_t>(b.onIndex), 1.0f);
    if (sink != nullptr) {
        sink->markStateDirty();
        if (decodeList(params[b.modeIndex], 2) == kLoopMode)
            engine->loopPreviewRequest.exchange(1);
    }
}

// [ui thread]
void SurfaceLogic::commitFxPosition(const Params& eff) {
    if (engine == nullptr)
        return;
    // The candle's own running path is stopped first; the main path is switched off only when that
    // one is not running. The caller must fill eff beforehand: it is both the evidence of what
    // moves the candle and the source of the position.
    if (decodeToggle(eff[ParamId::FxOn]) && decodeToggle(eff[ParamId::FxPathHasPoints]) &&
        decodeToggle(eff[ParamId::FxPath]))
        setParameter(ParamId::FxPath, 0.0f);
    else if (mainPathTarget(eff) == static_cast<int>(PathTarget::Fx))
        setParameter(ParamId::PathOn, 0.0f);
    else
        return; // nothing moves the candle
    // eff is a separate copy, so it still holds the drawn position after the switch-off above.
    setParameter(ParamId::FxDrive, eff[ParamId::FxDrive]);
    setParameter(ParamId::FxY, eff[ParamId::FxY]);
}

// [ui thread]
void SurfaceLogic::commitObjectPosition(int target, const Params& eff) {
    if (engine == nullptr)
        return;
    const int c = target < 1 ? 1 : (target > 10 ? 10 : target);
    PathBinding b;
    resolvePathTarget(b, eff, c);
    // With no running path nothing is written, so the stored position of a resting object is left
    // alone.
    if (!b.hasPath || !decodeToggle(eff[b.onIndex]))
        return;
    if (c >= 2) { // the pointer dot keeps Water X and Y
        const int xi = pathTargetXIndex(c);
        setParameter(static_cast<std::uint32_t>(xi), eff[xi]);
        setParameter(static_cast<std::uint32_t>(xi + 1), eff[xi + 1]);
    }
    if (b.isMain) {
        // The main path's switch goes through setParameter, which can report it to the host; an
        // object's own switch is stored directly and needs the dirty mark.
        setParameter(ParamId::PathOn, 0.0f);
    } else {
        storeShared(engine->params, b.onIndex, 0.0f);
        if (sink != nullptr)
            sink->markStateDirty();
    }
}

// [ui thread]
void SurfaceLogic::commitRadioPosition(const Params& eff) {
    if (engine == nullptr)
        return;
    if (decodeToggle(eff[ParamId::RadioOn]) && decodeToggle(eff[ParamId::RadioPath]) &&
        decodeToggle(eff[ParamId::RadioPathHasPoints])) {
        setParameter(ParamId::RadioPan, eff[ParamId::RadioPan]);
        setParameter(ParamId::RadioProximity, eff[ParamId::RadioProximity]);
    }
    // This stands outside the test so that the switch is also cleared when the radio is off or has
    // no points; no position is written then.
    setParameter(ParamId::RadioPath, 0.0f);
}

// [ui thread] The candle's points stay; only the path that uses them goes.
void SurfaceLogic::clearFxPath() {
    if (engine == nullptr)
        return;
    Params eff;
    effectiveParams(eff);
    commitFxPosition(eff);
    // eff still describes the state before the commit, so a main path aimed at the candle is
    // recognised although it was just stopped.
    if (mainPathTarget(eff) == static_cast<int>(PathTarget::Fx))
        clearMainPath();
    // The commit clears this switch only when the candle was on and its own path was running.
    // Repeating it covers the other cases, and setParameter ignores an unchanged value.
    setParameter(ParamId::FxPath, 0.0f);
    storeShared(engine->params, ParamId::FxPathHasPoints, 0.0f);
    if (sink != nullptr)
        sink->markStateDirty();
}

// [ui thread]
void SurfaceLogic::clearObjectPath(int target) {
    // An invalid target is refused here rather than clamped as in commitObjectPosition; clamping
    // would erase the path of another object.
    if (engine == nullptr || target < 1 || target > 10)
        return;
    Params eff;
    effectiveParams(eff);
    commitObjectPosition(target, eff);
    if (mainPathTarget(eff) == target)
        clearMainPath();
    const int block = pathBlockIndex(target);
    // The whole block is zeroed, including BlockHasPath, so the next activatePath gives it the
    // default length again.
    for (int i = 0; i < kPathBlockSize; ++i)
        storeShared(engine->params, block + i, 0.0f);
    if (sink != nullptr)
        sink->markStateDirty();
}

// [ui thread] The main path's points stay.
void SurfaceLogic::clearMainPath() {
    if (engine == nullptr)
        return;
    setParameter(ParamId::PathMode, 0.0f);
    setParameter(ParamId::PathOn, 0.0f);
    setParameter(ParamId::PathTarget, 0.0f);
    // The same rule as in activatePath: the switch is left on when the candle has its own points.
    if (!decodeToggle(engine->params[ParamId::FxPathHasPoints]))
        setParameter(ParamId::FxPath, 0.0f);
}

// [ui thread]
void SurfaceLogic::removeObject(int slot) {
    if (engine != nullptr) {
        if (slot == 10) {
            // Unlike clearing the path, removing the radio does not write its drawn position; pan
            // and proximity keep their stored values.
            setParameter(ParamId::RadioPath, 0.0f);
            storeShared(engine->params, ParamId::RadioPathHasPoints, 0.0f);
            setParameter(ParamId::RadioOn, 0.0f);
            if (sink != nullptr)
                sink->markStateDirty();
        } else if (slot == 9) {
            // The path is cleared while the candle is still on. With FxOn off, commitFxPosition
            // would not recognise the candle's own path and could leave its drawn position
            // unsaved.
            clearFxPath();
            setParameter(ParamId::FxOn, 0.0f);
        } else if (slot == 8) {
            clearObjectPath(static_cast<int>(PathTarget::Echo));
            setParameter(ParamId::EchoOn, 0.0f);
        } else if (slot >= 0 && slot < kObjectSlots) {
            // The slot becomes Empty; its position, strength and pulse stay.
            clearObjectPath(slot + 2);
            // Each slot's Type is three values after the previous one: slot 2 is at ObjectType +
            // 6.
            setParameter(static_cast<std::uint32_t>(ParamId::ObjectType + 3 * slot), 0.0f);
        }
    }
    // This also runs without an engine and for a slot that matches nothing, so Remove with no
    // selection still closes the tools.
    closeTools();
    ui.selectedObject = -1;
}

} // namespace lake
