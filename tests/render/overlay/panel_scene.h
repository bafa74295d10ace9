// A scene for the lower panels' tests: an all-zero parameter block, a cleared snapshot and a UI
// state, with the per-frame values worked out the way the overlay painter does.
#pragma once

#include <cstring>
#include <memory>

#include "engine/transport/path_helpers.h"
#include "render/layout.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake::test {

struct PanelScene {
    std::unique_ptr<Params> params = std::make_unique<Params>();
    std::unique_ptr<Snapshot> snapshot = std::make_unique<Snapshot>();
    UiState ui;

    PanelScene() {
        std::memset(params->values, 0, sizeof(params->values));
        snapshot->clear();
    }
    float& operator[](int i) { return (*params)[i]; }
    void pointer(int x, int y) {
        ui.pointerX = x;
        ui.pointerY = y;
    }
    void object(int slot, int kind, float u, float v) {
        (*params)[ParamId::ObjectType + 3 * slot] = encodeList(kind, 4);
        (*params)[ParamId::ObjectX + 3 * slot] = u;
        (*params)[ParamId::ObjectY + 3 * slot] = v;
    }

    // The values the lower panels share, as the overlay painter works them out; the water
    // menu counts as drawn while it is open and the pointer is over the top or a menu
    // slider is dragged.
    OverlayFrame frame() const {
        const Params& p = *params;
        OverlayFrame f;
        f.preset = decodeList(p[ParamId::Preset], 17);
        f.presetDisplay = f.preset == 7 ? 0 : (f.preset < 7 ? f.preset + 1 : f.preset);
        f.water = decodeList(p[ParamId::Water], 5);
        f.waterMenuShown = ui.waterMenuOpen && ((ui.pointerY >= 0 && ui.pointerY <= 104) || ui.sliderGroup <= -2);
        f.activeKind = shelfActiveKind(ui, p);
        f.pathTarget = toolBarPathTarget(ui, p);
        resolvePathTarget(f.binding, p, f.pathTarget < 10 ? f.pathTarget : 10);
        f.radioName = radioSourceName(ui, p);
        f.pathCount = overlayPathCount(p);
        return f;
    }

    std::unique_ptr<Renderer> paint(float t = 2.0f) const {
        auto r = std::make_unique<Renderer>();
        r->renderFrame(params->values, *snapshot, ui, t);
        return r;
    }
};

} // namespace lake::test
