// MIDI short messages of the standalone program's input devices: notes and pressure into
// the event ring, controllers and pitch bend straight into the block, everything else
// ignored without touching either.
#include "tests/surface/keys/keys_fixture.h"

namespace lake::test {
namespace {

// A short message as midiIn packs it: status in bits 0..7, data bytes above it.
constexpr std::uint32_t pack(std::uint32_t status, std::uint32_t d1, std::uint32_t d2) {
    return status | (d1 << 8) | (d2 << 16);
}

class MidiInput : public KeysFixture {
protected:
    void midi(std::uint32_t message) { surface.onMidiShortMessage(message); }
};

TEST_F(MidiInput, NotesAndPressureBecomeEvents) {
    struct Case {
        std::uint32_t message;
        NoteEvent event;
    };
    const Case cases[] = {
        {pack(0x90, 60, 100), noteOn(60, 60, 100.0f / 127.0f)},
        {pack(0x93, 60, 127), noteOn(60, 444, 1.0f)},
        {pack(0x93, 60, 0), noteOff(60, 444)}, // velocity 0 is a note-off
        {pack(0x83, 60, 64), noteOff(60, 444)}, // the release velocity is not used
        {pack(0x9F, 127, 1), noteOn(127, 15 * 128 + 127, 1.0f / 127.0f)},
        {pack(0x80, 0, 0), noteOff(0, 0)},
        {pack(0xA3, 60, 64), pressure(60, 444, 64.0f / 127.0f)},
        {pack(0xA0, 61, 0), pressure(61, 61, 0.0f)},
        // A data byte with its top bit set is taken as its low seven bits, as is every
        // data byte, so a note and its id never leave their ranges.
        {pack(0x93, 0xBC, 0xFF), noteOn(60, 444, 1.0f)},
        // The fourth byte is not part of a short message.
        {0xFF000000u | pack(0x91, 62, 127), noteOn(62, 128 + 62, 1.0f)},
    };
    for (const Case& c : cases) {
        midi(c.message);
        EXPECT_EQ(drain(), std::vector<NoteEvent>{c.event}) << std::hex << c.message;
    }
}

TEST_F(MidiInput, ControllersAndBendAreStoredInTheBlock) {
    struct Case {
        std::uint32_t message;
        int param;
        float value;
    };
    const Case cases[] = {
        {pack(0xB0, 1, 0), ParamId::Modulation, 0.0f},
        {pack(0xB5, 1, 64), ParamId::Modulation, 64.0f / 127.0f},
        {pack(0xB0, 1, 127), ParamId::Modulation, 1.0f},
        {pack(0xB0, 11, 0), ParamId::Expression, 0.0f},
        {pack(0xBF, 11, 100), ParamId::Expression, 100.0f / 127.0f},
        {pack(0xB0, 11, 127), ParamId::Expression, 1.0f},
        // The sustain pedal is down from 64.
        {pack(0xB0, 64, 64), ParamId::Hold, 1.0f},
        {pack(0xB0, 64, 63), ParamId::Hold, 0.0f},
        {pack(0xB0, 64, 127), ParamId::Hold, 1.0f},
        {pack(0xB0, 64, 0), ParamId::Hold, 0.0f},
        // Bend: 14 bits, the low seven first; the centre 0x2000 is 8192 / 16383.
        {pack(0xE0, 0x00, 0x40), ParamId::PitchBend, 8192.0f / 16383.0f},
        {pack(0xE0, 0x7F, 0x7F), ParamId::PitchBend, 1.0f},
        {pack(0xE0, 0x00, 0x00), ParamId::PitchBend, 0.0f},
        {pack(0xE2, 0x01, 0x00), ParamId::PitchBend, 1.0f / 16383.0f},
        {pack(0xE0, 0x7F, 0x3F), ParamId::PitchBend, 8191.0f / 16383.0f},
    };
    for (const Case& c : cases) {
        engine->params[c.param] = 0.5f;
        Params expected = engine->params;
        expected[c.param] = c.value;
        midi(c.message);
        EXPECT_EQ(engine->params[c.param], c.value) << std::hex << c.message;
        EXPECT_TRUE(blockUnchanged(expected)) << std::hex << c.message;
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(engine->resetRequest.load(), 0);
}

TEST_F(MidiInput, AllSoundOffAndAllNotesOffRequestAReset) {
    for (std::uint32_t controller : {120u, 123u}) {
        SCOPED_TRACE(controller);
        engine->params[ParamId::Expression] = 0.25f;
        engine->params[ParamId::Hold] = 1.0f;
        engine->params[ParamId::PlayWater] = 1.0f;
        engine->params[ParamId::PathMode] = 1.0f;
        engine->resetRequest.store(0);
        engine->loopPreviewRequest.store(0);
        midi(pack(0xB4, controller, 0));
        EXPECT_EQ(engine->resetRequest.load(), 1);
        EXPECT_EQ(engine->loopPreviewRequest.load(), -1);
        EXPECT_EQ(engine->params[ParamId::Expression], 1.0f);
        EXPECT_EQ(engine->params[ParamId::Hold], 0.0f);
        EXPECT_EQ(engine->params[ParamId::PlayWater], 0.0f);
        EXPECT_EQ(engine->params[ParamId::PathMode], 0.0f);
        EXPECT_TRUE(drain().empty());
    }
}

TEST_F(MidiInput, OtherWordsAreIgnored) {
    const std::uint32_t ignored[] = {
        0,                       // nothing
        0x3C,                    // a data byte alone
        pack(0x3C, 0x40, 0),     // running status: data bytes without their status
        pack(0x7F, 0x7F, 0x7F),
        pack(0xB0, 7, 100),      // volume and other controllers
        pack(0xB0, 0, 1),
        pack(0xB0, 2, 127),
        pack(0xB0, 10, 0),
        pack(0xB0, 12, 127),
        pack(0xB0, 63, 127),
        pack(0xB0, 65, 127),
        pack(0xB0, 119, 0),
        pack(0xB0, 121, 0),      // reset all controllers
        pack(0xB0, 122, 0),
        pack(0xB0, 124, 0),
        pack(0xB0, 127, 0),
        pack(0xC3, 5, 0),        // program change
        pack(0xD3, 100, 0),      // channel pressure
        0xF0, 0xF1, pack(0xF2, 1, 2), 0xF3, 0xF6, 0xF7, // system common
        0xF8, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF,            // real time
        pack(0xFF, 0x7F, 0x7F), 0xFFFFFFFFu,
    };
    const Params before = engine->params;
    for (std::uint32_t message : ignored)
        midi(message);
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(blockUnchanged(before));
    EXPECT_EQ(engine->resetRequest.load(), 0);
    EXPECT_EQ(engine->loopPreviewRequest.load(), 0);
}

TEST_F(MidiInput, ThePlugInLeavesMidiToTheHost) {
    ForbiddenSink sink;
    SurfaceLogic plugin;
    plugin.attach(engine.get(), &sink);
    const Params before = engine->params;
    plugin.onMidiShortMessage(pack(0x90, 60, 100));
    plugin.onMidiShortMessage(pack(0xB0, 1, 127));
    plugin.onMidiShortMessage(pack(0xB0, 120, 0));
    plugin.onMidiShortMessage(pack(0xE0, 0, 0));
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(blockUnchanged(before));
    EXPECT_EQ(engine->resetRequest.load(), 0);
}

// Through the engine: the note-off finds the voice its note-on started by the channel's id.
TEST_F(MidiInput, ANoteOffEndsTheVoiceOfItsChannel) {
    midi(pack(0x93, 60, 100));
    midi(pack(0x94, 60, 100));
    processBlock();
    const Voice* three = voiceWithId(444);
    const Voice* four = voiceWithId(4 * 128 + 60);
    ASSERT_NE(three, nullptr);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(three->note, 60);
    EXPECT_EQ(three->gate, 1);

    midi(pack(0x93, 60, 0));
    processBlock();
    EXPECT_EQ(four->gate, 1);
    EXPECT_EQ(three->gate, 0);
}

} // namespace
} // namespace lake::test
