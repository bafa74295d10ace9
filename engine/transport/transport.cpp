// The host's transport and the per-tick update of musical time: tempo, the candle's and
// the radio's paths, the main path, the own paths, path notes and PULSE phases.
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/transport/path_helpers.h"
#include "engine/transport/path_sequencer.h"

namespace lake {

// [audio thread]
void Engine::setHostTransport(double bpm, double ppqPosition, bool playing, bool positionValid) {
    EngineCore& c = *core;
    Transport& t = c.transport;
    const bool ranAtHostTempo = t.hostTempo > 0.0;
    t.hostTempo = (std::isfinite(bpm) && bpm >= 30.0 && bpm <= 360.0) ? bpm : 0.0;
    bool usable = playing && positionValid && std::isfinite(ppqPosition);
    bool jumped = false;
    if (usable && t.positionValid == 0) {
        jumped = true;
    } else if (usable) {
        // Our clock ran at the host's tempo since the last block and says where the host
        // should be; otherwise the host's own timeline does, and a position whose advance
        // is not known yet is taken as it comes.
        double expected = t.songPosition;
        bool judged = ranAtHostTempo || t.host.predict(static_cast<double>(c.sampleRate), expected);
        jumped = judged && std::fabs(ppqPosition - expected) > kJumpTolerance;
    }
    if (usable)
        t.host.take(ppqPosition, bpm, t.positionValid != 0, jumped);
    if (!playing) {
        // Stopped: the position, the preview and sounding path notes stay as they are.
        t.positionValid = 0;
        t.transportRunning = 0;
        return;
    }
    bool restart = t.transportRunning == 0 || jumped;
    if (restart) {
        // A start or a jump stops every path note at once; the next render begins with a
        // control tick that picks the paths up at the new place.
        Params p;
        loadAudioBlock(p, params);
        if (t.mainPath.step >= 0) {
            pathNoteOff(c, VoiceId::MainPathVoice, p);
            t.mainPath.note = -1;
            t.mainPath.step = -1;
            t.mainPath.gateSeconds = 0.0f;
        }
        c.samplesLeftInTick = 0;
        for (int k = 0; k < kPathBlocks; ++k) {
            PathSequencer& s = t.objectPaths[k];
            if (s.step >= 0) {
                pathNoteOff(c, targetPathVoiceId(k + 1), p);
                s.step = -1;
                s.note = -1;
            }
        }
    }
    t.positionValid = usable ? 1 : 0;
    if (usable)
        t.songPosition = ppqPosition;
    t.loopPreview = 0;
    t.transportRunning = 1;
}

// [audio thread]
void EngineCore::updateTransport(Params& p) {
    Transport& t = transport;
    const bool valid = t.positionValid != 0;
    t.bpm = tickBpm(t.hostTempo, p[ParamId::Tempo]);

    // The candle's own path: the candle FX reads the position, p is left as it is.
    if (decodeToggle(p[ParamId::FxOn]) && decodeToggle(p[ParamId::FxPathHasPoints]) &&
        decodeToggle(p[ParamId::FxPath])) {
        int length = barsChoiceBeats(p[ParamId::FxBars]);
        float phase = pathClockPhase(t.fxPath.origin, t.fxPath.length, length, t.songPosition, valid,
                                     t.fxPath.length == 0);
        t.fxPath.length = length;
        t.fxPath.position = pathPosition(p, ParamId::FxPathPoints, phase);
    } else {
        t.fxPath.length = 0;
    }

    // The radio path moves the boat in p.
    if (decodeToggle(p[ParamId::RadioOn]) && decodeToggle(p[ParamId::RadioPath]) &&
        decodeToggle(p[ParamId::RadioPathHasPoints])) {
        int length = barsChoiceBeats(p[ParamId::RadioBars]);
        float phase = pathClockPhase(radio.pathOrigin, radio.pathLength, length, t.songPosition, valid,
                                     radio.pathLength == 0.0f);
        radio.pathLength = static_cast<float>(length);
        t.radioPathPosition = pathPosition(p, ParamId::RadioPathPoints, phase);
        p[ParamId::RadioPan] = t.radioPathPosition.x;
        p[ParamId::RadioProximity] = t.radioPathPosition.y;
    } else {
        radio.pathLength = 0.0f;
    }

    // The main path's effective target this tick.
    int em = mainPathTarget(p);
    int c = (em != 0 && decodeToggle(p[ParamId::PathOn]) && pathTargetExists(p, em)) ? em : 0;
    int old = t.mainTarget;
    t.mainTarget = c;

    if (t.loopPreview != 0 && !findPathInMode(p, static_cast<int>(PathMode::Loop)))
        t.loopPreview = 0;

    updateHeldNotes(*this, decodeToggle(p[ParamId::Hold]));

    PathDecision main = decidePath(*this, t.mainPath, c != 0, decodeList(p[ParamId::PathMode], 2),
                                   VoiceId::MainPathVoice, p);

    // The main path's clock. While no target runs the origin stays, so a paused path
    // resumes where its cycle count left it.
    float length = static_cast<float>(mainPathBeats(p));
    if (c != 0) {
        t.mainPhase = pathClockPhase(t.mainPath.origin, t.mainPath.length, length, t.songPosition, valid,
                                     c != old);
    } else {
        double u = (t.songPosition - t.mainPath.origin) / static_cast<double>(length);
        t.mainPhase = static_cast<float>(u - std::floor(u));
    }
    t.mainPath.length = length;
    PointXY at = pathPosition(p, ParamId::PathPoints, t.mainPhase);
    t.mainPath.x = at.x;
    t.mainPath.y = at.y;
    if (c != 0) {
        int xi = pathTargetXIndex(c);
        p[xi] = at.x;
        p[xi + 1] = at.y;
    }

    updateObjectPaths(p);

    if (main.play)
        stepPathNotes(p, ParamId::PathPoints, t.mainPhase, static_cast<int>(length), VoiceId::MainPathVoice,
                      main.mode, t.mainPath.step, t.mainPath.note, t.mainPath.gateSeconds);

    // PULSE swirls: neighbouring slots with equal periods are 0.19 of a cycle apart.
    for (int k = 0; k < kObjectSlots; ++k) {
        double beats = kPulseBeats[decodeList(p[ParamId::ObjectPulse + k], 6)];
        double v = beatPhase(t.songPosition, beats) + 0.19 * k;
        t.pulsePhases[k] = static_cast<float>(v - std::floor(v));
    }

    echo.configure(p, t.bpm);
}

} // namespace lake
