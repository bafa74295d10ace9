/*
 * Decides which stored path drives which target, and writes positions from a snapshot back into a
 * parameter set. A path lives either in the shared main storage or in a target's own block;
 * mainPathTarget settles who holds the main one, and resolving, searching and position writing
 * build on that answer. Nothing is kept between calls.
 */
#include "engine/path_helpers.h"

namespace lake {

namespace {
// Path target and object Type are read as int(n x + 0.5), without a clamp: the same as the
// list rule for every value a block can hold. A NaN (a block that was written around the
// clamping writers) counts as choice 0, and the product is kept inside int range.
int roundedChoice(float x, int steps) {
    float v = static_cast<float>(steps) * x + 0.5f;
    if (!(v == v))
        return 0;
    v = v < -1.0e9f ? -1.0e9f : (v > 1.0e9f ? 1.0e9f : v);
    return static_cast<int>(v);
}

int decodeMode(float x) { return decodeList(x, 2); }

void setTargetPosition(Params& p, int target, float x, float y) {
    int xi = pathTargetXIndex(target);
    if (xi < 0)
        return;
    p[xi] = x;
    p[xi + 1] = y;
}
} // namespace

int mainPathTarget(const Params& p) {
    int m = roundedChoice(p[ParamId::PathTarget], 10);
    if (m != 0)
        return m;
    // A stored choice of 0 still resolves to the effect when the effect and its path are on but it
    // has no points of its own.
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
    // Targets 2..9 are object slots 0..7, whose fields repeat every three values: target 4 reads
    // ObjectType + 6. Choice 0 means no object.
    if (t >= 2 && t <= 9)
        return roundedChoice(p[ParamId::ObjectType + 3 * (t - 2)], 4) != 0;
    return false;
}

void resolvePathTarget(PathBinding& out, const Params& p, int target) {
    int t = target < 1 ? 1 : (target > 10 ? 10 : target);
    int em = mainPathTarget(p);
    bool own = decodeToggle(p[pathBlockIndex(t)]);
    // With no main target, a target without its own path falls back to the main storage; isMain is
    // then true while hasPath stays false.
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
        decodeMode(p[ParamId::PathMode]) == mode)
        return true;
    for (int t = 1; t <= kPathBlocks; ++t) {
        int base = pathBlockIndex(t);
        // The main target was judged above by the main switches, so its own block must not count
        // even when filled.
        if (decodeToggle(p[base + BlockHasPath]) && decodeToggle(p[base + BlockOn]) && t != em &&
            pathTargetExists(p, t) && decodeMode(p[base + BlockMode]) == mode)
            return true;
    }
    return false;
}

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
    // A snapshot position taken for another main target is ignored, so it can't land on a newly
    // chosen one.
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
    // The work happens on the by-value copy, so out may be the very object the caller passed as p.
    out = p;
}

} // namespace lake
