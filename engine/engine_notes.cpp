// The note entry points: the drained event ring in the standalone program, the host's
// events in the plug-in. [audio thread]
#include <cmath>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/transport/path_helpers.h"

namespace lake {

void Engine::noteOn(int note, float velocity, int id, int channel) {
    if (static_cast<unsigned>(note) > 127u || !std::isfinite(velocity))
        return;
    if (velocity <= 0.0f) {
        noteOff(note, id, channel);
        return;
    }
    // One copy, so an edit from the UI cannot change the decisions half-way.
    Params p;
    loadAudioBlock(p, params);
    EngineCore& c = *core;
    c.syncVoiceMode(p);
    c.voicing.heldNotes.push(note, id, channel, velocity);
    if (findPathInMode(p, static_cast<int>(PathMode::Keys))) {
        c.samplesLeftInTick = 0; // the Keys path takes the note at the next sample
        return;
    }
    if (voiceModeValue(p) != 0)
        c.retriggerMono(p);
    else
        c.startVoice(note, velocity, id, p, channel, GlideStart{}, -1);
}

void Engine::noteOff(int note, int id, int channel) {
    Params p;
    loadAudioBlock(p, params);
    EngineCore& c = *core;
    c.syncVoiceMode(p);
    HeldNotes& h = c.voicing.heldNotes;
    int i = h.findHeld(note, id, channel);
    if (i >= 0) {
        if (decodeToggle(p[ParamId::Hold]))
            h.entries[i].held = 0; // stays in the chord until Hold goes off
        else
            h.remove(i);
    }
    if (findPathInMode(p, static_cast<int>(PathMode::Keys))) {
        c.samplesLeftInTick = 0;
        return;
    }
    if (voiceModeValue(p) != 0)
        c.retriggerMono(p);
    else
        c.releaseVoice(note, id, p, channel);
}

void Engine::notePressure(int note, int id, float pressure, int channel) {
    if (!std::isfinite(pressure))
        return;
    const float value = pressure < 0.0f ? 0.0f : (pressure > 1.0f ? 1.0f : pressure);
    for (Voice& v : core->voices) {
        if (!v.active || !v.gate || isPointerOrPathVoice(v.id))
            continue;
        bool match;
        if (id == -1)
            match = v.note == note && v.channel == channel;
        else if (v.id == VoiceId::MonoVoice)
            match = v.sourceId == id && v.channel == channel;
        else
            match = v.id == id;
        if (match)
            v.pressure = value;
    }
}

} // namespace lake
