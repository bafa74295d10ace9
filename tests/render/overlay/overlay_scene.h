// A scene for overlay tests: a parameter block, a snapshot, a UI state and a renderer whose
// frame is cleared to black before the overlay alone is drawn over it.
#pragma once

#include <cstring>
#include <memory>

#include "engine/params.h"
#include "engine/presets.h"
#include "engine/snapshot.h"
#include "render/overlay/overlay.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake::test {

struct OverlayScene {
    std::unique_ptr<Params> p = std::make_unique<Params>();
    std::unique_ptr<Snapshot> s = std::make_unique<Snapshot>();
    std::unique_ptr<Renderer> r = std::make_unique<Renderer>();
    UiState ui;

    explicit OverlayScene(int preset = 7) {
        loadPreset(*p, preset);
        s->clear();
    }
    float& operator[](int index) { return (*p)[index]; }
    void pointer(int x, int y) {
        ui.pointerX = x;
        ui.pointerY = y;
    }
    Renderer& draw(float t = 0.0f) {
        std::memset(r->frame, 0, sizeof r->frame);
        r->drawOverlay(*p, *s, ui, t);
        return *r;
    }
    std::uint32_t at(int x, int y) const { return r->frame[y][x]; }
};

} // namespace lake::test
