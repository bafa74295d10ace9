// Drawing a path on the water: the stroke collects lake positions while the pointer moves,
// and its end turns them into the 48 points of a stored path (a closed loop evenly spaced
// by arc length, or an open stroke run there and back) and starts it.
#include "surface/surface_logic.h"

#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "render/layout.h"
#include "surface/edit_sink.h"

namespace lake {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMinStep = 0.004f;        // a new point at least this far from the last
constexpr float kMinStrokeLength = 0.027f; // shorter strokes store nothing

void storePoints(Params& p, int first, const float* points) {
    for (int i = 0; i < 2 * kPathPoints; ++i)
        storeParam(p, first + i, points[i]);
}

} // namespace

float strokeDistance(const StrokePoint& a, const StrokePoint& b) {
    return std::hypot(b.u - a.u, 0.55f * (b.v - a.v));
}

StrokePath strokeToPath(const std::vector<StrokePoint>& stroke) {
    StrokePath out;
    const std::size_t n = stroke.size();
    if (n < 2)
        return out;
    // Segment j runs from point j to point j + 1; a closed stroke gets one more, back to
    // the start.
    std::vector<float> segments(n - 1);
    float length = 0.0f;
    for (std::size_t j = 0; j + 1 < n; ++j) {
        segments[j] = strokeDistance(stroke[j], stroke[j + 1]);
        length += segments[j];
    }
    if (!(length >= kMinStrokeLength))
        return out;
    const float gap = strokeDistance(stroke.front(), stroke.back());
    out.closed = gap < std::fmin(0.29f * length, 0.12f);
    if (out.closed) {
        segments.push_back(gap);
        length += gap;
    }
    auto pointAt = [&](std::size_t j) -> const StrokePoint& { return j < n ? stroke[j] : stroke.front(); };
    const std::size_t last = segments.size() - 1;
    for (int i = 0; i < kPathPoints; ++i) {
        const float phase = static_cast<float>(i) / static_cast<float>(kPathPoints);
        const float s = out.closed ? phase : 0.5f - 0.5f * std::cos(kTwoPi * phase);
        float d = s * length;
        std::size_t j = 0;
        while (j < last && d > segments[j]) {
            d -= segments[j];
            ++j;
        }
        const StrokePoint& a = pointAt(j);
        const StrokePoint& c = pointAt(j + 1);
        float f = d / std::fmax(segments[j], 0.000001f);
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        out.points[2 * i] = clamp01(a.u + f * (c.u - a.u));
        out.points[2 * i + 1] = clamp01(a.v + f * (c.v - a.v));
    }
    out.usable = true;
    return out;
}

// [ui thread]
void SurfaceLogic::addStrokePoint() {
    const StrokePoint p{canvasToLakeU(ui.pointerX), canvasToLakeV(ui.pointerY)};
    if (ui.stroke.empty()) {
        ui.stroke.push_back(p);
        return;
    }
    if (ui.stroke.size() < kMaxStrokePoints && strokeDistance(ui.stroke.back(), p) >= kMinStep)
        ui.stroke.push_back(p);
}

// [ui thread]
void SurfaceLogic::finishPathStroke() {
    const int a = ui.strokeTarget;
    ui.strokeTarget = 0;
    if (engine == nullptr || a == 0)
        return;
    auto selectPathBar = [&] {
        ui.tool = 6;
        ui.pathTool = 1;
        ui.selectedObject = a - 2;
        ui.waterPathSelected = a == static_cast<int>(PathTarget::PointerDot) ? 1 : 0;
    };
    // A click without a drag only selects the target's path bar.
    const int moved = std::abs(pressX - ui.pointerX) + std::abs(pressY - ui.pointerY);
    if (ui.stroke.size() <= 2 && moved <= 3) {
        selectPathBar();
        return;
    }
    const StrokePath path = strokeToPath(ui.stroke);
    if (!path.usable)
        return;

    Params& params = engine->params;
    const bool radio = a == static_cast<int>(PathTarget::Radio);
    const bool candle = a == static_cast<int>(PathTarget::Fx);
    PathBinding b{};
    // The path stops before its points are rewritten, and starts after.
    if (radio) {
        setParameter(ParamId::RadioPath, 0.0f);
    } else if (candle) {
        if (mainPathTarget(params) == static_cast<int>(PathTarget::Fx))
            clearMainPath();
        setParameter(ParamId::FxPath, 0.0f);
    } else {
        resolvePathTarget(b, params, a);
        if (b.isMain) {
            setParameter(ParamId::PathOn, 0.0f);
        } else if (params[b.onIndex] != 0.0f) {
            storeShared(params, b.onIndex, 0.0f);
            if (sink != nullptr)
                sink->markStateDirty();
        }
    }

    storePoints(params, radio ? ParamId::RadioPathPoints : (candle ? ParamId::FxPathPoints : b.pointsIndex),
                path.points);

    if (radio) {
        storeShared(params, ParamId::RadioPathHasPoints, 1.0f);
        setParameter(ParamId::RadioPath, 1.0f);
        if (sink != nullptr)
            sink->markStateDirty();
        ui.tool = 6;
        ui.pathTool = 1;
        ui.selectedObject = 10;
    } else if (candle) {
        storeShared(params, ParamId::FxPathHasPoints, 1.0f);
        setParameter(ParamId::FxPath, 1.0f);
        if (sink != nullptr)
            sink->markStateDirty();
        ui.tool = 6;
        ui.pathTool = 1;
        ui.selectedObject = 9;
    } else {
        activatePath(b);
        selectPathBar();
    }
}

} // namespace lake
