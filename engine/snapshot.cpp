/*
 * Zeroes the whole record in one pass, then writes the few fields whose rest value is not zero, so
 * new non-zero defaults belong after the memset.
 */
#include "engine/snapshot.h"

#include <cstring>
#include <type_traits>

namespace lake {

static_assert(std::is_trivially_copyable_v<Snapshot>);

void Snapshot::clear() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    for (TargetPathState& t : targetPaths) {
        t.step = -1;
        t.note = -1;
    }
    for (VoiceView& v : voices)
        v.note = -1;
    bpm = 100.0f;
    meanShape = 0.5f;
    hostPlaying = 1;
    mainPathStep = -1;
    mainPathNote = -1;
    for (DropView& d : drops)
        d.tag = -1;
}

} // namespace lake
