/*
 * Stateless tests over the parameter block, decoded afresh at each call. Both candle answers build
 * on mainPathDrivesCandle, which requires that the candle has no points of its own, so its two
 * path sources exclude each other.
 */
#include "render/overlay/path_state.h"

namespace lake {

bool mainPathDrivesCandle(const Params& p) {
    return decodeList(p[ParamId::PathTarget], 10) == 0 && decodeToggle(p[ParamId::FxOn]) &&
           decodeToggle(p[ParamId::FxPath]) && !decodeToggle(p[ParamId::FxPathHasPoints]);
}

bool candleHasPath(const Params& p) { return decodeToggle(p[ParamId::FxPathHasPoints]) || mainPathDrivesCandle(p); }

bool candlePathMoves(const Params& p) {
    // FX on and the candle's path switch were already tested by mainPathDrivesCandle, so only Path
    // on is left to decide.
    if (mainPathDrivesCandle(p))
        return decodeToggle(p[ParamId::PathOn]);
    return decodeToggle(p[ParamId::FxPathHasPoints]) && decodeToggle(p[ParamId::FxOn]) &&
           decodeToggle(p[ParamId::FxPath]);
}

bool radioHasPath(const Params& p) { return decodeToggle(p[ParamId::RadioPathHasPoints]); }

bool radioPathMoves(const Params& p) {
    return radioHasPath(p) && decodeToggle(p[ParamId::RadioPath]) && decodeToggle(p[ParamId::RadioOn]);
}

int usedObjectSlots(const Params& p) {
    int n = 0;
    for (int k = 0; k < kObjectSlots; ++k)
        n += decodeList(p[ParamId::ObjectType + 3 * k], 4) > 0 ? 1 : 0;
    return n;
}

} // namespace lake
