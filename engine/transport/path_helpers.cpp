/*
 * Answers from the parameter block which target the main path drives and where a target's path is
 * stored, and overlays the positions of running paths for display or reading. The main path takes
 * precedence: a target it claims does not use its own block. Nothing is kept between calls.
 */
#include "engine/transport/path_helpers.h"

namespace lake {

namespace {
void setTargetPosition(Params& p, int target, float x, float y) {
    int xi = pathTargetXIndex(target);
    // A negative index leaves the block unchanged; otherwise y sits directly after x.
    if (xi < 0)
        return;
    p[xi] = x;
    p[xi + 1] = y;
}
} // namespace

int mainPathTarget(const Params& p) {
    int m = mainPathTargetChoice(p);
    if (m != 0)
        return m;
    // The candle falls to the main path only while its path is switched on without points of its
    // own.
    if (decodeToggle(p[ParamId::FxOn]) && decodeToggle(p[ParamId::FxPath]) &&
        !decodeToggle(p[ParamId::FxPathHasPoints]))
        return static_cast<int>(PathTarget::Fx);
    return 0;
}

bool pathTargetExists(const Params& p, int t) {
    if (t == 1 || t == 11)
        return true;
    if (t == 10)
        return decodeToggle(p[ParamId::EchoOn]);
    // Targets 2..9 are object slots 0..7, so target 5 asks for slot 3.
    if (t >= 2 && t <= 9)
        return objectKindOf(p, t - 2) != ObjectKind::Empty;
    return false;
}

void resolvePathTarget(PathBinding& out, const Params& p, int target) {
    int t = target < 1 ? 1 : (target > 10 ? 10 : target);
    int em = mainPathTarget(p);
    bool own = decodeToggle(p[pathBlockIndex(t)]);
    // With no main target chosen, a target without its own path is bound to the main path, yet
    // hasPath stays false. If the main path drives 5, target 3 gets its own block instead.
    bool main = (em == t) || (!own && em == 0);
    out.target = t;
    if (main) {
        out.pointsIndex = ParamId::PathPoints;
        out.onIndex = ParamId::PathOn;
        out.modeIndex = ParamId::PathMode;
        out.lengthIndex = ParamId::PathLength;
    } else {
        int base = pathBlockIndex(t);
        out.pointsIndex = base + BlockPoints;
        out.onIndex = base + BlockOn;
        out.modeIndex = base + BlockMode;
        out.lengthIndex = base + BlockLength;
    }
    out.isMain = main;
    out.hasPath = (em == t) || own;
}

bool findPathInMode(const Params& p, int mode) {
    int em = mainPathTarget(p);
    if (em != 0 && decodeToggle(p[ParamId::PathOn]) && pathTargetExists(p, em) &&
        decodeList(p[ParamId::PathMode], 2) == mode)
        return true;
    for (int t = 1; t <= kPathBlocks; ++t) {
        int base = pathBlockIndex(t);
        // The main path's target is skipped because its own path does not run while claimed.
        if (decodeToggle(p[base + BlockHasPath]) && decodeToggle(p[base + BlockOn]) && t != em &&
            pathTargetExists(p, t) && decodeList(p[base + BlockMode], 2) == mode)
            return true;
    }
    return false;
}

// p is a private copy, so out may be the same block the caller passed in.
void applyPathPositions(Params& out, Params p, const Snapshot& s) {
    if (s.radioPathOn == 1 && decodeToggle(p[ParamId::RadioOn]) && decodeToggle(p[ParamId::RadioPath]) &&
        decodeToggle(p[ParamId::RadioPathHasPoints])) {
        p[ParamId::RadioPan] = s.radioPathPosition.x;
        p[ParamId::RadioProximity] = s.radioPathPosition.y;
    }
    if (s.fxPathOn == 1 && decodeToggle(p[ParamId::FxOn]) && decodeToggle(p[ParamId::FxPathHasPoints]) &&
        decodeToggle(p[ParamId::FxPath])) {
        p[ParamId::FxDrive] = s.fxPathPosition.x;
        p[ParamId::FxY] = s.fxPathPosition.y;
    }
    int a = s.mainTarget;
    // The snapshot may lag behind the block, so its position counts only while both name the same
    // target. Target 1 is left as stored, here and in the loop below.
    if (a > 1 && a == mainPathTarget(p) && decodeToggle(p[ParamId::PathOn]))
        setTargetPosition(p, a, s.mainPathPosition.x, s.mainPathPosition.y);
    for (int t = 2; t <= kPathBlocks; ++t) {
        const TargetPathState& r = s.targetPaths[t];
        if (r.moving != 1)
            continue;
        bool runs;
        if (mainPathTarget(p) == t) {
            runs = decodeToggle(p[ParamId::PathOn]);
        } else {
            int base = pathBlockIndex(t);
            runs = decodeToggle(p[base + BlockHasPath]) && decodeToggle(p[base + BlockOn]);
        }
        if (runs)
            setTargetPosition(p, t, r.x, r.y);
    }
    out = p;
}

} // namespace lake
