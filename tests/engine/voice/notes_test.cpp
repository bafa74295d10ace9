// The note layer: held notes and chord, voice allocation and stealing, release with Hold,
// the voice modes with their mono voice, and pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"

namespace lake {
namespace {

// Drives the engine through its public note calls and reads the voices and held notes straight
// from the core. Most checks follow a note call without rendering, because notes take effect at
// once; run is needed where time must pass or where a parameter change has to reach voices already
// playing.
class Notes : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    // Bound to the object inside engine, so engine must stay declared above it: members are
    // initialized in declaration order.
    EngineCore& core = *engine->core;
    float left[512], right[512];

    // Renders in blocks of at most 512 frames, the size of left and right, with a shorter last
    // block: run(4800) makes nine full blocks and one of 192. Each block overwrites the one
    // before.
    void run(int frames) {
        for (int done = 0; done < frames; done += 512)
            engine->process(left, right, frames - done < 512 ? frames - done : 512);
    }
    // Maps 0, 1 and 2 to the parameter values 0, 0.5 and 1: poly, Legato and Glide. A following
    // noteOn obeys the new mode directly, while keys already held move over during the next run.
    void setMode(int m) { engine->params[ParamId::VoiceMode] = 0.5f * static_cast<float>(m); }
    // Counts released voices that are still fading too, so it differs from gatedCount after a
    // note-off.
    int activeCount() const {
        int n = 0;
        for (const Voice& v : core.voices)
            n += v.active;
        return n;
    }
    int gatedCount() const {
        int n = 0;
        for (const Voice& v : core.voices)
            n += v.active && v.gate;
        return n;
    }
    // Returns the first match in slot order. Two voices can share an id while an old one fades,
    // and then this may give the fading one. The pointer refers to a slot, whose contents change
    // if the voice is replaced.
    const Voice* voiceWithId(int id) const {
        for (const Voice& v : core.voices)
            if (v.active && v.id == id)
                return &v;
        return nullptr;
    }
    // The notes come in slot order, which need not be the order in which they were played.
    std::vector<int> gatedNotes() const {
        std::vector<int> n;
        for (const Voice& v : core.voices)
            if (v.active && v.gate)
                n.push_back(v.note);
        return n;
    }
};

TEST_F(Notes, OutOfRangeNotesAndNonFiniteValuesAreIgnored) {
    engine->noteOn(128, 0.8f, 1, 0);
    engine->noteOn(-1, 0.8f, 2, 0);
    engine->noteOn(60, std::numeric_limits<float>::quiet_NaN(), 3, 0);
    engine->noteOn(60, std::numeric_limits<float>::infinity(), 4, 0);
    EXPECT_EQ(activeCount(), 0);
    EXPECT_EQ(core.voicing.heldNotes.count, 0);

    engine->noteOn(60, 0.8f, 5, 0);
    ASSERT_EQ(gatedCount(), 1);
    engine->noteOn(60, 0.0f, 5, 0); // velocity 0 is a note-off
    // The released voice may still be sounding, so the gate is what tells that velocity 0 worked.
    EXPECT_EQ(gatedCount(), 0);
    EXPECT_EQ(core.voicing.heldNotes.count, 0);

    // Velocity above 1 is limited to 1 rather than rejected, both in the voice and in the
    // held-note entry.
    engine->noteOn(61, 2.5f, 6, 0);
    EXPECT_EQ(voiceWithId(6)->velocity, 1.0f);
    EXPECT_EQ(core.voicing.heldNotes.entries[0].velocity, 1.0f);

    // Pressure that is not finite changes nothing; other values are clamped.
    engine->notePressure(61, 6, std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(voiceWithId(6)->pressure, 0.0f);
    engine->notePressure(61, 6, 3.0f, 0);
    EXPECT_EQ(voiceWithId(6)->pressure, 1.0f);
}

TEST_F(Notes, KeyboardNotesStartAtTheirPlaceOnTheLake) {
    struct Case {
        int note;
        float velocity;
        float x;
    };
    // x is 0.5 + (note - 62) / 59, limited to 0.04 to 0.96. Note 62 gives the middle and note 80
    // gives 0.805, while note 0 would give -0.55 and note 127 would give 1.60, so both end at a
    // limit.
    const Case cases[] = {{62, 1.0f, 0.5f}, {0, 0.5f, 0.04f}, {127, 0.5f, 0.96f}, {80, 0.3f, 0.5f + 18.0f / 59.0f}};
    for (const Case& c : cases) {
        // Without the reset, voiceWithId(7) could find the voice of an earlier case, since they
        // share the id.
        engine->reset();
        engine->noteOn(c.note, c.velocity, 7, 0);
        const Voice* v = voiceWithId(7);
        ASSERT_NE(v, nullptr);
        EXPECT_NEAR(v->position.x, c.x, 1e-6f) << c.note;
        // The tolerance is wider than for x because the sine's argument reaches about 408, where
        // neighbouring floats are 3e-5 apart; the factor 0.125 turns that into about 4e-6.
        EXPECT_NEAR(v->position.y, 0.72f - 0.21f * c.velocity + 0.125f * std::sin(3.21f * c.note), 1e-5f) << c.note;
        EXPECT_NEAR(v->pan, (c.x - 0.5f) * 0.7f, 1e-6f);
        EXPECT_FLOAT_EQ(v->frequency, static_cast<float>(440.0 * std::pow(2.0, (c.note - 69) / 12.0)));
    }
}

TEST_F(Notes, StartSetsPhaseDropsAndPartialPhases) {
    engine->params[ParamId::Spray] = 1.0f;
    engine->params[ParamId::Drops] = 1.0f;
    for (int k = 0; k < 3; ++k)
        engine->noteOn(60 + k, 0.7f, 10 + k, 0);
    const Voice* v = voiceWithId(12);
    ASSERT_NE(v, nullptr);
    // The phase is the start count modulo 71 times 2.399963, and it is not reduced to one turn:
    // here it is about 7.2.
    EXPECT_FLOAT_EQ(v->phase, 3.0f * 2.399963f); // the third start since the reset
    EXPECT_EQ(v->dropsLeft, 5);
    EXPECT_FLOAT_EQ(v->nextDrop, 0.002f);
    EXPECT_EQ(v->partials[0].re, 1.0f);
    EXPECT_EQ(v->partials[1].im, 0.0f);
    // The first two partials start at angle 0, so the formula applies from index 2 on. For k = 2
    // the angle is 0.28 plus at most 0.1 either way from the voice's phase, which makes starts
    // differ slightly.
    for (int k = 2; k < kPartialCount; ++k) {
        float phi = 0.07f * k * k + 0.1f * std::sin(k * v->phase);
        EXPECT_NEAR(v->partials[k].re, std::cos(phi), 2e-6f) << k;
        EXPECT_NEAR(v->partials[k].im, std::sin(phi), 2e-6f) << k;
    }
    EXPECT_FLOAT_EQ(core.voicing.startVelocityPeak, 0.7f);

    engine->params[ParamId::Drops] = 0.0f;
    engine->noteOn(70, 0.7f, 20, 0);
    // Spray is still 1 here, so Drops at 0 is enough to suppress the drops.
    EXPECT_EQ(voiceWithId(20)->dropsLeft, 0);
    // The 71st start wraps the phase back to 0.
    engine->reset();
    for (int k = 0; k < 71; ++k) {
        // There are far more starts than voices, so slots get reused. Unique ids let the last
        // start be found, and the immediate note-offs leave released voices to take.
        engine->noteOn(40 + (k % 16), 0.7f, 1000 + k, 0);
        engine->noteOff(40 + (k % 16), 1000 + k, 0);
    }
    EXPECT_EQ(core.voicing.voiceStarts, 71);
    EXPECT_EQ(voiceWithId(1070)->phase, 0.0f);

    // The count runs on past 2^31 and wraps at 2^32 like the water's tick counter: the
    // phase follows the count modulo 2^32.
    core.voicing.voiceStarts = 2147483647u;
    engine->noteOn(60, 0.7f, 2000, 0);
    // This is 2^31, one past the largest signed 32-bit value, so the count has to be unsigned.
    EXPECT_EQ(core.voicing.voiceStarts, 2147483648u);
    // The count goes up before the phase is taken from it: 2147483648 modulo 71 is 40, giving 40 x
    // 2.399963, about 96.
    EXPECT_FLOAT_EQ(voiceWithId(2000)->phase, static_cast<float>(2147483648u % 71u) * 2.399963f);
    core.voicing.voiceStarts = 4294967295u;
    engine->noteOn(61, 0.7f, 2001, 0);
    EXPECT_EQ(core.voicing.voiceStarts, 0u);
    // A wider counter would reach 4294967296 here, whose remainder by 71 is 9, so a phase of 0
    // proves the 32-bit wrap.
    EXPECT_EQ(voiceWithId(2001)->phase, 0.0f);
}

// Stealing with all sixteen voices busy: score = level x velocity - 0.001 age + 10 (held)
// + 100 (held pointer voice); the lowest wins, ties to the lower slot.
TEST_F(Notes, StealingTakesTheLowestScoreAndTiesGoToTheLowerSlot) {
    struct Slot {
        float level, velocity, age;
        bool gate;
        int id;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, Slot>> changes; // slot, record; the rest are the default
        int expected;
    };
    // Scores 1.0 x 0.5 - 0.001 + 10 = 10.499, the value that a changed slot has to undercut.
    const Slot held{1.0f, 0.5f, 1.0f, true, 1};
    // Released slot 9 scores 1.0 and loses to the held default despite full level. In the age case
    // slot 6 has 0.5 - 0.101 + 10 = 10.399 against 10.474 for the quieter slot 2. The silent held
    // pointer voice, aged 50, would have 9.95 without its bonus and be taken first.
    const std::vector<Case> cases = {
        {"all equal: slot 0", {}, 0},
        {"a released voice before any held one", {{9, {1.0f, 1.0f, 0.0f, false, 1}}}, 9},
        {"the quieter released voice", {{3, {0.5f, 0.5f, 0.0f, false, 1}}, {11, {0.2f, 0.5f, 0.0f, false, 1}}}, 11},
        {"equal released voices: the lower slot", {{12, {0.3f, 0.5f, 0.0f, false, 1}}, {5, {0.3f, 0.5f, 0.0f, false, 1}}}, 5},
        {"the older of two equal held voices", {{4, {1.0f, 0.5f, 3.0f, true, 1}}}, 4},
        {"age beats a small level difference", {{6, {1.0f, 0.5f, 101.0f, true, 1}}, {2, {0.95f, 0.5f, 1.0f, true, 1}}}, 6},
        {"a held pointer voice outranks a held voice by 100",
         {{0, {0.0f, 0.0f, 50.0f, true, VoiceId::PointerVoice}}}, 1},
        {"a released pointer voice is an ordinary released voice",
         {{0, {1.0f, 1.0f, 0.0f, true, 1}}, {7, {0.1f, 0.5f, 0.0f, false, VoiceId::PointerVoice}}}, 7},
    };
    for (const Case& c : cases) {
        // Starts the case with an empty tail, so the values checked below come from this case's
        // stolen voice alone.
        engine->reset();
        // Every slot is filled so that no free one is left and startVoice has to steal.
        for (int s = 0; s < kVoiceCount; ++s) {
            Slot r = held;
            for (const auto& ch : c.changes)
                if (ch.first == s)
                    r = ch.second;
            Voice& v = core.voices[s];
            v.active = 1;
            v.level = r.level;
            v.velocity = r.velocity;
            v.age = r.age;
            v.gate = r.gate ? 1 : 0;
            v.id = r.id;
            v.note = 30 + s;
            // A different output per slot lets the tail show whose last sample was saved, apart
            // from the slot index. The opposite sign on the right catches swapped channels.
            v.outLeft = 0.01f * s;
            v.outRight = -0.01f * s;
        }
        Voice* got = core.startVoice(90, 0.6f, 77, engine->params, 0, GlideStart{}, -1);
        ASSERT_NE(got, nullptr) << c.name;
        // The difference of the two pointers is the slot index.
        EXPECT_EQ(got - core.voices, c.expected) << c.name;
        EXPECT_EQ(got->note, 90) << c.name;
        // The stolen voice's last sample moves into the de-click tail.
        EXPECT_FLOAT_EQ(core.tailLeft, 0.01f * c.expected) << c.name;
        EXPECT_FLOAT_EQ(core.tailRight, -0.01f * c.expected) << c.name;
    }
}

TEST_F(Notes, SeventeenNotesKeepSixteenVoices) {
    for (int k = 0; k < 16; ++k) {
        // Velocity rises from 0.5 to 0.8 as age falls, so both terms of the score point at the
        // first note. All sixteen keys stay down, which gives them the same bonus for being held.
        engine->noteOn(40 + k, 0.5f + 0.02f * k, 100 + k, 0);
        run(48); // the voices age differently
    }
    EXPECT_EQ(activeCount(), 16);
    engine->noteOn(80, 0.9f, 200, 0);
    EXPECT_EQ(activeCount(), 16);
    // Note 40 was the quietest and the oldest.
    EXPECT_EQ(voiceWithId(100), nullptr);
    EXPECT_NE(voiceWithId(200), nullptr);
}

TEST_F(Notes, ReleaseByIdOrByNoteTakesTheOldestMatch) {
    engine->noteOn(60, 0.8f, -1, 2);
    // The unequal waits give the voices distinct ages. At the note-off the first has run 144
    // frames, the second 48 and the third none.
    run(96);
    engine->noteOn(60, 0.8f, -1, 2);
    run(48);
    engine->noteOn(60, 0.8f, -1, 3); // another channel
    ASSERT_EQ(gatedCount(), 3);
    // An id of -1 means no id: the match goes by note and channel, and of several matches one
    // voice is released.
    engine->noteOff(60, -1, 2);
    int released = -1;
    for (int s = 0; s < kVoiceCount; ++s)
        if (core.voices[s].active && !core.voices[s].gate)
            released = s;
    EXPECT_EQ(released, 0); // the older of the two on channel 2
    engine->noteOff(61, -1, 2); // matches nothing
    // Still two: the first note-off released a single voice and the second released none.
    EXPECT_EQ(gatedCount(), 2);
}

TEST_F(Notes, HoldKeepsReleasedNotesUntilItGoesOff) {
    engine->params[ParamId::Hold] = 1.0f;
    engine->noteOn(60, 0.8f, 1, 0);
    engine->noteOn(64, 0.6f, 2, 0);
    engine->noteOff(60, 1, 0);
    const Voice* v = voiceWithId(1);
    ASSERT_NE(v, nullptr);
    // The gate falls as usual. The separate heldByHold flag is what keeps the voice from
    // releasing.
    EXPECT_EQ(v->gate, 0);
    EXPECT_EQ(v->heldByHold, 1);
    HeldNotes& h = core.voicing.heldNotes;
    ASSERT_EQ(h.count, 2);
    // The entry stays in the list marked as not held, so Hold going off can tell it from a key
    // that is still down.
    EXPECT_EQ(h.entries[0].held, 0);
    h.update(true);
    ASSERT_EQ(h.chordCount, 2); // kept by Hold, still in the chord
    run(4800);
    EXPECT_EQ(v->level, 1.0f); // no release while Hold is on

    engine->params[ParamId::Hold] = 0.0f;
    // With Hold off, update drops the entries whose key is up: note 60 goes and note 64 stays.
    // This concerns the list; the voice is checked after some frames have run.
    h.update(false);
    EXPECT_EQ(h.count, 1);
    EXPECT_EQ(h.chordCount, 1);
    EXPECT_EQ(h.chord[0], 64);
    run(480);
    EXPECT_EQ(v->heldByHold, 0);
    EXPECT_LT(v->level, 1.0f);
}

TEST_F(Notes, HeldNotesKeepTheNewest128AndASortedChord) {
    HeldNotes h;
    const int notes[] = {64, 60, 67, 60, 72};
    const float vel[] = {0.5f, 0.3f, 0.9f, 0.8f, 2.0f};
    for (int i = 0; i < 5; ++i)
        h.push(notes[i], i, 0, vel[i]);
    // A phrase spans overlapping notes, so five pushes without the list becoming empty count once.
    EXPECT_EQ(h.phraseCounter, 1);
    h.update(false);
    // Five entries give four chord notes, because the two entries for 60 are merged.
    ASSERT_EQ(h.chordCount, 4);
    EXPECT_EQ(h.chord[0], 60);
    EXPECT_EQ(h.chord[1], 64);
    EXPECT_EQ(h.chord[2], 67);
    EXPECT_EQ(h.chord[3], 72);
    // Of the velocities 0.3 and 0.8 held on note 60, 0.8 is reported. Velocity 2.0 on note 72 is
    // limited to 1, and a note outside the chord reads 0.
    EXPECT_FLOAT_EQ(h.noteVelocity[60], 0.8f);
    EXPECT_FLOAT_EQ(h.noteVelocity[72], 1.0f);
    EXPECT_EQ(h.noteVelocity[61], 0.0f);

    h.remove(h.findHeld(60, -1, 0)); // the oldest 60 (velocity 0.3) goes, 60 stays
    h.remove(h.findHeld(0, 4, 0));   // by id: the 72
    // The chord and noteVelocity are rebuilt from the entries here, so they are read after update
    // and not straight after remove.
    h.update(false);
    ASSERT_EQ(h.chordCount, 3);
    EXPECT_FLOAT_EQ(h.noteVelocity[60], 0.8f);
    EXPECT_EQ(h.noteVelocity[72], 0.0f);

    h.clear();
    for (int i = 0; i < 129; ++i)
        h.push(i % 128, i, 0, 0.5f);
    // The 129th push finds the list full, so the oldest entry leaves and the others move down one
    // place: ids 1 to 128 remain, in order.
    EXPECT_EQ(h.count, 128);
    EXPECT_EQ(h.entries[0].id, 1); // the first entry was dropped
    EXPECT_EQ(h.entries[127].id, 128);
    // clear also restarts the phrase count; otherwise the new phrase would make it 2.
    EXPECT_EQ(h.phraseCounter, 1);
}

TEST_F(Notes, LegatoMovesOneVoiceBetweenHeldKeys) {
    setMode(1);
    engine->params[ParamId::GlideTime] = 0.0f;
    engine->noteOn(60, 0.8f, 1, 0);
    // The mono voice keeps one fixed id whichever key it plays, and sourceId holds the id of that
    // key.
    const Voice* mono = voiceWithId(VoiceId::MonoVoice);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->sourceId, 1);
    run(480);
    const float age = mono->age;

    engine->noteOn(67, 0.5f, 2, 0);
    EXPECT_EQ(activeCount(), 1);
    EXPECT_EQ(mono->note, 67);
    EXPECT_EQ(mono->sourceId, 2);
    EXPECT_EQ(mono->gliding, 1);
    // No frame has run since age was saved, so exact equality holds unless the voice was
    // restarted.
    EXPECT_EQ(mono->age, age); // no new attack
    EXPECT_FLOAT_EQ(mono->frequency, 440.0f * std::pow(2.0f, -2.0f / 12.0f)); // Glide time 0: a jump
    EXPECT_EQ(mono->moving, 0);

    // Releasing the newest key sends the voice back to the key still down; the gate falls when the
    // last one is released.
    engine->noteOff(67, 2, 0);
    EXPECT_EQ(mono->note, 60);
    EXPECT_EQ(mono->gate, 1);
    engine->noteOff(60, 1, 0);
    EXPECT_EQ(mono->gate, 0);
    EXPECT_EQ(activeCount(), 1);
}

TEST_F(Notes, GlideRestartsNothingAndRemembersTheLastNote) {
    setMode(2);
    engine->params[ParamId::GlideTime] = 0.5f;
    engine->noteOn(57, 0.8f, 1, 0);
    const Voice* mono = voiceWithId(VoiceId::MonoVoice);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->glideTime, 0.0f); // nothing to glide from yet
    engine->noteOn(69, 0.8f, 2, 0);
    EXPECT_EQ(activeCount(), 1);
    // The time is twice the square of the parameter, here 2 x 0.5 x 0.5 = 0.5.
    EXPECT_FLOAT_EQ(mono->glideTime, 0.5f);
    // The distance is in octaves: 57 to 69 is twelve semitones, so 1.
    EXPECT_NEAR(mono->glideLogDelta, 1.0f, 1e-6f);
    EXPECT_EQ(mono->moving, 1);
    // With 57 still held the voice returns to it, which makes 57 and not 69 the remembered note.
    engine->noteOff(69, 2, 0);
    engine->noteOff(57, 1, 0);
    EXPECT_EQ(gatedCount(), 0);

    // A new note after all were released glides from the remembered one.
    run(48000);
    engine->noteOn(64, 0.8f, 3, 0);
    const Voice* next = voiceWithId(VoiceId::MonoVoice);
    ASSERT_NE(next, nullptr);
    // The voice starts at the 220 Hz of note 57, although it plays note 64, at about 330 Hz.
    EXPECT_NEAR(next->frequency, 220.0f, 1e-3f);
    EXPECT_FLOAT_EQ(next->glideTime, 0.5f);
}

// The held-note list outlasts a mode change and decides what sounds afterwards: the newest key in
// a mono mode, every held key in poly.
TEST_F(Notes, SwitchingModesMovesTheHeldKeysBetweenPolyAndMono) {
    const int keys[] = {60, 64, 67};
    for (int i = 0; i < 3; ++i)
        engine->noteOn(keys[i], 0.8f, i + 1, 0);
    EXPECT_EQ(gatedCount(), 3);

    setMode(1);
    // The change of mode is carried out while frames are processed, so some must run before the
    // voices are checked.
    run(64);
    EXPECT_EQ(gatedCount(), 1);
    const Voice* mono = voiceWithId(VoiceId::MonoVoice);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->note, 67);
    EXPECT_EQ(activeCount(), 4); // the three poly voices fade out

    setMode(2); // Legato to Glide: only the glide memory is cleared
    run(64);
    EXPECT_EQ(gatedCount(), 1);

    setMode(0);
    run(64);
    std::vector<int> notes = gatedNotes();
    // Three and not four: the mono voice has lost its gate as the keys returned to poly voices.
    ASSERT_EQ(notes.size(), 3u);
    // Started again oldest key first: in the first free slots, in order.
    std::vector<int> bySlot;
    for (int s = 0; s < kVoiceCount; ++s)
        if (core.voices[s].active && core.voices[s].gate)
            bySlot.push_back(core.voices[s].note);
    EXPECT_EQ(bySlot, (std::vector<int>{60, 64, 67}));
}

TEST_F(Notes, KeysPathTakesTheNotesInsteadOfTheVoices) {
    engine->params[ParamId::PathTarget] = 0.1f; // the pointer dot
    engine->params[ParamId::PathOn] = 1.0f;
    engine->params[ParamId::PathMode] = 0.5f; // Keys
    // Gives the path settings a chance to take effect before the key arrives.
    run(48);
    engine->noteOn(60, 0.8f, 1, 0);
    EXPECT_EQ(gatedCount(), 0);
    EXPECT_EQ(core.voicing.heldNotes.count, 1);
    // With no samples left in the tick, the next frame has to begin a new one, so the path can
    // respond to the key without waiting.
    EXPECT_EQ(core.samplesLeftInTick, 0);
    engine->noteOff(60, 1, 0);
    EXPECT_EQ(core.voicing.heldNotes.count, 0);
}

TEST_F(Notes, PressureReachesKeyboardAndMonoVoicesOnly) {
    // The three voices share note 60, so a match by note alone would reach them all; the kind of
    // id has to rule out the pointer and path voices.
    core.startVoice(60, 0.8f, VoiceId::PointerVoice, engine->params, 0, GlideStart{}, -1);
    core.startVoice(60, 0.8f, VoiceId::MainPathVoice, engine->params, 0, GlideStart{}, -1);
    engine->noteOn(60, 0.8f, 5, 0);
    engine->notePressure(60, -1, 0.6f, 0);
    EXPECT_EQ(voiceWithId(VoiceId::PointerVoice)->pressure, 0.0f);
    EXPECT_EQ(voiceWithId(VoiceId::MainPathVoice)->pressure, 0.0f);
    EXPECT_FLOAT_EQ(voiceWithId(5)->pressure, 0.6f);
    engine->notePressure(60, 5, 0.2f, 1); // by id: the channel does not matter
    EXPECT_FLOAT_EQ(voiceWithId(5)->pressure, 0.2f);

    engine->reset();
    setMode(1);
    engine->noteOn(62, 0.8f, 9, 4);
    engine->notePressure(62, -1, 0.4f, 4);
    EXPECT_FLOAT_EQ(voiceWithId(VoiceId::MonoVoice)->pressure, 0.4f);
    engine->notePressure(0, 9, 0.7f, 4); // the mono voice by the id it plays
    EXPECT_FLOAT_EQ(voiceWithId(VoiceId::MonoVoice)->pressure, 0.7f);
    // Unlike the poly voice above, which took pressure by id on another channel, the mono voice
    // keeps its 0.7.
    engine->notePressure(0, 9, 0.1f, 5); // but only on its channel
    EXPECT_FLOAT_EQ(voiceWithId(VoiceId::MonoVoice)->pressure, 0.7f);
}

TEST_F(Notes, PathVoicesPlayInLegatoAndGlide) {
    setMode(1);
    // A copy, so the path's own position can be set without touching the engine. Later calls to
    // setMode do not reach it, which is why VoiceMode is set on p again below.
    Params p = engine->params;
    p[ParamId::WaterX] = 0.3f;
    p[ParamId::WaterY] = 0.6f;
    core.playMonoNote(60, 0.7f, VoiceId::MainPathVoice, p, 0, -1);
    const Voice* v = voiceWithId(VoiceId::MainPathVoice);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->gliding, 1); // a path voice in Legato
    EXPECT_FLOAT_EQ(v->position.x, 0.3f);
    p[ParamId::WaterX] = 0.7f;
    core.playMonoNote(62, 0.7f, VoiceId::MainPathVoice, p, 0, -1);
    EXPECT_EQ(activeCount(), 1); // moved, not restarted

    // In Glide a path voice restarts from its previous pitch and place.
    engine->reset();
    setMode(2);
    p[ParamId::VoiceMode] = 1.0f;
    p[ParamId::GlideTime] = 0.4f;
    p[ParamId::WaterX] = 0.3f;
    core.playMonoNote(60, 0.7f, targetPathVoiceId(3), p, 0, -1);
    p[ParamId::WaterX] = 0.8f;
    core.playMonoNote(72, 0.7f, targetPathVoiceId(3), p, 0, -1);
    // The previous voice fades while the new one plays. Both carry the same id, so the loop below
    // picks the new one by its gate.
    EXPECT_EQ(activeCount(), 2);
    const Voice* now = nullptr;
    for (const Voice& c : core.voices)
        if (c.active && c.gate)
            now = &c;
    ASSERT_NE(now, nullptr);
    // This is the pitch of the earlier note 60, about 261.6 Hz, though the new voice plays 72.
    // Place works the same way: it starts at 0.3 and heads for 0.8.
    EXPECT_NEAR(now->frequency, 440.0f * std::pow(2.0f, -9.0f / 12.0f), 1e-3f);
    EXPECT_FLOAT_EQ(now->position.x, 0.3f);
    EXPECT_FLOAT_EQ(now->glideTo.x, 0.8f);
    EXPECT_FLOAT_EQ(now->glideTime, 2.0f * 0.4f * 0.4f);
}

} // namespace
} // namespace lake
