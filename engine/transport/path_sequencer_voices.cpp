// The sequencers' view of the note layer.
#include "engine/engine_core.h"
#include "engine/transport/path_sequencer.h"

namespace lake {

ChordView chordOf(const EngineCore& core) {
    const HeldNotes& h = core.voicing.heldNotes;
    return ChordView{h.chord, h.chordCount, h.noteVelocity, h.phraseCounter};
}

void updateHeldNotes(EngineCore& core, bool hold) { core.voicing.heldNotes.update(hold); }

void playPathNote(EngineCore& core, int note, float velocity, int voiceId, const Params& p) {
    // Channel 0; a path note has no source note of its own.
    core.playMonoNote(note, velocity, voiceId, p, 0, -1);
}

void pathNoteOff(EngineCore& core, int voiceId, const Params& p) { core.releaseVoice(0, voiceId, p, 0); }

void clearPathGlide(EngineCore& core, int voiceId) { core.voicing.clearGlideMemory(voiceId); }

} // namespace lake
