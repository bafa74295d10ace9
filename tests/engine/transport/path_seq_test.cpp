#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/transport/path_sequencer.h"
#include "engine/presets.h"
#include "engine/transport/transport.h"

namespace lake {
namespace {

TEST(PathSteps, TimingAndLateness) {
    struct Case {
        float phase;
        int beats;
        float bpm;
        int step;
        float stepSeconds;
        bool late;
    };
    const Case cases[] = {
        {0.0f, 16, 120.0f, 0, 1.0f, false},
        {0.115f, 16, 120.0f, 0, 1.0f, false}, // 80 ms left of a 1 s step
        {0.124f, 16, 120.0f, 0, 1.0f, true},  // 8 ms left: within the last 75 ms
        {0.5f, 16, 120.0f, 4, 1.0f, false},
        {0.05f, 2, 180.0f, 0, 1.0f / 12.0f, false}, // 50 ms left of 83 ms: 35 % is 29 ms
        {0.1f, 2, 180.0f, 0, 1.0f / 12.0f, true},   // 17 ms left
        {0.999f, 64, 60.0f, 7, 8.0f, true},
        {1.0f, 64, 60.0f, 7, 8.0f, true}, // a phase rounded up to 1 is the end of step 7
    };
    for (const Case& c : cases) {
        PathStepTiming t = pathStepTiming(c.phase, c.beats, c.bpm);
        EXPECT_EQ(t.step, c.step) << c.phase;
        EXPECT_FLOAT_EQ(t.stepSeconds, c.stepSeconds) << c.phase;
        EXPECT_EQ(t.late, c.late) << c.phase;
    }
}

TEST(PathSteps, KeysNotesFromTheChord) {
    struct Case {
        std::vector<std::int32_t> chord;
        float x, x0;
        int note;
    };
    const Case cases[] = {
        // One held note: pentatonic degrees around it, the note itself at point 0's x.
        {{60}, 0.5f, 0.5f, 60},
        {{60}, 0.6f, 0.5f, 63},
        {{60}, 0.4f, 0.5f, 58},
        {{60}, 0.3125f, 0.0625f, 67},  // 2.5 rounds away from zero to 3
        {{60}, 0.0625f, 0.3125f, 53},  // -2.5 to -3
        {{60}, 1.0f, 0.0f, 84},
        {{60}, 1.7f, -0.3f, 84},       // positions clamped to the lake first
        {{60}, 0.0f, 1.0f, 36},
        {{5}, 0.0f, 1.0f, 5},          // -19 raised by octaves into 0..11
        {{120}, 1.0f, 0.0f, 120},      // 144 lowered into 116..127
        {{127}, 0.8f, 0.5f, 122},
        // Several notes: the chord by distance, wrapping both ways.
        {{60, 64, 67}, 0.5f, 0.5f, 60},
        {{60, 64, 67}, 0.6f, 0.5f, 64},
        {{60, 64, 67}, 0.7f, 0.5f, 67},
        {{60, 64, 67}, 0.8f, 0.5f, 60},
        {{60, 64, 67}, 0.4f, 0.5f, 67},
        {{60, 64, 67}, 0.1f, 0.5f, 67},
        {{48, 50}, 0.1f, 0.5f, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keysStepNote(c.x, c.x0, c.chord.data(), static_cast<int>(c.chord.size())), c.note)
            << c.chord[0] << " " << c.x << " " << c.x0;
}

TEST(PathSteps, LoopNotesArePentatonicFromD) {
    struct Case {
        float x;
        int note;
    };
    const Case cases[] = {{-0.2f, 38}, {0.0f, 38},  {0.1f, 43},  {0.15f, 45}, {0.24f, 50}, {0.5f, 62},
                          {0.62f, 69}, {0.8f, 77},  {0.95f, 84}, {0.99f, 86}, {1.0f, 86},  {1.4f, 86}};
    for (const Case& c : cases)
        EXPECT_EQ(loopStepNote(c.x), c.note) << c.x;
}

TEST(PathSteps, GateLengths) {
    EXPECT_FLOAT_EQ(pathGateSeconds(0, 1.0f, 0.3f), 0.57f);   // 57 % of a step
    EXPECT_FLOAT_EQ(pathGateSeconds(0, 3.0f, 0.3f), 1.35f);   // never above 1.35 s
    EXPECT_LT(pathGateSeconds(1, 1.0f, 0.3f), 0.0f);           // Legato: until the next note
    EXPECT_FLOAT_EQ(pathGateSeconds(2, 1.0f, 0.3f), 0.57f);   // 2 x 0.3^2 = 0.18 is shorter
    EXPECT_FLOAT_EQ(pathGateSeconds(2, 1.0f, 1.0f), 2.0f);    // a glide of 2 s holds the note
    EXPECT_FLOAT_EQ(pathGateSeconds(2, 0.1f, 0.0f), 0.057f);
}

// The x of the note point of each of the eight steps, and the Loop notes they give.
const float kStepX[8] = {0.0f, 0.1f, 0.25f, 0.5f, 0.62f, 0.8f, 0.95f, 1.0f};
const int kLoopNotes[8] = {38, 43, 50, 62, 69, 77, 84, 86};

void stepPath(Params& p, int pointsIndex) {
    for (int i = 0; i < kPathPoints; ++i) {
        p[pointsIndex + 2 * i] = kStepX[i / 6];
        p[pointsIndex + 2 * i + 1] = 0.5f;
    }
}

class PathSequencing : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Params p;

    PathSequencing() {
        loadPreset(p, 7);
        p[ParamId::ObjectType] = 0.5f; // slot 0: a GLASS stone
    }
    Transport& t() { return engine->core->transport; }
    void tick() {
        Params w = p;
        engine->core->updateTransport(w);
        t().advance(engine->core->controlInterval, engine->core->sampleRate);
    }
    // Main path on slot 0: 16 beats, which at 120 BPM is a 1 s step.
    void mainLoopPath() {
        p[ParamId::PathTarget] = 0.2f;
        p[ParamId::PathOn] = 1.0f;
        p[ParamId::PathMode] = 1.0f; // Loop
        p[ParamId::Tempo] = 0.5f;    // 120 BPM
        stepPath(p, ParamId::PathPoints);
    }
};

TEST_F(PathSequencing, LoopPlaysEightNotesPerCycle) {
    mainLoopPath();
    std::vector<int> steps, notes;
    int offs = 0, ticksOn = 0;
    for (int i = 0; i < 8000; ++i) { // one cycle: 8 s
        tick();
        const MainPathSequencer& s = t().mainPath;
        if (steps.empty() || steps.back() != s.step) {
            steps.push_back(s.step);
            notes.push_back(s.note);
        }
        if (s.step == 2) {
            if (s.gateSeconds >= 0.0f)
                ++ticksOn;
            else if (s.gateSeconds == -1.0f && ticksOn > 0 && offs == 0)
                offs = ticksOn;
        }
    }
    ASSERT_EQ(steps.size(), 8u);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(steps[s], s);
        EXPECT_EQ(notes[s], kLoopNotes[s]) << s;
    }
    // Poly: the gate closes after 57 % of the 1 s step (570 ticks of 1 ms).
    EXPECT_NEAR(offs, 570, 1);
}

TEST_F(PathSequencing, LegatoHoldsUntilTheNextNote) {
    mainLoopPath();
    p[ParamId::VoiceMode] = 0.5f;
    for (int i = 0; i < 1900; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, 1);
    EXPECT_GT(t().mainPath.gateSeconds, 0.8f);
}

TEST_F(PathSequencing, LateStartSkipsToTheNextStep) {
    mainLoopPath();
    // Locked to the host 10 ms before the end of step 3: that note is skipped.
    engine->setHostTransport(120.0, 7.98, true, true);
    tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.note, -1);
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, 4);
    EXPECT_EQ(t().mainPath.note, kLoopNotes[4]);
    // 100 ms before the end is early enough.
    engine->setHostTransport(120.0, 11.8, true, true);
    tick();
    EXPECT_EQ(t().mainPath.step, 5);
    EXPECT_EQ(t().mainPath.note, kLoopNotes[5]);
}

TEST_F(PathSequencing, LoopNeedsTheTransportOrThePreview) {
    mainLoopPath();
    engine->setHostTransport(120.0, 0.0, false, false);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.mode, 2);
    t().takeLoopPreviewRequest(1);
    tick();
    EXPECT_EQ(t().mainPath.step, 0);
    EXPECT_EQ(t().mainPath.note, 38);
    // The preview ends: the note stops at once.
    t().takeLoopPreviewRequest(-1);
    tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.note, -1);
}

TEST_F(PathSequencing, MoveModeAndStoppedPathsPlayNothing) {
    mainLoopPath();
    p[ParamId::PathMode] = 0.0f;
    for (int i = 0; i < 3000; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.mode, 0);
    // Loop, then the path is switched off mid-note.
    p[ParamId::PathMode] = 1.0f;
    tick();
    EXPECT_GE(t().mainPath.step, 0);
    p[ParamId::PathOn] = 0.0f;
    tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(t().mainPath.mode, 0);
}

TEST_F(PathSequencing, OwnLoopPathOfTheEcho) {
    p[ParamId::EchoOn] = 1.0f;
    p[ParamId::Tempo] = 0.5f;
    const int b = pathBlockIndex(10);
    p[b + BlockHasPath] = 1.0f;
    p[b + BlockOn] = 1.0f;
    p[b + BlockMode] = 1.0f;   // Loop
    p[b + BlockLength] = 0.0f; // 2 beats: 125 ms steps at 120 BPM
    stepPath(p, b + BlockPoints);
    std::vector<int> notes;
    for (int i = 0; i < 1000; ++i) {
        tick();
        const PathSequencer& s = t().objectPaths[9];
        if (notes.empty() || notes.back() != s.note)
            notes.push_back(s.note);
    }
    ASSERT_GE(notes.size(), 8u);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(notes[s], kLoopNotes[s]) << s;
    EXPECT_EQ(t().objectPaths[9].moving, 1);
}

// A Keys path on the main path: x of each step's note point, 0.5 being point 0's x.
const float kKeysX[8] = {0.5f, 0.6f, 0.4f, 0.8f, 0.5f, 0.3f, 1.0f, 0.0f};

class KeysPath : public PathSequencing {
protected:
    KeysPath() {
        p[ParamId::PathTarget] = 0.2f;
        p[ParamId::PathOn] = 1.0f;
        p[ParamId::PathMode] = 0.5f; // Keys
        p[ParamId::Tempo] = 0.5f;    // 120 BPM: 1 s steps on 16 beats
        for (int i = 0; i < kPathPoints; ++i) {
            p[ParamId::PathPoints + 2 * i] = kKeysX[i / 6];
            p[ParamId::PathPoints + 2 * i + 1] = 0.5f;
        }
        engine->params = p; // the note entry points read the engine's block
    }
    Voice* pathVoice() { return engine->core->findVoice(VoiceId::MainPathVoice); }
    // The note started at each step of one cycle, and the voice's state at that start.
    std::vector<int> cycleNotes() {
        std::vector<int> notes;
        int last = -2;
        for (int i = 0; i < 8000; ++i) {
            tick();
            const MainPathSequencer& s = t().mainPath;
            if (s.step != last) {
                last = s.step;
                notes.push_back(s.note);
                Voice* v = pathVoice();
                EXPECT_TRUE(v != nullptr && v->note == s.note) << "step " << s.step;
                if (v != nullptr && s.step >= 0) {
                    EXPECT_FLOAT_EQ(v->position.x, kKeysX[s.step]);
                    EXPECT_FLOAT_EQ(v->position.y, 0.5f);
                }
            }
        }
        return notes;
    }
};

TEST_F(KeysPath, OneHeldNotePlaysItsPentatonicDegrees) {
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, -1); // no key: the path moves its stone, plays nothing
    EXPECT_EQ(pathVoice(), nullptr);
    engine->noteOn(60, 1.0f, 1, 0);
    std::vector<int> notes = cycleNotes();
    const std::vector<int> expected = {60, 63, 58, 67, 60, 55, 72, 48};
    EXPECT_EQ(notes, expected);
}

TEST_F(KeysPath, ChordNotesByDistanceFromPointZero) {
    engine->noteOn(67, 1.0f, 3, 0);
    engine->noteOn(60, 1.0f, 1, 0);
    engine->noteOn(64, 1.0f, 2, 0);
    std::vector<int> notes = cycleNotes();
    const std::vector<int> expected = {60, 64, 67, 60, 60, 64, 67, 64};
    EXPECT_EQ(notes, expected);
}

TEST_F(KeysPath, VelocityGateReleaseAndNewPhrase) {
    engine->noteOn(60, 0.5f, 1, 0);
    tick();
    ASSERT_NE(pathVoice(), nullptr);
    EXPECT_EQ(t().mainPath.step, 0);
    // (0.66 + 0.18 (1 - y)) (0.78 sqrt(h) + 0.25) with y 0.5 and the key's velocity 0.5.
    EXPECT_NEAR(pathVoice()->velocity, 0.75f * (0.78f * std::sqrt(0.5f) + 0.25f), 1e-6);
    // Poly: the gate closes after 57 % of the 1 s step.
    for (int i = 0; i < 560; ++i)
        tick();
    EXPECT_NE(pathVoice(), nullptr);
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(pathVoice(), nullptr);
    EXPECT_EQ(t().mainPath.gateSeconds, -1.0f);

    // Step 1 sounds 63; a second key during the step changes the chord to {60, 64}, whose
    // note at distance 1 is 64: it starts at once.
    for (int i = 0; i < 500; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, 1);
    EXPECT_EQ(t().mainPath.note, 63);
    engine->noteOn(64, 0.9f, 2, 0);
    tick();
    EXPECT_EQ(t().mainPath.step, 1);
    EXPECT_EQ(t().mainPath.note, 64);
    ASSERT_NE(pathVoice(), nullptr);
    EXPECT_EQ(pathVoice()->note, 64);

    // Releasing every key stops the note at once.
    engine->noteOff(60, 1, 0);
    engine->noteOff(64, 2, 0);
    tick();
    EXPECT_EQ(t().mainPath.step, -1);
    EXPECT_EQ(pathVoice(), nullptr);
    // A new phrase starts the path again at step 0, mid-cycle.
    for (int i = 0; i < 1700; ++i)
        tick();
    engine->noteOn(62, 1.0f, 5, 0);
    tick();
    EXPECT_EQ(t().mainPath.step, 0);
    EXPECT_EQ(t().mainPath.note, 62);
    EXPECT_LT(t().mainPhase, 0.001f);
}

TEST_F(KeysPath, LegatoMovesOneVoice) {
    p[ParamId::VoiceMode] = 0.5f;
    engine->params = p;
    engine->noteOn(60, 1.0f, 1, 0);
    tick();
    Voice* first = pathVoice();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 1000; ++i)
        tick();
    EXPECT_EQ(t().mainPath.step, 1);
    EXPECT_EQ(pathVoice(), first); // retargeted, not restarted
    EXPECT_EQ(first->note, 63);
    EXPECT_EQ(first->gliding, 1);
    // The path stops (Move mode): its note stops too.
    p[ParamId::PathMode] = 0.0f;
    tick();
    EXPECT_EQ(pathVoice(), nullptr);
}

} // namespace
} // namespace lake
