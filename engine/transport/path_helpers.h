// Which place in the parameter block holds a target's path, whether it runs, and the
// effective parameters in which path-driven objects stand where the audio thread put them.
// Pure functions of a block (and a snapshot): any thread may call them on its own copy.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

struct PathBinding {
    std::int32_t target;      // the target asked for, clamped to 1..10
    std::int32_t pointsIndex; // x of point 0
    std::int32_t onIndex;
    std::int32_t modeIndex;
    std::int32_t lengthIndex;
    bool hasPath; // the place named holds this target's path
    bool isMain;  // the place named is the main path
};

// The target the main path drives: the stored Path target, or 11 (the candle) when none is
// chosen and the candle follows the main path.
int mainPathTarget(const Params& p);
// Whether target t (1..11) is on the lake.
bool pathTargetExists(const Params& p, int t);
void resolvePathTarget(PathBinding& out, const Params& p, int target);
// Whether any running path is in mode (0 Move, 1 Keys, 2 Loop).
bool findPathInMode(const Params& p, int mode);
// out := p with every path-driven position taken from the snapshot.
void applyPathPositions(Params& out, Params p, const Snapshot& s);

} // namespace lake
