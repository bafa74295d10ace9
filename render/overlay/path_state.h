// Which of the single paths exist and move, and how many object slots are used, as the
// help line, the status row and the path buttons all read them.
#pragma once

#include "engine/params.h"

namespace lake {

// The main path drives the candle: no main target chosen, the candle on with its path
// switch on and no points of its own.
bool mainPathDrivesCandle(const Params& p);
// The candle has a path: its own points, or the main path driving it.
bool candleHasPath(const Params& p);
// The candle's path moves: its own path with FX on and FX path on, or the main path (when
// that drives the candle) with Path on.
bool candlePathMoves(const Params& p);
// The radio has path points; its path moves while the radio and its path switch are on.
bool radioHasPath(const Params& p);
bool radioPathMoves(const Params& p);
// The object slots 0..7 whose Type rounds to a kind other than empty.
int usedObjectSlots(const Params& p);

} // namespace lake
