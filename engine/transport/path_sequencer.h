// The path sequencers' decision of each tick, and what they need of the note layer, in one
// place: the chord of held notes, a path voice's note and note-off and its glide memory.
// [audio thread]
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/transport/transport.h"

namespace lake {

struct EngineCore;

// The held notes as the sequencers read them.
struct ChordView {
    const std::int32_t* chord;  // distinct held notes, ascending
    int count;
    const float* noteVelocity;  // by MIDI note; 0 = not in the chord
    std::int32_t phraseCounter; // counts note-ons that found no note held
};

ChordView chordOf(const EngineCore& core);
// Drops notes released while Hold is off and rebuilds the chord, once per control tick.
void updateHeldNotes(EngineCore& core, bool hold);
// Plays note on the path voice voiceId, placed at Water X, Y of p (a new voice, or the
// sounding one moved in Legato).
void playPathNote(EngineCore& core, int note, float velocity, int voiceId, const Params& p);
// Releases the path voice voiceId (its gate closes; the release is the control tick's).
void pathNoteOff(EngineCore& core, int voiceId, const Params& p);
// Forgets the pitch and place of the path voice's last note, so no glide starts from it.
void clearPathGlide(EngineCore& core, int voiceId);

// What a path's sequencer does this tick: the active mode (0 none or Move, 1 Keys, 2 Loop)
// and whether it plays notes after its clock has run.
struct PathDecision {
    int mode;
    bool play;
};
// Decides for the path s, which runs or not in `mode` with note voice voiceId: stops its
// note and restarts it where the mode, a new Keys phrase or the transport ask for that.
template <typename Length>
PathDecision decidePath(EngineCore& core, BasicPathSequencer<Length>& s, bool runs, int mode, int voiceId,
                        const Params& p);

} // namespace lake
