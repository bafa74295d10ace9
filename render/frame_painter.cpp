// renderFrame: one complete frame of the lake, painted from scratch over the cached
// scenery: sky detail, the shaded water, ambient life, paths, voice wakes, drops, the echo,
// the objects, the pointer previews and finally the overlay.
#include <cmath>
#include <cstring>

#include "engine/transport/path_helpers.h"
#include "render/layout.h"
#include "render/noise.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {
constexpr int kLake = 0, kDeepSea = 1, kIce = 3;

// The canvas point of a lake position, truncating.
struct Pt {
    int x, y;
};
inline Pt canvasPoint(float u, float v) { return {lakePixelX(u), lakePixelY(v)}; }
} // namespace

void Renderer::renderFrame(const float* params, const Snapshot& snapshot, const UiState& ui, float t) {
    Params p;
    std::memcpy(p.values, params, sizeof(p.values));

    // 1. The scenery is painted only when the water changes.
    const int water = decodeList(p[ParamId::Water], 5);
    if (water != waterKey) {
        waterKey = water;
        for (auto& row : frame)
            for (auto& px : row)
                px = 0x090F21;
        if (water == kLake)
            paintLakeScenery();
        else
            paintWaterScenery(water);
        std::memcpy(background, frame, sizeof(frame));
    }
    // 2.
    std::memcpy(frame, background, sizeof(frame));

    // 3. Twinkling stars.
    if (water == kLake || water == kDeepSea) {
        for (std::uint32_t i = 0; i < 24; ++i) {
            const int x = static_cast<int>(hash32(i * kHashStepG + 0x64F35B42u) % 600u);
            const int y = 32 + static_cast<int>(hash32(i * kHashStepG + 0x0B75A91Au) % 35u);
            const float tw = 0.5f + 0.5f * std::sin(8.0f * static_cast<float>(i) + 0.46f * t);
            if (tw > 0.94f) { // a flare
                for (int d = -1; d <= 1; ++d) {
                    putPixel(x + d, y, 0x9A8DD8);
                    putPixel(x, y + d, 0x9A8DD8);
                }
            }
            blendPixel(x, y, 0xE0F3FF, tw);
        }
    }
    // 4. The lighthouse's light pulses over the hill.
    if (water == kLake)
        blendGlowEllipse(86, 70, 21, 10, 0xFFBC8C, 0.26f + 0.21f * std::sin(2.0f * t));
    // 5.-7.
    drawWaterSurface(snapshot, t, p[ParamId::Light]);
    if (water == kIce)
        drawIceSparkles(t);
    drawWildlifeEvent(t);

    // 8. From here on, objects stand where their running paths put them.
    Params eff;
    applyPathPositions(eff, p, snapshot);

    // 9.
    paintFramePaths(eff, snapshot, ui);

    // 10. Voice wakes: older points draw a taller, fainter mark.
    for (int v = 0; v < kVoiceCount; ++v)
        for (int j = kTrailPoints - 1; j >= 0; --j) {
            const TrailPoint& tp = snapshot.trails[v][j];
            if (!(tp.w > 0.0f))
                continue;
            const float age = 1.0f - static_cast<float>(j) / 32.0f;
            const float a = tp.w * age * age;
            const Pt c = canvasPoint(tp.x, tp.y);
            blendGlowEllipse(c.x, c.y, 7, 3, 0x88DCEE, 0.25f * a);
            blendPixel(c.x, c.y - 1 - j / 6, 0xCAF2FF, 0.82f * a);
            blendPixel(c.x, c.y + 1 + j / 6, 0xCAF2FF, 0.82f * a);
        }
    // 11. Voice markers.
    for (const VoiceView& voice : snapshot.voices) {
        if (voice.note == -1 || !(voice.loudness > 0.013f))
            continue;
        const Pt c = canvasPoint(voice.x, voice.y);
        blendGlowEllipse(c.x, c.y, 23, 11, 0x96DEF4, 0.33f * std::sqrt(voice.loudness));
        fillRect(c.x - 2, c.y, 5, 1, 0x97C7DB);
        putPixel(c.x, c.y - 1, 0xE0F3FF);
    }
    // 12. Drops.
    for (const DropView& drop : snapshot.drops) {
        if (!(drop.level > 0.028f))
            continue;
        const Pt c = canvasPoint(drop.x, drop.y);
        blendGlowEllipse(c.x, c.y, 9, 7, 0xE0F3FF, 0.57f * drop.level);
        putPixel(c.x, c.y, 0xD3EEFA);
    }
    // 13. The echo glows at its place and at the mirrored column, one per channel.
    if (eff[ParamId::EchoOn] > 0.5f) {
        const Pt c = canvasPoint(eff[ParamId::EchoX], eff[ParamId::EchoY]);
        blendGlowEllipse(c.x, c.y, 28, 12, 0xC3EBFF, 0.52f * snapshot.echoActivity.left);
        const int mirrored = lakePixelX(1.0f - eff[ParamId::EchoX]);
        blendGlowEllipse(mirrored, c.y, 28, 12, 0xC3EBFF, 0.52f * snapshot.echoActivity.right);
    }
    // 14.-16.
    paintFrameObjects(eff, snapshot, ui, t);
    paintPointerPreview(eff, ui, t);
    drawOverlay(eff, snapshot, ui, t);
}

} // namespace lake
