// The registry value of the standalone program: State11 written and read, State10 read,
// and every rejection leaving the engine exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/radio/tape.h"
#include "engine/saved_state.h"
#include "standalone/standalone_state.h"
#include "tests/standalone/state/state_blobs.h"

using lake::Engine;
using lake::ParamId;
using lake::Tape;
using namespace lake::test;

namespace {

// NaN compares false with both ends of a range, so a test for values below 0 or above 1 does not
// catch it. The cases below demand that it is rejected.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class StandaloneState : public ::testing::Test {
protected:
    // Tests also call this by hand to get a fresh engine between cases. Each call sets the same
    // values, so a copy of params taken earlier stays valid for comparison, while previousTape
    // moves on to the new tape.
    void SetUp() override {
        engine = std::make_unique<Engine>();
        // A custom sample already loaded, so a rejection can be seen to keep it.
        previousTape = lake::makeStoredTape(220.0f, "BEFORE", testSamples(960, 220.0f));
        engine->setTape(previousTape);
        engine->params[ParamId::Light] = 0.125f;
    }

    bool load(const Blob& b) { return lake::loadStandaloneState(*engine, b.data(), b.size()); }

    // The engine holds what SetUp left: values and the previous sample.
    void expectUnchanged(const lake::Params& before) {
        EXPECT_EQ(std::memcmp(engine->params.values, before.values, sizeof before.values), 0);
        // This compares pointers: the very same tape object must remain, not an equal one.
        EXPECT_EQ(engine->getTape(), previousTape);
    }

    std::unique_ptr<Engine> engine;
    std::shared_ptr<Tape> previousTape;
};

// Without a sample, State11 is four bytes of magic and 1384 floats: 4 + 4 x 1384 = 5540. The bytes
// can match because testValues holds resting values wherever saving would reset them.
TEST_F(StandaloneState, RoundTripWithoutASampleGivesTheSameBytes) {
    const Blob first = state11(testValues(false));
    ASSERT_TRUE(load(first));
    EXPECT_EQ(engine->getTape(), nullptr); // Has tape 0 removes the loaded sample
    const Blob saved = lake::saveStandaloneState(*engine);
    ASSERT_EQ(saved.size(), 5540u);
    EXPECT_EQ(saved, first);

    // A second engine with a different past must save the same bytes, so nothing from before the
    // load may find its way into the result.
    auto other = std::make_unique<Engine>();
    ASSERT_TRUE(lake::loadStandaloneState(*other, saved.data(), saved.size()));
    EXPECT_EQ(lake::saveStandaloneState(*other), saved);
}

TEST_F(StandaloneState, RoundTripWithASampleGivesTheSameBytes) {
    TapeBlock t;
    t.samples = testSamples(3000, 440.0f);
    t.basePitch = 440.0f;
    const Blob first = state11(testValues(true), &t);
    // The header is 5592 bytes, 52 more than a value without a sample, and each sample adds a
    // four-byte float.
    ASSERT_EQ(first.size(), 5592u + 4u * 3000u);
    ASSERT_TRUE(load(first));
    const std::shared_ptr<Tape> tape = engine->getTape();
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tape->name, "MY SAMPLE");
    EXPECT_EQ(tape->basePitch, 440.0f);
    EXPECT_EQ(tape->kind, 1);
    EXPECT_TRUE(tape->custom);
    EXPECT_EQ(tape->gain, 1.0f);
    EXPECT_EQ(tape->samples, t.samples);
    // Halving 3000 again and again, rounding down, gives 1500, 750, 375, 187, 93 and 46.
    EXPECT_EQ(tape->levels[0].size(), 1500u); // prepared
    EXPECT_EQ(tape->levels[5].size(), 46u);

    const Blob saved = lake::saveStandaloneState(*engine);
    EXPECT_EQ(saved, first);
    auto other = std::make_unique<Engine>();
    ASSERT_TRUE(lake::loadStandaloneState(*other, saved.data(), saved.size()));
    EXPECT_EQ(lake::saveStandaloneState(*other), saved);
}

TEST_F(StandaloneState, FreshEngineSavesItsDefaults) {
    auto fresh = std::make_unique<Engine>();
    const Blob saved = lake::saveStandaloneState(*fresh);
    ASSERT_EQ(saved.size(), 5540u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "KE11");
    EXPECT_EQ(floatIn(saved, 4 + 4 * ParamId::Level), 0.74f);
    EXPECT_EQ(floatIn(saved, 4 + 4 * ParamId::HasTape), 0.0f);
    EXPECT_EQ(floatIn(saved, 4 + 4 * ParamId::GlideTime), 0.3f);
}

// A tape needs at least 480 samples, which makes 5592 + 4 x 480 = 7512 bytes the smallest State11
// value with a sample.
TEST_F(StandaloneState, SampleSizeBoundaries) {
    const lake::Params before = engine->params;
    struct Case {
        int samples;
        int extraBytes; // after the samples
        bool accepted;
    };
    const Case cases[] = {
        {479, 0, false}, // 7508 bytes
        {480, 0, true},  // 7512 bytes
        {481, 0, true},
        {480, 1, false}, // not a whole sample
        {480, 3, false},
        {0, 0, false},   // the header alone, 5592 bytes
    };
    for (const Case& c : cases) {
        // An accepted case replaces the tape, so each case starts over.
        SetUp();
        TapeBlock t;
        t.samples = testSamples(c.samples);
        Blob b = state11(testValues(true), &t);
        b.resize(b.size() + static_cast<std::size_t>(c.extraBytes), 0);
        EXPECT_EQ(load(b), c.accepted) << c.samples << " samples + " << c.extraBytes;
        if (c.accepted)
            EXPECT_EQ(engine->getTape()->samples.size(), static_cast<std::size_t>(c.samples));
        else
            expectUnchanged(before);
    }
    // A tape-less value must be exactly 5540 bytes.
    Blob bare = state11(testValues(false));
    // The engine is still as SetUp left it, because the last case in the table is rejected. With
    // an accepted case at the end, the comparison below would fail without another SetUp.
    bare.resize(5544, 0);
    EXPECT_FALSE(load(bare));
    expectUnchanged(before);
}

TEST_F(StandaloneState, TheLargestValuesAndBeyond) {
    const lake::Params before = engine->params;
    TapeBlock t;
    t.samples = testSamples(384000);
    // 5592 + 4 x 384,000 = 1,541,592 bytes, the most the reader takes.
    const Blob largest = state11(testValues(true), &t);
    ASSERT_EQ(largest.size(), lake::kStandaloneStateMaxBytes);
    EXPECT_TRUE(load(largest));
    EXPECT_EQ(lake::saveStandaloneState(*engine), largest);

    SetUp();
    t.samples.push_back(0.0f); // 384,001 samples: beyond the read buffer too
    EXPECT_FALSE(load(state11(testValues(true), &t)));
    expectUnchanged(before);

    // State10's size limit leaves room for 384,003 samples; the tape's limit holds.
    for (int n : {384001, 384003}) {
        // In State10, 5580 header bytes + 4 x 384,003 come to the same 1,541,592, so the size
        // passes and the sample count has to reject the value.
        t.samples = testSamples(n);
        const Blob b = state10(testValues(true), &t);
        ASSERT_LE(b.size(), lake::kStandaloneStateMaxBytes);
        EXPECT_FALSE(load(b)) << n;
        expectUnchanged(before);
    }
    // State10 is 12 bytes shorter for the same sample: no magic and two values fewer. Saving as
    // State11 adds them and lands exactly on the maximum.
    t.samples = testSamples(384000);
    EXPECT_TRUE(load(state10(testValues(true), &t)));
    // Saved back as State11, it still fits the read buffer.
    EXPECT_EQ(lake::saveStandaloneState(*engine).size(), lake::kStandaloneStateMaxBytes);
}

TEST_F(StandaloneState, OneValueOutOfRangeRejectsTheWholeValue) {
    const lake::Params before = engine->params;
    struct Case {
        int index;
        float value;
    };
    // 1.0000001f is the next float above 1. Index 1383 is the last value, so a reader that stored
    // values while checking them would already have changed the engine by then; the unchanged
    // params show that checking comes first. Indices 1382 and 1383 lie beyond what State10 holds.
    const Case cases[] = {{0, 1.0000001f}, {1383, 1.0000001f}, {700, kNaN}, {5, -0.0000001f},
                          {1382, std::numeric_limits<float>::infinity()}, {12, -kNaN}};
    for (const Case& c : cases) {
        std::vector<float> v = testValues(false);
        v[static_cast<std::size_t>(c.index)] = c.value;
        EXPECT_FALSE(load(state11(v))) << c.index;
        expectUnchanged(before);
    }
    // The ends of the range are values like any other.
    std::vector<float> v = testValues(false);
    v[0] = 1.0f;
    v[1] = 0.0f;
    EXPECT_TRUE(load(state11(v)));
}

TEST_F(StandaloneState, TapeBlockChecks) {
    const lake::Params before = engine->params;
    struct Case {
        float basePitch;
        float sample; // written at sample 200
        bool accepted;
    };
    // The ends themselves are valid: 40 and 1600 for the base pitch, -1 and 1 for a sample. Sample
    // 200 lies well inside the block, so a check of the first samples would not be enough.
    const Case cases[] = {
        {39.9f, 0.0f, false}, {1600.1f, 0.0f, false}, {kNaN, 0.0f, false},
        {40.0f, 0.0f, true},  {1600.0f, 0.0f, true},  {300.0f, 1.0f, true},
        {300.0f, -1.0f, true}, {300.0f, 1.0000001f, false}, {300.0f, kNaN, false},
        {300.0f, -1.5f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        TapeBlock t;
        t.basePitch = c.basePitch;
        t.samples[200] = c.sample;
        EXPECT_EQ(load(state11(testValues(true), &t)), c.accepted) << c.basePitch << " " << c.sample;
        if (c.accepted)
            EXPECT_EQ(engine->getTape()->basePitch, c.basePitch);
        else
            expectUnchanged(before);
    }
}

TEST_F(StandaloneState, HasTapeIsASwitch) {
    std::vector<float> v = testValues(false);
    // The switch turns at 0.5. The first blob has no tape block and the second has one, so reading
    // HasTape the other way would also make the size wrong.
    v[ParamId::HasTape] = 0.4999f;
    EXPECT_TRUE(load(state11(v)));
    EXPECT_EQ(engine->getTape(), nullptr);
    SetUp();
    v[ParamId::HasTape] = 0.5f;
    TapeBlock t;
    EXPECT_TRUE(load(state11(v, &t)));
    EXPECT_NE(engine->getTape(), nullptr);
}

TEST_F(StandaloneState, Names) {
    struct Case {
        Blob stored;
        std::string restored;
    };
    // Bytes outside 0x20..0x7E each turn into one space, so the length stays 8, and the trailing
    // space is kept.
    Blob bell = {'B', 0x07, 'L', 0x7F, 0x1F, 0xC3, '~', ' '};
    Blob full(48, 'A'); // no NUL: the first 47
    Blob early = {'O', 'N', 0, 'X'};
    const Case cases[] = {
        {{'M', 'Y', ' ', 'S', 'A', 'M', 'P', 'L', 'E'}, "MY SAMPLE"},
        {bell, "B L   ~ "},
        {full, std::string(47, 'A')},
        {early, "ON"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        TapeBlock t;
        t.name = c.stored;
        ASSERT_TRUE(load(state11(testValues(true), &t)));
        EXPECT_EQ(engine->getTape()->name, c.restored);
    }

    // A long name is saved as its first 47 characters.
    auto named = lake::makeStoredTape(220.0f, std::string(60, 'N'), testSamples(480));
    engine->setTape(named);
    // The name field starts at byte 5544 and is 48 bytes long, so 47 characters leave room for the
    // closing NUL at byte 5591.
    const Blob saved = lake::saveStandaloneState(*engine);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 5544)), std::string(47, 'N'));
    EXPECT_EQ(saved[5544 + 47], 0);
    ASSERT_TRUE(load(saved));
    EXPECT_EQ(engine->getTape()->name, std::string(47, 'N'));
}

TEST_F(StandaloneState, TransientsAndLoopModesAreSavedAtRest) {
    // p refers to the live values of the engine, which lets the last checks see whether saving
    // changed them.
    lake::Params& p = engine->params;
    p[ParamId::PlayWater] = 1.0f;
    p[ParamId::Hold] = 1.0f;
    p[ParamId::PitchBend] = 0.9f;
    p[ParamId::Modulation] = 0.6f;
    p[ParamId::Expression] = 0.3f;
    p[ParamId::PathMode] = 1.0f;                   // Loop
    // The mode is the whole part of value x 2 + 0.5, so Loop begins at 0.75 and 0.74 is still
    // Keys. A Keys value has to come back as 0.74, not tidied to 0.5.
    p[lake::pathBlockIndex(3) + lake::BlockMode] = 0.8f;  // Loop (0.8 x 2 + 0.5 = 2.1)
    p[lake::pathBlockIndex(5) + lake::BlockMode] = 0.5f;  // Keys
    p[lake::pathBlockIndex(10) + lake::BlockMode] = 0.74f; // Keys (1.98)
    p[ParamId::Light] = 0.625f;
    const Blob saved = lake::saveStandaloneState(*engine);
    auto other = std::make_unique<Engine>();
    ASSERT_TRUE(lake::loadStandaloneState(*other, saved.data(), saved.size()));
    const lake::Params& q = other->params;
    // Rest is not 0 for all of them: the bend rests in its middle at 0.5 and expression at full,
    // 1.
    EXPECT_EQ(q[ParamId::PlayWater], 0.0f);
    EXPECT_EQ(q[ParamId::Hold], 0.0f);
    EXPECT_EQ(q[ParamId::PitchBend], 0.5f);
    EXPECT_EQ(q[ParamId::Modulation], 0.0f);
    EXPECT_EQ(q[ParamId::Expression], 1.0f);
    EXPECT_EQ(q[ParamId::PathMode], 0.0f);
    EXPECT_EQ(q[lake::pathBlockIndex(3) + lake::BlockMode], 0.0f);
    EXPECT_EQ(q[lake::pathBlockIndex(5) + lake::BlockMode], 0.5f);
    EXPECT_EQ(q[lake::pathBlockIndex(10) + lake::BlockMode], 0.74f);
    EXPECT_EQ(q[ParamId::Light], 0.625f);
    // Saving reads the engine and leaves it alone.
    EXPECT_EQ(p[ParamId::PlayWater], 1.0f);
    EXPECT_EQ(p[ParamId::PathMode], 1.0f);
}

TEST_F(StandaloneState, State10) {
    // State10 does not carry these two, so they are moved off their defaults first: the 0 and 0.3
    // found afterwards must come from the load. Its 1382 values take 4 x 1382 = 5528 bytes, with
    // no magic in front.
    engine->params[ParamId::VoiceMode] = 1.0f;
    engine->params[ParamId::GlideTime] = 0.9f;
    const std::vector<float> v = testValues(false);
    const Blob old = state10(v);
    ASSERT_EQ(old.size(), 5528u);
    ASSERT_TRUE(load(old));
    for (int i = 0; i < 1382; ++i)
        ASSERT_EQ(engine->params[i], v[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(engine->params[ParamId::VoiceMode], 0.0f);
    EXPECT_EQ(engine->params[ParamId::GlideTime], 0.3f);
    EXPECT_EQ(engine->getTape(), nullptr);

    // With a sample: from 7500 bytes on (n = 480).
    TapeBlock t;
    const Blob withTape = state10(testValues(true), &t);
    ASSERT_EQ(withTape.size(), 7500u);
    ASSERT_TRUE(load(withTape));
    EXPECT_EQ(engine->getTape()->name, "MY SAMPLE");
    EXPECT_EQ(engine->getTape()->samples, t.samples);
    Blob shorter = withTape;
    // 7496 bytes leave 479 whole samples, one below the minimum.
    shorter.resize(7496);
    SetUp();
    // The copy is taken after SetUp, as the loads above have changed the params.
    const lake::Params before = engine->params;
    EXPECT_FALSE(load(shorter));
    expectUnchanged(before);
    EXPECT_FALSE(load(Blob(old.begin(), old.end() - 1)));
    expectUnchanged(before);

    // Written back, it is State11.
    ASSERT_TRUE(load(withTape));
    const Blob saved = lake::saveStandaloneState(*engine);
    EXPECT_EQ(saved.size(), 7512u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "KE11");
}

TEST_F(StandaloneState, TheFirstFourBytesChooseTheLayout) {
    // What the program finds under State10 may be State11-shaped; it is read as State11.
    std::vector<float> v = testValues(false);
    // A State10 reading would set these two to 0 and 0.3, so finding 1 and 0.75 shows which layout
    // was chosen.
    v[ParamId::VoiceMode] = 1.0f;
    v[ParamId::GlideTime] = 0.75f;
    ASSERT_TRUE(load(state11(v)));
    EXPECT_EQ(engine->params[ParamId::VoiceMode], 1.0f);
    EXPECT_EQ(engine->params[ParamId::GlideTime], 0.75f);

    // Any other start is State10: a 5540-byte value of another magic is no State10.
    SetUp();
    const lake::Params before = engine->params;
    Blob other = state11(v);
    other[3] = '2';
    EXPECT_FALSE(load(other));
    expectUnchanged(before);
}

TEST_F(StandaloneState, SizesOutsideTheLayouts) {
    const lake::Params before = engine->params;
    // The size is a valid one, so the null pointer itself has to be refused.
    EXPECT_FALSE(lake::loadStandaloneState(*engine, nullptr, 5540));
    const Blob good = state11(testValues(false));
    // 0 and 3 are too short for the magic and must be refused without reading four bytes. 4 is the
    // magic alone, 5527 is one short of State10 and 5539 one short of State11.
    for (std::size_t size : {0u, 3u, 4u, 5527u, 5539u})
        EXPECT_FALSE(lake::loadStandaloneState(*engine, good.data(), size)) << size;
    // The value begins like a valid State11, so its length is what has to reject it.
    Blob huge(lake::kStandaloneStateMaxBytes + 4, 0);
    std::memcpy(huge.data(), good.data(), good.size());
    EXPECT_FALSE(load(huge));
    expectUnchanged(before);
}

} // namespace
