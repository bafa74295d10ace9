// The computer keys of the standalone program: one chromatic octave from the key row,
// edge-triggered, released on focus loss, and Escape that silences everything.
#include <cmath>

#include "tests/support/audio_measure.h"
#include "tests/surface/keys/keys_fixture.h"

namespace lake::test {
namespace {

// Feeds key codes to a SurfaceLogic and reads back what it posted to the engine's event ring.
// Position k in the key row stands for note 50 + k with id 1000 + k, and keyDown[k] remembers
// whether it is held, which is what suppresses repeats and unpaired releases. drain consumes the
// events, so each check sees just those posted since the one before. A null sink at attach makes
// the surface standalone; with a sink it must ignore keys.
constexpr float kVelocity = 0.82f;

class ComputerKeys : public KeysFixture {};

TEST_F(ComputerKeys, EachKeyOfTheRowPlaysItsNoteAndId) {
    // The order is the mapping: A is 0 and plays note 50, Z is 8 and plays 58, K is 12 and plays
    // 62, an octave above A.
    const char row[] = "AWSEDFTGZHUJK";
    for (int k = 0; k < 13; ++k) {
        key(static_cast<std::uint32_t>(row[k]), true);
        EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOn(50 + k, 1000 + k, kVelocity)}) << row[k];
        EXPECT_EQ(surface.keyDown[k], 1) << row[k];
        key(static_cast<std::uint32_t>(row[k]), false);
        EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOff(50 + k, 1000 + k)}) << row[k];
        EXPECT_EQ(surface.keyDown[k], 0) << row[k];
    }
}

TEST_F(ComputerKeys, YIsZ) {
    key('Y', true);
    // Y and Z share position 8, so the held state belongs to the note and not to the key code.
    EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOn(58, 1008, kVelocity)});
    // The same key is already down: pressing Z posts nothing, nor does releasing Z twice.
    key('Z', true);
    EXPECT_TRUE(drain().empty());
    key('Z', false);
    EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOff(58, 1008)});
    key('Y', false);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ComputerKeys, KeysOutsideTheRowAreIgnored) {
    // Lower-case codes are other keys (0x61 is the keypad's 1), and the neighbours of the row.
    const std::uint32_t others[] = {0,    'Q',  'L',  'X',  'B',  '1',  ' ',  0x61, 0x77,
                                    0x7A, 0x79, 0x0D, 0x10, 0xBA, 0xFF, 0x141, 0xFFFFFFFFu};
    const Params before = engine->params;
    // 0x141 has the low byte of 'A' (0x41), so it is ignored only if the whole code is compared.
    for (std::uint32_t vk : others) {
        key(vk, true);
        key(vk, false);
    }
    EXPECT_TRUE(drain().empty());
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(surface.keyDown[k], 0);
    EXPECT_TRUE(blockUnchanged(before));
    EXPECT_EQ(engine->resetRequest.load(), 0);
}

TEST_F(ComputerKeys, AutoRepeatAndUnpairedReleasesPostNothing) {
    key('D', false); // a key never pressed
    EXPECT_TRUE(drain().empty());
    key('A', true);
    for (int i = 0; i < 50; ++i)
        key('A', true); // the keyboard's auto-repeat
    key('A', false);
    key('A', false);
    // One press, 50 repeats and two releases leave just these two events.
    EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOn(50, 1000, kVelocity), noteOff(50, 1000)}));
}

TEST_F(ComputerKeys, FocusLossReleasesHeldKeysInRowOrder) {
    // Pressed out of row order on purpose: the release below must come as A, G, K.
    key('K', true);
    key('A', true);
    key('G', true);
    // Discards the presses, so the next drain shows the releases alone.
    drain();
    surface.releaseAllNotes();
    EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOff(50, 1000), noteOff(57, 1007), noteOff(62, 1012)}));
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(surface.keyDown[k], 0);
    // Released means free again: the next press sounds.
    key('A', true);
    EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOn(50, 1000, kVelocity)});
    // The first call clears the held state, so the second finds nothing to release.
    surface.releaseAllNotes();
    surface.releaseAllNotes();
    EXPECT_EQ(drain(), std::vector<NoteEvent>{noteOff(50, 1000)});
}

TEST_F(ComputerKeys, EscapeSilencesOnItsPressAndItsRelease) {
    // Escape is not edge-triggered like the notes; either message does the full reset. Everything
    // is therefore set up afresh on each pass, or the second would find it already cleared.
    for (bool down : {true, false}) {
        SCOPED_TRACE(down ? "key-down" : "key-up");
        key('S', true);
        key('U', true);
        drain();
        UiState& ui = surface.ui;
        ui.tool = 3;
        surface.toolArmed = 1;
        ui.pathTool = 1;
        ui.presetListOpen = 1;
        ui.radioMenuOpen = 1;
        ui.waterPathSelected = 1;
        ui.selectedObject = 4;
        ui.helpOverlay = 1;
        ui.waterMenuOpen = 1;
        engine->params[ParamId::Expression] = 0.3f;
        engine->params[ParamId::Hold] = 1.0f;
        engine->params[ParamId::PlayWater] = 1.0f;
        engine->params[ParamId::PathMode] = 1.0f;
        // Both requests start at 0, so the values 1 and -1 expected below can only come from this
        // Escape.
        engine->loopPreviewRequest.store(0);
        engine->resetRequest.store(0);

        key(0x1B, down);

        EXPECT_EQ(drain(), (std::vector<NoteEvent>{noteOff(52, 1002), noteOff(60, 1010)}));
        for (int k = 0; k < 13; ++k)
            EXPECT_EQ(surface.keyDown[k], 0);
        EXPECT_EQ(ui.tool, 0);
        EXPECT_EQ(surface.toolArmed, 0);
        EXPECT_EQ(ui.pathTool, 0);
        EXPECT_EQ(ui.presetListOpen, 0);
        EXPECT_EQ(ui.radioMenuOpen, 0);
        EXPECT_EQ(ui.waterPathSelected, 0);
        // No selection is -1, while the other fields clear to 0.
        EXPECT_EQ(ui.selectedObject, -1);
        EXPECT_EQ(ui.helpOverlay, 0);
        EXPECT_EQ(ui.waterMenuOpen, 0);
        // The engine's reset request and its return of the performance values to rest.
        EXPECT_EQ(engine->resetRequest.load(), 1);
        EXPECT_EQ(engine->loopPreviewRequest.load(), -1);
        EXPECT_EQ(engine->params[ParamId::Expression], 1.0f);
        EXPECT_EQ(engine->params[ParamId::Hold], 0.0f);
        EXPECT_EQ(engine->params[ParamId::PlayWater], 0.0f);
        EXPECT_EQ(engine->params[ParamId::PathMode], 0.0f);
    }
}

TEST_F(ComputerKeys, ThePlugInLeavesKeysToTheHost) {
    ForbiddenSink sink;
    SurfaceLogic plugin;
    // The sink makes this surface a plug-in's. It shares the fixture's engine, so drain would
    // reveal anything it posted.
    plugin.attach(engine.get(), &sink);
    const Params before = engine->params;
    plugin.onComputerKey('A', true);
    plugin.onComputerKey(0x1B, true);
    plugin.releaseAllNotes();
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(plugin.keyDown[0], 0);
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_TRUE(blockUnchanged(before));
}

TEST_F(ComputerKeys, WithoutAnEngineNothingHappens) {
    // Never attached, so it has no engine and each call must return without using one.
    SurfaceLogic unbound;
    unbound.onComputerKey('A', true);
    unbound.onComputerKey(0x1B, false);
    unbound.releaseAllNotes();
    EXPECT_EQ(unbound.keyDown[0], 0);
}

// Through the engine: holding A starts a voice of note 50 that sounds at 146.83 Hz, and
// its release ends the gate of that voice.
TEST_F(ComputerKeys, HoldingAPlaysNoteFiftyUntilReleased) {
    key('A', true);
    // The event only becomes a voice when a block is processed; before that the lookup finds
    // nothing.
    processBlock();
    const Voice* v = voiceWithId(1000);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->note, 50);
    EXPECT_EQ(v->gate, 1);
    EXPECT_FLOAT_EQ(v->velocity, kVelocity);

    const Take held = renderTake(*engine, 48000, 256);
    // Note 50 is 19 semitones below A at 440 Hz (note 69), which gives 146.83 Hz.
    const double hz = 440.0 * std::pow(2.0, (50 - 69) / 12.0);
    // Leaves out the first 0.2 s (9600 samples), so the onset does not blur the peak, and searches
    // about a semitone either side.
    const SpectrumPeak peak = strongestPeak(held.left.data() + 9600, 38400, 48000.0, hz / 1.06, hz * 1.06);
    EXPECT_NEAR(peak.frequency / hz, 1.0, 0.002);

    key('A', false);
    processBlock();
    // Looked up again because the voice may already have ended; no active voice with this id is
    // also a correct result.
    v = voiceWithId(1000);
    if (v != nullptr) {
        EXPECT_EQ(v->gate, 0);
    }
}

} // namespace
} // namespace lake::test
