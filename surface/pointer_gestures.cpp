// Pointer gestures on the canvas: a press is matched against the panels in a fixed order
// (first match wins), a drag carries on what the press began, a hover lets the pointer dot
// follow the pointer while notes sound, and endDrag closes whatever gesture is open, so a
// host never sees a begun edit left hanging.
#include "surface/surface_logic.h"

#include <memory>

#include "engine/engine.h"
#include "engine/presets.h"
#include "engine/radio/tape.h"
#include "render/layout.h"
#include "render/overlay/radio_menu.h"
#include "surface/edit_sink.h"
#include "surface/preset_order.h"

namespace lake {

namespace {

// The water-menu sliders DEPTH, SHAPE, PULL and SPRAY.
constexpr int kWaterSliderParams[4] = {ParamId::Depth, ParamId::Shape, ParamId::Pull, ParamId::Spray};

float pointerU(const UiState& ui) { return canvasToLakeU(ui.pointerX); }
float pointerV(const UiState& ui) { return canvasToLakeV(ui.pointerY); }

// The factory preset the effective parameters name: round(17 x Preset).
int currentPreset(const Params& eff) { return decodeList(eff[ParamId::Preset], kPresetCount - 1); }

// A path block's Length value (177 + 100t, t = 1..10).
bool isBlockLength(int id) {
    return id >= ParamId::PathBlock && id < ParamId::RadioOn && (id - ParamId::PathBlock) % kPathBlockSize == BlockLength;
}

void beginEdit(EditSink* sink, int id) {
    if (sink != nullptr && isHostParamId(static_cast<std::uint32_t>(id)))
        sink->beginParamEdit(static_cast<std::uint32_t>(id));
}

// Ends an edit that beginEdit opened, or tells the host that an internal value changed.
void endEdit(EditSink* sink, int id) {
    if (sink == nullptr)
        return;
    if (isHostParamId(static_cast<std::uint32_t>(id)))
        sink->endParamEdit(static_cast<std::uint32_t>(id));
    else
        sink->markStateDirty();
}

// The bar position 0..1 of the dragged slider under the pointer, before clamping. Every bar
// begins 11 pixels inside its button and ends 11 before its end.
float sliderPosition(const UiState& ui) {
    const float x = static_cast<float>(ui.pointerX);
    if (ui.sliderGroup <= -2) {
        const int i = -2 - ui.sliderGroup;
        return (x - 64.0f - static_cast<float>(kWaterSliderWidth * i)) / 79.0f;
    }
    const ToolBarLayout layout = toolBarLayout(ui.selectedObject, ui.pathTool != 0);
    const int slot = ui.sliderGroup < 0 ? 0 : ui.sliderGroup;
    return (x - 17.0f - static_cast<float>(layout.width * slot)) / static_cast<float>(layout.width - 22);
}

float quantise(float t, int steps) { return static_cast<float>(decodeList(t, steps)) / static_cast<float>(steps); }

} // namespace

ObjectDescription describeObject(const Params& p, int slot) {
    ObjectDescription d{0, 0.0f, 0.0f};
    const int xi = objectXIndex(slot);
    if (xi < 0)
        return d;
    d.x = p[xi];
    d.y = p[xi + 1];
    if (slot == 8)
        d.kind = decodeToggle(p[ParamId::EchoOn]) ? 5 : 0;
    else if (slot == 9)
        d.kind = decodeToggle(p[ParamId::FxOn]) ? 7 : 0;
    else if (slot == 10)
        d.kind = decodeToggle(p[ParamId::RadioOn]) ? 8 : 0;
    else
        d.kind = static_cast<std::int32_t>(objectKindOf(p, slot));
    return d;
}

// [ui thread]
void SurfaceLogic::onPress(const ClickInfo& click) {
    if (engine == nullptr)
        return;
    if (click.control) {
        onRightClick(click);
        return;
    }
    endDrag();
    Params& params = engine->params;
    const int x = ui.pointerX;
    const int y = ui.pointerY;

    // 1. Radio source menu: modal for this press.
    if (ui.radioMenuOpen) {
        ui.radioMenuOpen = 0;
        // REMOVE SAMPLE is a row only while a sample is loaded.
        const int row = radioSourceMenuRowAt(x, y, !ui.tapeName.empty());
        if (row < 0)
            return;
        if (row == 8) {
            if (radioSourceOf(params) == RadioSource::Custom)
                setParameter(ParamId::RadioSource, 0.0f);
            engine->setTape(std::shared_ptr<Tape>());
            if (sink != nullptr)
                sink->markStateDirty();
            return;
        }
        if (row == 7 || (row == 6 && !engine->getTape())) {
            ui.openFileRequest = 1;
            openFilePressX = x;
            openFilePressY = y;
            return;
        }
        setParameter(ParamId::RadioSource, encodeList(row, 6));
        return;
    }
    // 2., 3. The playing guide and the preset menu: modal for this press.
    if (ui.helpOverlay) {
        ui.helpOverlay = 0;
        return;
    }
    if (ui.presetListOpen) {
        const int cell = ui.presetCellAt();
        if (cell >= 0)
            selectPreset(presetAtDisplayPosition(cell % kPresetCount));
        ui.presetListOpen = 0;
        return;
    }

    // 4. Everything below is hit where it is drawn.
    Params eff;
    effectiveParams(eff);

    // 5. DROPS switch.
    if (kDropsZone.contains(x, y)) {
        const bool on = decodeToggle(params[ParamId::Drops]) && params[ParamId::Spray] > 0.0f;
        if (!on && params[ParamId::Spray] == 0.0f) {
            Params preset;
            loadPreset(preset, currentPreset(eff));
            setParameter(ParamId::Spray, preset[ParamId::Spray] > 0.0f ? preset[ParamId::Spray] : 0.25f);
        }
        setParameter(ParamId::Drops, on ? 0.0f : 1.0f);
        return;
    }

    // 6. Top bar.
    if (y <= kTopBarBottom) {
        const int d = presetDisplayPosition(currentPreset(eff));
        switch (topBarZoneAt(x, y)) {
        case TopBarZone::PreviousPreset:
            selectPreset(presetAtDisplayPosition(d - 1));
            break;
        case TopBarZone::PresetName:
            ui.presetListOpen = 1;
            break;
        case TopBarZone::NextPreset:
            selectPreset(presetAtDisplayPosition(d + 1));
            break;
        case TopBarZone::WaterButton:
            ui.waterMenuOpen = ui.waterMenuOpen ? 0 : 1;
            break;
        case TopBarZone::Stop:
            setParameter(ParamId::PathMode, 0.0f);
            setParameter(ParamId::Hold, 0.0f);
            setParameter(ParamId::PlayWater, 0.0f);
            engine->requestReset();
            releaseAllNotes();
            break;
        case TopBarZone::Hold:
            setParameter(ParamId::Hold, decodeToggle(params[ParamId::Hold]) ? 0.0f : 1.0f);
            break;
        case TopBarZone::Guide:
            ui.helpOverlay = 1;
            break;
        case TopBarZone::None:
            break;
        }
        return;
    }

    // 7. Water menu over the sky.
    if (ui.waterMenuOpen && y < kWaterTop) {
        const int cell = waterMenuCellAt(x, y);
        if (cell >= 0) {
            if (cell >= 1 && params[ParamId::Depth] < 0.001f)
                setParameter(ParamId::Depth, 0.88f);
            setParameter(ParamId::Water, encodeList(cell, 5));
            return;
        }
        const int slider = waterMenuSliderAt(x, y);
        if (slider < 0)
            return;
        const int id = kWaterSliderParams[slider];
        if (slider < 3 && waterOf(params) == Water::Lake)
            return; // LAKE has no depth, shape or pull
        if (click.clicks == 2) {
            Params preset;
            loadPreset(preset, currentPreset(eff));
            setParameter(static_cast<std::uint32_t>(id), preset[id]);
            return;
        }
        ui.draggedParam = id;
        ui.sliderGroup = -2 - slider;
        if (sink != nullptr)
            sink->beginParamEdit(static_cast<std::uint32_t>(id));
        onDrag(click); // the value jumps to the pointer
        return;
    }

    // 8. Object shelf.
    const int kind = ui.shelfSlotAt();
    if (kind >= 0) {
        if (kind == 6 && ui.selectedObject >= 0 && ui.pathTool == 0) {
            runToolCommand(ToolAction::Path);
            return;
        }
        closeTools();
        ui.selectedObject = -1;
        ui.tool = kind;
        switch (kind) {
        case 1: case 2: case 3: case 4:
            toolArmed = 1;
            break;
        case 5:
            toolArmed = 1;
            if (decodeToggle(params[ParamId::EchoOn]))
                ui.selectedObject = 8;
            break;
        case 6:
            ui.pathTool = 1;
            break;
        case 7:
            if (decodeToggle(params[ParamId::FxOn])) {
                ui.tool = 0;
                ui.selectedObject = 9;
            } else {
                toolArmed = 1;
            }
            break;
        case 8:
            if (decodeToggle(params[ParamId::RadioOn])) {
                ui.tool = 0;
                ui.selectedObject = 10;
            } else {
                toolArmed = 1;
            }
            break;
        default: // WAVE: the pointer plays the water again
            break;
        }
        return;
    }

    // 9. Tool bar.
    const int slot = ui.toolbarButtonAt();
    if (slot >= 0) {
        const int f = ui.controlForSlot(slot, eff, engine->acquireSnapshot());
        if (f < 0) {
            runToolCommand(f);
            return;
        }
        if (f == ParamId::VoiceMode) {
            const int next = (decodeList(params[ParamId::VoiceMode], 2) + 1) % 3;
            setParameter(ParamId::VoiceMode, static_cast<float>(next) * 0.5f);
            return;
        }
        if (f == ParamId::FxDrive || f == ParamId::FxY)
            commitFxPosition(eff);
        else if (f == ParamId::EchoY)
            commitObjectPosition(static_cast<int>(PathTarget::Echo), eff);
        if (isBlockLength(f) && params[f - BlockLength] == 0.0f)
            storeShared(params, f, 0.25f);
        if (click.clicks == 2) {
            if (isBlockLength(f)) {
                setParameter(static_cast<std::uint32_t>(f), 0.8f);
            } else {
                Params preset;
                loadPreset(preset, currentPreset(eff));
                setParameter(static_cast<std::uint32_t>(f), preset[f]);
                if (f == ParamId::PathLength)
                    setParameter(ParamId::PathStretch, preset[ParamId::PathStretch]);
            }
            return;
        }
        ui.draggedParam = f;
        ui.sliderGroup = slot;
        beginEdit(sink, f);
        if (f == ParamId::PathLength)
            beginEdit(sink, ParamId::PathStretch);
        onDrag(click);
        return;
    }

    // 10. The water band.
    if (!inWaterBand(x, y))
        return; // 11. the sky without the menu, the status row outside the switch
    if (ui.tool == 7 && !decodeToggle(params[ParamId::FxOn])) {
        placeFx();
        return;
    }
    if (ui.tool == 8) {
        placeRadio();
        return;
    }
    int h = ui.objectAt(eff);
    if (ui.tool == 6) {
        const int t = ui.selectedObject >= 0 ? ui.selectedObject : (ui.waterPathSelected ? -1 : h);
        ui.strokeTarget = t + 2;
        ui.stroke.clear();
        pressX = x;
        pressY = y;
        if (t >= 0) {
            const ObjectDescription o = describeObject(eff, t);
            ui.stroke.push_back({o.x, o.y});
        }
        addStrokePoint();
        return;
    }
    if (h == 10 && click.clicks == 2) {
        // The boat returns to the centre and stops.
        closeTools();
        ui.selectedObject = 10;
        setParameter(ParamId::RadioPath, 0.0f);
        setParameter(ParamId::RadioPan, 0.5f);
        setParameter(ParamId::RadioProximity, 0.5f);
        return;
    }
    if (h >= 0 && h < kObjectSlots && click.shift) {
        closeTools();
        ui.strengthDragSlot = h;
        ui.selectedObject = h;
        dragStartY = y;
        dragStartValue = params[ParamId::ObjectStrength + h];
        if (sink != nullptr)
            sink->beginParamEdit(static_cast<std::uint32_t>(ParamId::ObjectStrength + h));
        return;
    }
    if (h == -1 && ui.tool == 0) {
        closeTools();
        ui.selectedObject = -1;
        playingWater = 1;
        if (sink != nullptr) {
            sink->beginParamEdit(ParamId::WaterX);
            sink->beginParamEdit(ParamId::WaterY);
        }
        performParameter(ParamId::WaterX, pointerU(ui));
        performParameter(ParamId::WaterY, pointerV(ui));
        setParameter(ParamId::PlayWater, 1.0f);
        return;
    }
    if (ui.tool == 7) {
        // The candle is on already: it follows the pointer wherever the press lands.
        closeTools();
        h = 9;
    } else {
        if (h == -1)
            h = placeObjectAtPointer(eff);
        if (h == -1)
            return; // every slot in use
        closeTools();
    }
    ui.draggedObject = h;
    ui.selectedObject = h;
    beginEdit(sink, objectXIndex(h));
    beginEdit(sink, objectXIndex(h) + 1);
}

// [ui thread]
void SurfaceLogic::onRightClick(const ClickInfo&) {
    if (engine == nullptr)
        return;
    if (ui.radioMenuOpen) {
        ui.radioMenuOpen = 0;
        return;
    }
    if (ui.helpOverlay || ui.presetListOpen) {
        ui.helpOverlay = 0;
        ui.presetListOpen = 0;
        return;
    }
    if (!inWaterBand(ui.pointerX, ui.pointerY))
        return;
    // A move still open would see its object's position rewritten by the removal inside
    // its own host gesture; it ends first.
    if (ui.draggedObject >= 0)
        endDrag();
    Params eff;
    effectiveParams(eff);
    removeObject(ui.objectAt(eff));
}

// [ui thread]
void SurfaceLogic::onDrag(const ClickInfo&) {
    if (engine == nullptr)
        return;
    const float u = pointerU(ui);
    const float v = pointerV(ui);
    if (toolArmed && inWaterBand(ui.pointerX, ui.pointerY)) {
        // The shelf tool dragged onto the water is placed where it enters, then moves.
        placeArmedObject();
        return;
    }
    if (ui.strengthDragSlot >= 0) {
        // Ninety pixels upwards raise Strength by 1.
        const float value = dragStartValue + static_cast<float>(dragStartY - ui.pointerY) / 90.0f;
        performParameter(static_cast<std::uint32_t>(ParamId::ObjectStrength + ui.strengthDragSlot), clamp01(value));
        return;
    }
    if (ui.strokeTarget != 0) {
        addStrokePoint();
        return;
    }
    if (ui.draggedParam >= 0) {
        const int id = ui.draggedParam;
        float t = clamp01(sliderPosition(ui));
        if (id == ParamId::FxY || id == ParamId::EchoY)
            t = 1.0f - t; // the bar rises with the shimmer and with the echo time
        if (id == ParamId::PathLength) {
            // 1/2, 1, 2 and 4 bars, then 4 bars stretched twice and four times.
            const int h = decodeList(t, 5);
            performParameter(ParamId::PathStretch, h >= 4 ? static_cast<float>(h - 3) * 0.5f : 0.0f);
            t = static_cast<float>(h < 3 ? h : 3) / 3.0f;
        } else if (id >= ParamId::ObjectPulse && id < ParamId::ObjectPulse + kObjectSlots) {
            t = quantise(t, 6);
        } else if (id == ParamId::FxBars || id == ParamId::RadioBars ||
                   (id >= ParamId::PathBlock && id < ParamId::RadioOn)) {
            t = quantise(t, 5);
        } else if (id == ParamId::RadioTune) {
            t = quantise(t, 48);
        }
        performParameter(static_cast<std::uint32_t>(id), clamp01(t));
        return;
    }
    if (ui.draggedObject >= 0) {
        // The object first leaves any path that moves it (the engine's own values decide).
        const Params& p = engine->params;
        const int slot = ui.draggedObject;
        if (slot == 10) {
            setParameter(ParamId::RadioPath, 0.0f);
        } else if (slot == 9) {
            if (decodeToggle(p[ParamId::FxOn]) && decodeToggle(p[ParamId::FxPathHasPoints]) &&
                decodeToggle(p[ParamId::FxPath]))
                setParameter(ParamId::FxPath, 0.0f);
            else if (mainPathTarget(p) == static_cast<int>(PathTarget::Fx))
                setParameter(ParamId::PathOn, 0.0f);
        } else {
            PathBinding b;
            resolvePathTarget(b, p, slot + 2);
            if (b.hasPath && decodeToggle(p[b.onIndex]))
                setParameter(static_cast<std::uint32_t>(b.onIndex), 0.0f);
        }
        const int xi = objectXIndex(slot);
        performParameter(static_cast<std::uint32_t>(xi), u);
        performParameter(static_cast<std::uint32_t>(xi + 1), v);
        return;
    }
    if (playingWater) {
        performParameter(ParamId::WaterX, u);
        performParameter(ParamId::WaterY, v);
    }
}

// [ui thread]
void SurfaceLogic::onHover(const ClickInfo& click) {
    if (engine == nullptr)
        return;
    const Snapshot& snap = engine->acquireSnapshot();
    if (click.shift || ui.presetListOpen || ui.helpOverlay || ui.waterMenuOpen || ui.tool != 0 || ui.pathTool ||
        ui.selectedObject >= 0 || !inWaterBand(ui.pointerX, ui.pointerY))
        return;
    bool sounding = false;
    for (const VoiceView& voice : snap.voices)
        if (voice.note != -1 && voice.loudness > 0.025f)
            sounding = true;
    if (!sounding)
        return;
    Params eff;
    applyPathPositions(eff, engine->params, snap);
    if (ui.objectAt(eff) != -1)
        return;
    setParameter(ParamId::WaterX, pointerU(ui));
    setParameter(ParamId::WaterY, pointerV(ui));
}

// [ui thread] Also at every press, at a capture loss and when all notes are released; a
// second call finds nothing open and does nothing.
void SurfaceLogic::endDrag() {
    toolArmed = 0;
    if (ui.strengthDragSlot >= 0) {
        if (sink != nullptr)
            sink->endParamEdit(static_cast<std::uint32_t>(ParamId::ObjectStrength + ui.strengthDragSlot));
        ui.strengthDragSlot = -1;
    }
    if (ui.strokeTarget != 0)
        finishPathStroke();
    if (ui.draggedParam >= 0) {
        if (ui.draggedParam == ParamId::PathLength)
            endEdit(sink, ParamId::PathStretch);
        endEdit(sink, ui.draggedParam);
        ui.sliderGroup = -1;
        ui.draggedParam = -1;
    }
    if (ui.draggedObject >= 0) {
        const int xi = objectXIndex(ui.draggedObject);
        endEdit(sink, xi);
        endEdit(sink, xi + 1);
        ui.draggedObject = -1;
    }
    if (playingWater) {
        setParameter(ParamId::PlayWater, 0.0f);
        if (sink != nullptr) {
            sink->endParamEdit(ParamId::WaterX);
            sink->endParamEdit(ParamId::WaterY);
        }
        playingWater = 0;
    }
}

// [ui thread]
void SurfaceLogic::placeArmedObject() {
    if (engine == nullptr)
        return;
    if (ui.tool == 7) {
        placeFx();
        return;
    }
    if (ui.tool == 8) {
        placeRadio();
        return;
    }
    Params eff;
    effectiveParams(eff);
    const int h = placeObjectAtPointer(eff);
    if (h == -1) {
        toolArmed = 0; // the tool stays chosen: a later press on the water tries again
        return;
    }
    closeTools();
    ui.draggedObject = h;
    ui.selectedObject = h;
    beginEdit(sink, objectXIndex(h));
    beginEdit(sink, objectXIndex(h) + 1);
}

// [ui thread]
void SurfaceLogic::placeRadio() {
    if (engine == nullptr)
        return;
    closeTools();
    ui.draggedObject = 10;
    ui.selectedObject = 10;
    beginEdit(sink, ParamId::RadioPan);
    beginEdit(sink, ParamId::RadioProximity);
    performParameter(ParamId::RadioPan, pointerU(ui));
    performParameter(ParamId::RadioProximity, pointerV(ui));
    if (engine->params[ParamId::RadioBlend] == 0.0f)
        setParameter(ParamId::RadioBlend, 1.0f);
    setParameter(ParamId::RadioOn, 1.0f);
}

// [ui thread]
void SurfaceLogic::placeFx() {
    if (engine == nullptr)
        return;
    closeTools();
    ui.draggedObject = 9;
    ui.selectedObject = 9;
    beginEdit(sink, ParamId::FxDrive);
    beginEdit(sink, ParamId::FxY);
    performParameter(ParamId::FxDrive, pointerU(ui));
    performParameter(ParamId::FxY, pointerV(ui));
    setParameter(ParamId::FxBypass, 0.0f);
    setParameter(ParamId::FxOn, 1.0f);
}

// [ui thread]
int SurfaceLogic::placeObjectAtPointer(const Params& eff) {
    if (engine == nullptr || ui.tool < 1 || ui.tool > 5)
        return -1;
    int slot = -1;
    if (ui.tool == 5) {
        commitObjectPosition(static_cast<int>(PathTarget::Echo), eff); // the echo leaves its path
        slot = 8;
    } else {
        for (int k = 0; k < kObjectSlots && slot < 0; ++k)
            if (objectKindOf(eff, k) == ObjectKind::Empty)
                slot = k;
        if (slot < 0)
            return -1;
    }
    const int xi = objectXIndex(slot);
    setParameter(static_cast<std::uint32_t>(xi), pointerU(ui));
    setParameter(static_cast<std::uint32_t>(xi + 1), pointerV(ui));
    if (slot == 8) {
        setParameter(ParamId::EchoOn, 1.0f);
        return 8;
    }
    setParameter(static_cast<std::uint32_t>(ParamId::ObjectStrength + slot), 0.91f);
    setParameter(static_cast<std::uint32_t>(ParamId::ObjectPulse + slot), 1.0f / 3.0f);
    // The type last: the engine never sees a typed object without its position and strength.
    setParameter(static_cast<std::uint32_t>(ParamId::ObjectType + 3 * slot), static_cast<float>(ui.tool) * 0.25f);
    return slot;
}

} // namespace lake
