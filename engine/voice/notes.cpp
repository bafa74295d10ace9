// Voice allocation: starting, stealing, releasing and retargeting the sixteen voices, the
// voice modes with their one mono voice, and the glides between notes. [audio thread]
#include <cmath>

#include "engine/engine_core.h"
#include "engine/transport/path_helpers.h"
#include "engine/voice/voice_math.h"

namespace lake {

namespace {

// Where a keyboard note sits on the lake: low notes to the left, loud ones nearer.
PointXY keyboardPosition(int note, float velocity) {
    // Note 62 lands in the middle (0.5) and each semitone moves 1/59; notes 35 to 89 stay within
    // the limits, those beyond are held at 0.04 or 0.96.
    float x = (static_cast<float>(note) - 62.0f) / 59.0f + 0.5f;
    x = x < 0.04f ? 0.04f : (x > 0.96f ? 0.96f : x);
    // The sine scatters neighbouring notes by up to 0.125 but depends on the note alone, so a
    // repeated note at the same velocity lands on the same spot.
    float y = 0.72f - 0.21f * velocity + 0.125f * fastSin(3.21f * static_cast<float>(note));
    return {x, y};
}

// The cast turns a negative note into a huge unsigned value, so one comparison rejects both ends.
bool noteInRange(int note) { return static_cast<unsigned>(note) <= 127u; }

// Squaring gives short glides more of the control's travel: 0.5 gives 0.5 s, 1 gives 2 s. Zero
// means a jump, which callers handle separately.
float glideSeconds(const Params& p) {
    float t = p[ParamId::GlideTime];
    return 2.0f * t * t;
}

} // namespace

Voice* EngineCore::startVoice(int note, float velocity, int id, const Params& p, int channel,
                              const GlideStart& glide, int sourceId) {
    // Must come before the velocity tests: a NaN fails both comparisons below and would end up as
    // full velocity.
    if (!noteInRange(note) || !std::isfinite(velocity))
        return nullptr;
    // A note-on without velocity acts as a note-off, so callers must accept a null result.
    if (velocity <= 0.0f) {
        releaseVoice(note, id, p, channel);
        return nullptr;
    }

    // A free voice, else the least important one: released before held, quiet and old
    // before loud and new, and a held pointer voice almost never.
    Voice* v = nullptr;
    for (Voice& c : voices)
        if (!c.active) {
            v = &c;
            break;
        }
    if (v == nullptr) {
        float best = 0.0f;
        for (Voice& c : voices) {
            // The lowest score is stolen. At level 0.5, velocity 0.8 and age 2 a released voice
            // scores 0.398, the same voice held 10.398.
            float score = c.level * c.velocity - 0.001f * c.age;
            if (c.gate)
                score += c.id == VoiceId::PointerVoice ? 110.0f : 10.0f;
            if (v == nullptr || score < best) {
                v = &c;
                best = score;
            }
        }
    }

    // The cut-off voice's last sample fades out in the output instead of clicking.
    tailLeft += v->outLeft;
    tailRight += v->outRight;
    v->init();

    const float vel = velocity < 1.0f ? velocity : 1.0f;
    const float target = noteFrequency(note);
    v->active = 1;
    v->gate = 1;
    v->id = id;
    v->channel = channel;
    v->note = note;
    v->frequency = target;
    v->velocity = vel;
    // Successive starts get different phases; the remainder keeps the product below 169, where a
    // float still resolves the angle finely.
    v->phase = static_cast<float>((voicing.voiceStarts + 1) % 71) * 2.399963f;
    voicing.voiceStarts += 1;

    PointXY to = isPointerOrPathVoice(id) ? PointXY{p[ParamId::WaterX], p[ParamId::WaterY]}
                                          : keyboardPosition(note, vel);
    v->position = to;
    v->sourceId = sourceId;

    // A zero frequency means no glide: that is what an empty GlideStart or a cleared glide memory
    // holds.
    if (glide.frequency > 0.0f) {
        v->glideFrom = PointXY{glide.x, glide.y};
        v->glideTo = to;
        v->velocityTarget = vel;
        v->glideTime = glideSeconds(p);
        v->glideElapsed = 0.0f;
        v->glideLogStart = static_cast<float>(log2d(glide.frequency));
        // The glide is kept in octaves, so equal times cover equal intervals: 220 to 440 Hz gives
        // a delta of 1.
        v->glideLogDelta = static_cast<float>(log2d(target)) - v->glideLogStart;
        v->frequency = glide.frequency;
        v->position = v->wakeFrom = PointXY{glide.x, glide.y};
        v->moving = v->glideTime > 0.0f ? 1 : 0;
        // With no glide time the voice goes straight to its target, undoing the start pitch and
        // place set just above.
        if (!(v->glideTime > 0.0f)) {
            v->frequency = target;
            v->position = to;
        }
    }
    if (isPathVoice(id) && voiceModeValue(p) == 1) {
        v->gliding = 1;
        v->velocityTarget = vel;
    }

    v->brightness = p[ParamId::Light];
    const float spray = p[ParamId::Spray];
    // Spray 0.5 gives 3 drops and spray 1 gives 5; with Drops off or spray at zero there are none.
    v->dropsLeft = decodeToggle(p[ParamId::Drops]) && spray > 0.0f ? static_cast<int>(4.0f * spray) + 1 : 0;
    // Taken after the glide block, so a gliding voice is panned from where it starts, not from
    // where it is heading.
    v->pan = (v->position.x - 0.5f) * 0.7f;
    v->nextDrop = 0.002f;

    // Partials 2..19 start spread in phase, so a chord does not start with one spike.
    for (int k = 2; k < kPartialCount; ++k) {
        const float kf = static_cast<float>(k);
        double s, c;
        sinCos(0.07f * kf * kf + 0.1f * fastSin(kf * v->phase), s, c);
        v->partials[k].re = static_cast<float>(c);
        v->partials[k].im = static_cast<float>(s);
    }

    if (vel > voicing.startVelocityPeak)
        voicing.startVelocityPeak = vel;

    // The ring the new note puts into the water: bigger and slower for lower notes.
    const float bend = fastExp2((p[ParamId::PitchBend] - 0.5f) / 3.0f);
    // With the bend centred, 110 Hz gives 2 and 440 Hz gives 4; the limits take over below about
    // 25 Hz and above about 1200 Hz. A gliding voice uses its starting pitch.
    float size = 2.0f * std::sqrt(v->frequency * bend / 110.0f);
    size = size < 0.95f ? 0.95f : (size > 6.6f ? 6.6f : size);
    water.addRing(v->position.x, v->position.y, size, (0.08f + 0.56f * vel) * (0.55f + 0.12f * size));

    // No samples remain in the current control tick, so the new voice need not wait for it to run
    // out.
    samplesLeftInTick = 0;
    return v;
}

// A released voice that still sounds is not found, so playMonoNote gives the next note a new
// attack.
Voice* EngineCore::findVoice(int id) {
    for (Voice& v : voices)
        if (v.active && v.gate && v.id == id)
            return &v;
    return nullptr;
}

void EngineCore::releaseVoice(int note, int id, const Params& p, int channel) {
    Voice* oldest = nullptr;
    for (Voice& v : voices) {
        if (!v.active || !v.gate)
            continue;
        // Id -1 matches by note and channel and passes over reserved voices; any other id matches
        // alone, which is why the mono callers pass 0 for note and channel.
        bool match = id == -1 ? v.note == note && v.channel == channel && !isReservedVoice(v.id)
                              : v.id == id;
        // One call releases one voice, so a note started twice needs two releases, the older voice
        // going first.
        if (match && (oldest == nullptr || v.age > oldest->age))
            oldest = &v;
    }
    if (oldest == nullptr)
        return;
    // Only the gate closes; the voice stays active and can still sound or be stolen.
    oldest->gate = 0;
    oldest->heldByHold = !isPathVoice(oldest->id) && decodeToggle(p[ParamId::Hold]) ? 1 : 0;
}

void EngineCore::syncVoiceMode(const Params& p) {
    const int m = voiceModeValue(p);
    const std::uint8_t k = findPathInMode(p, static_cast<int>(PathMode::Keys)) ? 1 : 0;
    if (m == voicing.currentVoiceMode && k == voicing.keysPathRunning)
        return;
    // A zeroed memory makes the first note after a mode change start at its own pitch.
    if (m != voicing.currentVoiceMode)
        for (GlideMemory& g : voicing.glideMemory)
            g = GlideMemory{0.0f, 0.0f, 0.0f};
    if (k != voicing.keysPathRunning)
        voicing.clearGlideMemory(VoiceId::MonoVoice);

    // Both comparisons need the stored values, so they come before the update. Going from 1 to 2
    // does not cross; 0 to 1 or 2 to 0 does.
    const bool crossesMono = (m == 0) != (voicing.currentVoiceMode == 0);
    const bool keysChanged = k != voicing.keysPathRunning;
    voicing.currentVoiceMode = m;
    voicing.keysPathRunning = k;
    if (!crossesMono && !keysChanged)
        return;

    // Keyboard voices are let go, Hold included, because the held notes are about to be played
    // another way; pointer and path voices carry on.
    for (Voice& v : voices)
        if (v.active && !isPointerOrPathVoice(v.id)) {
            v.gate = 0;
            v.heldByHold = 0;
        }
    if (k)
        return; // the path sequencer plays the held notes
    if (m != 0) {
        retriggerMono(p);
        return;
    }
    HeldNotes& h = voicing.heldNotes;
    // Keys still down start again, oldest first; entries kept only by Hold do not.
    for (int i = 0; i < h.count; ++i) {
        const HeldNote e = h.entries[i];
        if (e.held == 1)
            startVoice(e.note, e.velocity, e.id, p, e.channel, GlideStart{}, -1);
    }
}

void EngineCore::retriggerMono(const Params& p) {
    const HeldNotes& h = voicing.heldNotes;
    int newest = -1;
    // The newest key still down wins: with C then E held, letting go of E brings back C.
    for (int i = h.count - 1; i >= 0; --i)
        if (h.entries[i].held == 1) {
            newest = i;
            break;
        }
    if (newest < 0) {
        releaseVoice(0, VoiceId::MonoVoice, p, 0);
        return;
    }
    const HeldNote e = h.entries[newest];
    // The same key is already sounding, so it is left without a new glide or attack; sourceId
    // holds the entry's id for this test.
    if (Voice* q = findVoice(VoiceId::MonoVoice))
        if (q->note == e.note && q->sourceId == e.id && q->channel == e.channel)
            return;
    // Released mono voices kept by Hold are let go, or they would sound on under the new note.
    for (Voice& v : voices)
        if (v.id == VoiceId::MonoVoice && !v.gate)
            v.heldByHold = 0;
    playMonoNote(e.note, e.velocity, VoiceId::MonoVoice, p, e.channel, e.id);
}

void EngineCore::playMonoNote(int note, float velocity, int id, const Params& p, int channel, int sourceId) {
    const int mode = voiceModeValue(p);
    if (mode == 0) {
        releaseVoice(0, id, p, 0);
        startVoice(note, velocity, id, p, channel, GlideStart{}, -1);
        return;
    }
    // Checked before the glide memory is touched, so a rejected note leaves it as it was.
    if (!noteInRange(note) || !std::isfinite(velocity))
        return;

    int mi = glideMemoryIndex(id);
    if (mi < 0)
        return; // only the mono voice and the path voices play here
    GlideMemory& memory = voicing.glideMemory[mi];
    PointXY to = id == VoiceId::MonoVoice ? keyboardPosition(note, velocity)
                                          : PointXY{p[ParamId::WaterX], p[ParamId::WaterY]};
    const float target = noteFrequency(note);

    Voice* q = findVoice(id);
    // In mode 1 any sounding voice is retargeted; in mode 2 only the mono voice is, while a path
    // voice attacks anew on each note.
    if (q == nullptr || (mode == 2 && isPathVoice(id))) {
        // A new attack; in Glide it starts from the previous note's pitch and place.
        if (q != nullptr) {
            // Takes the pitch and place reached so far, so an interrupted glide continues from
            // there and not from its old target.
            memory = GlideMemory{q->frequency, q->position.x, q->position.y};
            releaseVoice(0, id, p, 0);
        }
        GlideStart g{};
        if (mode == 2)
            g = GlideStart{memory.frequency, memory.x, memory.y};
        startVoice(note, velocity, id, p, channel, g, sourceId);
    } else {
        // The sounding voice moves to the new note without a new attack.
        q->note = note;
        q->channel = channel;
        q->sourceId = sourceId;
        q->pressure = 0.0f;
        q->gliding = 1;
        // Start values are read from the voice before the jump below can overwrite them.
        q->glideFrom = q->position;
        q->glideTo = to;
        q->velocityTarget = velocity < 0.0f ? 0.0f : (velocity > 1.0f ? 1.0f : velocity);
        q->glideTime = glideSeconds(p);
        q->glideElapsed = 0.0f;
        q->glideLogStart = static_cast<float>(log2d(q->frequency));
        q->glideLogDelta = static_cast<float>(log2d(target)) - q->glideLogStart;
        q->wakeFrom = q->position;
        q->moving = q->glideTime > 0.0f ? 1 : 0;
        if (!(q->glideTime > 0.0f)) {
            q->frequency = target;
            q->position = to;
        }
        samplesLeftInTick = 0;
    }
    // Stores the destination, not the present pitch, for a later Glide attack once this voice has
    // been released.
    memory = GlideMemory{target, to.x, to.y};
}

} // namespace lake
