// The note sequencers of the paths: which paths run and play, the own paths of the ten
// targets, and the eight note steps of a cycle.
#include <cmath>

#include "engine/engine_core.h"
#include "engine/transport/path_helpers.h"
#include "engine/transport/path_sequencer.h"

namespace lake {

template <typename Length>
PathDecision decidePath(EngineCore& core, BasicPathSequencer<Length>& s, bool runs, int mode, int voiceId,
                        const Params& p) {
    const Transport& t = core.transport;
    ChordView chord = chordOf(core);
    int active = 0;
    bool play = false;
    bool restart = false;
    if (runs && mode == static_cast<int>(PathMode::Keys)) {
        // A new phrase (a key pressed while none was held) or a switch into Keys starts the
        // path again from its first step.
        active = 1;
        play = chord.count > 0;
        restart = play && (s.phraseStamp != chord.phraseCounter || s.mode != 1);
    } else if (runs && mode == static_cast<int>(PathMode::Loop)) {
        active = 2;
        play = t.transportRunning != 0 || t.loopPreview != 0;
    }
    if (!restart && s.mode == active && play)
        return {active, true};

    if (s.step >= 0)
        pathNoteOff(core, voiceId, p);
    s.note = -1;
    s.step = -1;
    if (restart && t.positionValid == 0)
        s.origin = t.songPosition;
    if (active == 0 || s.mode != active)
        clearPathGlide(core, voiceId);
    s.mode = active;
    s.phraseStamp = chord.phraseCounter;
    return {active, play};
}

template PathDecision decidePath(EngineCore&, PathSequencer&, bool, int, int, const Params&);
template PathDecision decidePath(EngineCore&, MainPathSequencer&, bool, int, int, const Params&);

// [audio thread]
void EngineCore::updateObjectPaths(Params& p) {
    Transport& t = transport;
    t.pathDotMoved = (t.mainTarget > 0 && t.mainTarget != static_cast<int>(PathTarget::Fx)) ? 1 : 0;
    t.pathDotPosition = {t.mainPath.x, t.mainPath.y};
    const int claimed = mainPathTarget(p);
    const bool valid = t.positionValid != 0;

    for (int target = 1; target <= kPathBlocks; ++target) {
        const int base = pathBlockIndex(target);
        const int voiceId = targetPathVoiceId(target);
        PathSequencer& s = t.objectPaths[target - 1];
        bool runs = decodeToggle(p[base + BlockHasPath]) && decodeToggle(p[base + BlockOn]) && target != claimed &&
                    pathTargetExists(p, target);
        s.moving = runs ? 1 : 0;
        PathDecision d = decidePath(*this, s, runs, decodeList(p[base + BlockMode], 2), voiceId, p);
        if (!runs) {
            s.length = 0;
            continue;
        }
        int length = barsChoiceBeats(p[base + BlockLength]);
        float phase = pathClockPhase(s.origin, s.length, length, t.songPosition, valid, s.length == 0);
        s.length = length;
        PointXY at = pathPosition(p, base + BlockPoints, phase);
        s.x = at.x;
        s.y = at.y;
        int xi = pathTargetXIndex(target);
        p[xi] = at.x;
        p[xi + 1] = at.y;
        // The pointer dot's own path wins, then the main path, then the lowest target.
        if (target == 1 || t.pathDotMoved == 0) {
            t.pathDotMoved = 1;
            t.pathDotPosition = at;
        }
        if (d.play)
            stepPathNotes(p, base + BlockPoints, phase, length, voiceId, d.mode, s.step, s.note, s.gateSeconds);
    }
}

// [audio thread]
void EngineCore::stepPathNotes(const Params& p, int pointsIndex, float phase, int lengthBeats, int voiceId,
                               int mode, int& step, int& note, float& gateSeconds) {
    const ChordView chord = chordOf(*this);
    const bool keys = mode == static_cast<int>(PathMode::Keys);
    if (keys && chord.count <= 0)
        return;
    PathStepTiming timing = pathStepTiming(phase, lengthBeats, transport.bpm);
    const int s = timing.step;
    // The note of step s sounds at point 6s: points 0, 6, .., 42.
    const float x = p[pointsIndex + 12 * s];
    const float y = p[pointsIndex + 12 * s + 1];

    int n = note;
    bool start = false;
    if (keys)
        n = keysStepNote(x, p[pointsIndex], chord.chord, chord.count);
    if (s != step) {
        // A path that starts late in a step waits for the next step.
        if (step < 0 && timing.late)
            return;
        start = true;
        if (!keys)
            n = loopStepNote(x);
    } else if (keys && n != note && !timing.late) {
        start = true; // the chord changed during the step
    }

    if (start) {
        Params at = p;
        at[ParamId::WaterX] = x;
        at[ParamId::WaterY] = y;
        note = n;
        step = s;
        gateSeconds = 0.0f;
        float level = 1.0f;
        if (keys) {
            float held = chord.noteVelocity[chord.count == 1 ? chord.chord[0] : n];
            level = 0.78f * std::sqrt(held) + 0.25f;
        }
        float velocity = (0.66f + 0.18f * (1.0f - y)) * level;
        playPathNote(*this, n, velocity, voiceId, at);
    }

    if (gateSeconds >= 0.0f) {
        gateSeconds += tickSeconds;
        float gate =
            pathGateSeconds(decodeList(p[ParamId::VoiceMode], 2), timing.stepSeconds, p[ParamId::GlideTime]);
        if (gate >= 0.0f && gateSeconds >= gate) {
            pathNoteOff(*this, voiceId, p);
            gateSeconds = -1.0f;
        }
    }
}

} // namespace lake
