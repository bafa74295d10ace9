// lake::Renderer: the software renderer of the lake surface. It owns the 600 x 418 frame
// shown in the window, a second canvas caching the current water's scenery, the
// pre-rendered object icons, and two small integers of state. Every painter draws into
// `frame` with the primitives below, which clip to the canvas and allocate nothing.
// The record is about 2 MB: allocate it on the heap, once per window; it is never copied.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/params.h"
#include "engine/snapshot.h"
#include "render/canvas.h"

namespace lake {

struct UiState;
struct OverlayFrame;

inline constexpr int kIconSlots = 10;
inline constexpr int kIconWidth = 29;
inline constexpr int kIconHeight = 17;

// Icon kinds, numbered like the shelf's kinds and lake::UiState::tool.
struct IconKind {
    enum : int { Wave = 0, Bass = 1, Glass = 2, Core = 3, Pulse = 4, Echo = 5, Path = 6, Fx = 7, Radio = 8 };
};
// Cache slot of the candle drawn with its FX bypassed (grey body, no flame).
inline constexpr int kUnlitCandleSlot = 9;

class Renderer {
public:
    Renderer(); // [ui thread] pre-renders the icons
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- Raster primitives (all [ui thread], all clipped to the canvas) ----
    void putPixel(int x, int y, std::uint32_t colour);
    void fillRect(int x, int y, int w, int h, std::uint32_t colour);
    void drawLine(int x0, int y0, int x1, int y1, std::uint32_t colour);
    void fillCircle(int cx, int cy, int r, std::uint32_t colour);
    // Soft elliptical glow: alpha = strength x q^2 with q = 1 - nx^2 - ny^2 inside the ellipse.
    void blendGlowEllipse(int cx, int cy, int rx, int ry, std::uint32_t colour, float strength);
    // One-pixel elliptical ring at a constant alpha, drawn only in the water band.
    void blendRingEllipse(int cx, int cy, int rx, int ry, std::uint32_t colour, float alpha);
    void blendPixel(int x, int y, std::uint32_t colour, float alpha);

    // 5 x 7 text; the pen advances 5 + spacing per character, glyph or not.
    void drawText(int x, int y, std::string_view text, std::uint32_t colour, int spacing, bool bold);
    // drawText centred on cx with the 6-pixel advance.
    void drawTextCentred(int cx, int y, std::string_view text, std::uint32_t colour);
    // Double-size capitals A..Z on a 16-pixel advance (the top bar's title).
    void drawTitleText(int x, int y, std::string_view text, std::uint32_t colour);

    // ---- Object icons ----
    // The icon of kind (0..8) anchored at (x, y); other kinds paint nothing.
    void paintObjectIcon(int kind, int x, int y, float phase, bool unlit);
    // An object standing on the lake at (x, y), scaled by its depth v (0 far .. 1 near).
    void drawObjectOnWater(int kind, int x, int y, float v, float t, bool alt);

    // ---- Frame painting ----
    // One complete frame from the parameters, the newest snapshot, the UI state and the
    // animation time in seconds. [ui thread]
    void renderFrame(const float* params, const Snapshot& snapshot, const UiState& ui, float t);
    // Shades the water band (rows 105..314) of the frame from the snapshot's heights.
    void drawWaterSurface(const Snapshot& snapshot, float t, float light);
    // The still background of one water, painted into the frame over a 0x090F21 fill.
    void paintLakeScenery();
    void paintWaterScenery(int water);
    void paintCloudBank(int water, int count, std::uint32_t c0, std::uint32_t c1, float alpha, int y0, int y1);

    // Horizon silhouettes of the five other waters, painted last in their scenery.
    void paintDeepSeaHorizon();
    void paintMistHorizon();
    void paintIceHorizon();
    void paintSurfHorizon();
    void paintLagoonHorizon();
    // Repeated elements of the horizons; only the scenery painters call them.
    // A spruce whose trunk stands on row base - 1 at column x and rises height rows.
    void paintSpruce(int x, int base, int height, std::uint32_t colour, bool snow);
    // A hut of size a whose floor is row base - 1, with chimney, lit windows and lamp.
    void paintHut(int x, int base, int a);
    // count marked ice pixels downward from (x, start); lower picks the tints of the ends.
    void paintIceColumn(int x, int start, int count, bool lower);
    // A shaded hill 2 halfWidth + 1 columns wide on cx rising from row base; marked in the band.
    void paintHill(int cx, int base, int halfWidth, int height, bool arch, std::uint32_t dark, std::uint32_t light);
    // A palm whose trunk foot is (x, base - 1), leaning toward dir (+1 right, -1 left).
    void paintPalm(int x, int base, int height, int dir, std::uint32_t colour);

    // Ambient life and the candle's light: pure functions of time, seed and inputs.
    void drawIceSparkles(float t);
    void drawWildlifeEvent(float t);
    void drawSplash(int x, int y, float s);
    void drawCandleLight(const Params& eff, const Snapshot& snapshot, int x, int y, float t);

    // Every panel, menu and text over the painted lake; the last step of a frame.
    void drawOverlay(const Params& eff, const Snapshot& snapshot, const UiState& ui, float t);

    // ---- State, in this order ----
    std::uint32_t frame[kCanvasHeight][kCanvasWidth];
    // The frame right after the current water's scenery was painted.
    std::uint32_t background[kCanvasHeight][kCanvasWidth];
    // Cached icons per slot; 0 is transparent. Slots 0 (WAVE) and 6 (PATH) stay empty.
    std::uint32_t icons[kIconSlots][kIconHeight][kIconWidth];
    // The water whose scenery `background` holds; -1 until the first frame.
    std::int32_t waterKey;
    // Per-run seed of the ambient animation, written once by the surface.
    std::int32_t seed;

private:
    void paintFrameObjects(const Params& eff, const Snapshot& snapshot, const UiState& ui, float t);
    void paintFramePaths(const Params& eff, const Snapshot& snapshot, const UiState& ui);
    void paintPointerPreview(const Params& eff, const UiState& ui, float t);
    void dottedSegment(int x0, int y0, int x1, int y1, std::uint32_t colour);

    // ---- Overlay panels, in the order drawOverlay calls them ----
    // Top bar, water menu (answers whether it was shown), object shelf and tool bar.
    void drawTopBar(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawWaterButton(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    bool drawWaterMenu(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawTempoReadout(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawPresetSelector(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawLevelMeters(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawTopBarButtons(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawObjectShelf(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawToolBar(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    // (helpers of the top bar, water menu, shelf and tool bar)
    struct ToolBarSlot; // one slot of the current tool-bar layout
    // The snapshot's tempo for display: 100 BPM (the cleared value) when it is not a tempo.
    static float displayTempo(const Snapshot& snapshot);
    void drawToolBarSlider(const Params& eff, const Snapshot& snapshot, const ToolBarSlot& slot, const OverlayFrame& f);
    void drawVoiceSlot(const Params& eff, const ToolBarSlot& slot);
    void drawPathModeSegment(const Params& eff, const ToolBarSlot& slot, const OverlayFrame& f);
    void drawToolBarButton(const Params& eff, const Snapshot& snapshot, const UiState& ui, const ToolBarSlot& slot,
                           const OverlayFrame& f);

    // Help line, status row and the menus that cover the lake.
    void drawHelpLine(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawDropsSwitch(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawRadioSourceMenu(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawPresetMenu(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    void drawPlayingGuide(const Params& eff, const Snapshot& snapshot, const UiState& ui, const OverlayFrame& f, float t);
    // (helpers of the help line, status row and menus)
};

// Depth scale of an object at lake depth v: 0.88 far, 1.0 in the middle, 1.12 near, with
// smooth steps centred on v = 1/3 and 2/3.
float depthScale(float v);

} // namespace lake
