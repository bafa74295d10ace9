// The paths on the lake: the stroke being drawn, the radio's and the candle's own paths, the
// path of every target with its step marks and moving dot, and the main path while it
// drives the candle. Every path line is dotted, one pixel in four.
#include <algorithm>

#include "engine/transport/path_helpers.h"
#include "render/layout.h"
#include "render/renderer.h"
#include "render/ui_state.h"

namespace lake {

namespace {

struct Pt {
    int x, y;
};
inline Pt pointAt(const Params& p, int pointsIndex, int i) {
    return {lakePixelX(p[pointsIndex + 2 * i]), lakePixelY(p[pointsIndex + 2 * i + 1])};
}

// The target whose path the tool bar addresses.
int panelTarget(const UiState& ui, const Params& p) {
    const int sel = ui.selectedObject;
    if (sel == 9)
        return 11;
    if (sel >= 0 && sel <= 10)
        return sel + 2;
    if (sel < 0) {
        if (ui.waterPathSelected)
            return 1;
        const int e = decodeList(p[ParamId::PathTarget], 10);
        if (e >= 1 && e <= 10)
            return e;
        for (int k = 1; k <= 10; ++k)
            if (decodeToggle(p[pathBlockIndex(k) + BlockHasPath]))
                return k;
    }
    return 1;
}

void diamond(Renderer& r, int x, int y, std::uint32_t colour) {
    static constexpr int kHalf[5] = {0, 1, 2, 1, 0};
    for (int k = 0; k < 5; ++k)
        r.fillRect(x - kHalf[k], y - 2 + k, 2 * kHalf[k] + 1, 1, colour);
}
} // namespace

void Renderer::dottedSegment(int x0, int y0, int x1, int y1, std::uint32_t colour) {
    const long long dx = static_cast<long long>(x1) - x0;
    const long long dy = static_cast<long long>(y1) - y0;
    long long n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (n == 0)
        n = 1;
    // Points 0, 4, 8, ... below n; the end point belongs to the next segment.
    for (long long j = 0; j < n; j += 4) {
        const long long px = x0 + dx * j / n, py = y0 + dy * j / n;
        if (px >= 0 && px < kCanvasWidth && py >= 0 && py < kCanvasHeight)
            frame[py][px] = colour;
    }
}

void Renderer::paintFramePaths(const Params& eff, const Snapshot& snapshot, const UiState& ui) {
    const int sel = ui.selectedObject;
    const int t = panelTarget(ui, eff);
    const bool candleOwnRuns = decodeToggle(eff[ParamId::FxOn]) && decodeToggle(eff[ParamId::FxPathHasPoints]) && decodeToggle(eff[ParamId::FxPath]);
    const bool radioRuns =
        decodeToggle(eff[ParamId::RadioOn]) && decodeToggle(eff[ParamId::RadioPath]) && decodeToggle(eff[ParamId::RadioPathHasPoints]);
    bool any = ui.pathTool || ui.strokeTarget != 0 || sel >= 0 || snapshot.mainTarget != 0 || candleOwnRuns ||
               radioRuns;
    if (!any) {
        PathBinding dot;
        resolvePathTarget(dot, eff, 1);
        any = dot.hasPath;
    }
    if (!any)
        return;

    // A closed path of 48 points; `mark(i, point)` runs right after segment i.
    auto closedPath = [&](int pointsIndex, std::uint32_t colour, auto&& mark) {
        for (int i = 0; i < kPathPoints; ++i) {
            const Pt a = pointAt(eff, pointsIndex, i);
            const Pt b = pointAt(eff, pointsIndex, (i + 1) % kPathPoints);
            dottedSegment(a.x, a.y, b.x, b.y, colour);
            mark(i, a);
        }
    };
    auto noMarks = [](int, Pt) {};

    // The stroke in progress.
    if (ui.strokeTarget != 0 && ui.stroke.size() >= 2)
        for (std::size_t i = 0; i + 1 < ui.stroke.size(); ++i) {
            const StrokePoint& a = ui.stroke[i];
            const StrokePoint& b = ui.stroke[i + 1];
            dottedSegment(lakePixelX(a.u), lakePixelY(a.v), lakePixelX(b.u), lakePixelY(b.v), 0xC6F5FF);
        }

    // The radio's and the candle's own paths; while being edited, with a mark every 8 points.
    auto ownPath = [&](int pointsIndex, bool editing, std::uint32_t editColour, std::uint32_t idleColour,
                       std::uint32_t markColour) {
        closedPath(pointsIndex, editing ? editColour : idleColour, [&](int i, Pt a) {
            if (editing && i % 8 == 0)
                fillRect(a.x - 1, a.y - 1, 2, 2, markColour);
        });
    };
    if (decodeToggle(eff[ParamId::RadioPathHasPoints]) && decodeToggle(eff[ParamId::RadioOn]) && ui.strokeTarget != 12 &&
        (sel == 10 || decodeToggle(eff[ParamId::RadioPath])))
        ownPath(ParamId::RadioPathPoints, ui.pathTool && sel == 10, 0xACFFFF, 0x608FAA, 0xE0F3FF);
    if (decodeToggle(eff[ParamId::FxPathHasPoints]) && decodeToggle(eff[ParamId::FxOn]) && ui.strokeTarget != 11 &&
        (sel == 9 || decodeToggle(eff[ParamId::FxPath])))
        ownPath(ParamId::FxPathPoints, ui.pathTool && sel == 9, 0xFFDFAD, 0x9CAABC, 0xFFEDCD);

    // The path of every target.
    const int e = decodeList(eff[ParamId::PathTarget], 10);
    for (int k = 1; k <= 10; ++k) {
        if (k == ui.strokeTarget)
            continue; // a stroke for k hides its stored path until it ends
        int points, onIndex, modeIndex, step;
        PointXY position;
        if (k == e) {
            points = ParamId::PathPoints;
            onIndex = ParamId::PathOn;
            modeIndex = ParamId::PathMode;
            step = snapshot.mainPathStep;
            position = snapshot.mainPathPosition;
        } else if (decodeToggle(eff[pathBlockIndex(k) + BlockHasPath])) {
            const int block = pathBlockIndex(k);
            points = block + BlockPoints;
            onIndex = block + BlockOn;
            modeIndex = block + BlockMode;
            step = snapshot.targetPaths[k].step;
            position = {snapshot.targetPaths[k].x, snapshot.targetPaths[k].y};
        } else {
            continue;
        }
        std::uint32_t colour;
        bool dot;
        if (k == t && (ui.pathTool || sel >= 0)) {
            colour = 0x99BECE;
            dot = k == 1;
        } else if (k == 1) {
            colour = 0x476686;
            dot = true;
        } else if (k == e && !ui.pathTool && sel < 0) {
            colour = 0x476686;
            dot = false;
        } else {
            continue;
        }
        const bool steps = decodeList(eff[modeIndex], 2) != 0; // KEYS or LOOP: 8 step positions
        closedPath(points, colour, [&](int i, Pt a) {
            if (!steps || i % 6 != 0)
                return;
            if (i / 6 == step) {
                blendGlowEllipse(a.x, a.y, 13, 8, 0x64FFE1, 0.48f);
                fillCircle(a.x, a.y, 3, 0x64FFE1);
            } else {
                fillCircle(a.x, a.y, 1, 0xE0F3FF);
            }
        });
        if (dot && decodeToggle(eff[onIndex])) {
            const int x = lakePixelX(position.x), y = lakePixelY(position.y);
            blendGlowEllipse(x, y, 18, 11, 0xE0F3FF, 0.38f);
            diamond(*this, x, y, 0x64FFE1);
            putPixel(x, y - 1, 0xE0F3FF);
        }
    }

    // The main path while it moves the candle, shown in the candle's path tool.
    if (e == 0 && decodeToggle(eff[ParamId::FxOn]) && decodeToggle(eff[ParamId::FxPath]) && !decodeToggle(eff[ParamId::FxPathHasPoints]) &&
        sel == 9 && ui.pathTool && ui.strokeTarget == 0)
        closedPath(ParamId::PathPoints, 0xFFDFAD, noMarks);
}

} // namespace lake
