// KESP's component state: the version-11 stream written, versions 2..11 read with their
// defaults and migrations, every refused stream leaving the instance as it was, and the
// controller's parameter objects following a restored state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "engine/radio/tape.h"
#include "engine/saved_state.h"
#include "plugin/host_params.h"
#include "plugin/kesp.h"
#include "tests/plugin/state/state_streams.h"
#include "tests/plugin/vst3_fakes.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using lake::KESP;
using lake::ParamId;
using lake::Tape;
using lake::test::Blob;
using lake::test::MemoryStream;
using lake::test::stateStream;
using lake::test::TapeBlock;
using lake::test::testSamples;
using lake::test::testValues;

namespace {

// Feeds KESP state streams built by stateStream and checks what arrives in the engine, the
// controller's parameter objects and the next save. Each test runs on a fresh instance k; further
// instances come from another() where a result must not depend on what k already held. Streams
// travel as Blobs through a MemoryStream, which can also shorten reads or stop writes. Refusal
// tests take a Seen snapshot first and compare it afterwards. Offsets in the tests follow one
// layout: 8 header bytes, 1384 floats up to byte 5544, then, with a tape, count, base pitch and a
// 48-byte name up to 5600, then the samples.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Everything a refused stream must leave alone.
struct Seen {
    lake::Params params;
    // Holding the shared_ptr keeps the old tape alive, so a replacement cannot land at the same
    // address and pass the pointer comparison.
    std::shared_ptr<Tape> tape;
    std::vector<double> objects; // the controller's parameter objects, by host position
    Blob state;
};

class KespState : public ::testing::Test {
protected:
    void SetUp() override { k = fresh(); }
    // Runs after a failed ASSERT as well, so tests may leave early. Instances are not deleted
    // here: terminate pairs with the initialize in fresh(), and release gives up the reference
    // that came with new.
    void TearDown() override {
        for (KESP* o : others) {
            o->terminate();
            o->release();
        }
        k->terminate();
        k->release();
    }

    // Uses EXPECT because ASSERT needs a function returning void; a failed initialize is reported,
    // yet the pointer is still returned.
    KESP* fresh() {
        KESP* o = new KESP;
        EXPECT_EQ(o->initialize(nullptr), kResultOk);
        return o;
    }
    // The instance is owned by the fixture through others, so a test must not release it itself.
    KESP* another() {
        others.push_back(fresh());
        return others.back();
    }

    static Blob save(KESP* o) {
        MemoryStream s;
        EXPECT_EQ(o->getState(&s), kResultOk);
        return s.bytes;
    }
    // A new stream starts at position 0. A chunk of 0 leaves reads unlimited; a positive one caps
    // what a single read delivers.
    static tresult restore(KESP* o, const Blob& b, int32 chunk = 0) {
        MemoryStream s;
        s.bytes = b;
        s.maxChunk = chunk;
        return o->setState(&s);
    }

    // A loaded sample and a few changed values, so that a refusal can be seen to keep them.
    void loadSomething() {
        // The values differ between the places a refused stream could touch: a tape, two
        // parameters set through the controller, and a path point written straight into the
        // engine's array. 0.125 and 0.375 are exact in binary, so no rounding enters the
        // comparisons.
        k->engine.setTape(lake::makeStoredTape(220.0f, "BEFORE", testSamples(960, 220.0f)));
        k->setParamNormalized(ParamId::Light, 0.125);
        k->setParamNormalized(ParamId::Bypass, 1.0);
        k->engine.params[ParamId::PathPoints + 7] = 0.375f;
    }

    // The snapshot calls getState itself, so it also records a failure if saving does not work at
    // that moment.
    Seen seen() {
        Seen s{k->engine.params, k->engine.getTape(), {}, save(k)};
        for (int position = 0; position < lake::kHostParamCount; ++position)
            s.objects.push_back(k->getParameterObject(static_cast<ParamID>(lake::hostParamId(position)))->getNormalized());
        return s;
    }

    // memcmp compares the parameters bit by bit, which would also catch a change from 0.0 to -0.0.
    // The tape is compared by pointer, so reloading equal samples counts as a change too.
    void expectSame(const Seen& before, const std::string& what) {
        const Seen now = seen();
        EXPECT_EQ(std::memcmp(now.params.values, before.params.values, sizeof now.params.values), 0) << what;
        EXPECT_EQ(now.tape, before.tape) << what;
        EXPECT_EQ(now.objects, before.objects) << what;
        EXPECT_EQ(now.state, before.state) << what;
    }

    KESP* k = nullptr;
    std::vector<KESP*> others;
};

TEST_F(KespState, RoundTripWithoutASampleGivesTheSameBytes) {
    const Blob first = save(k);
    // 8 header bytes plus 1384 floats of 4 bytes: 8 + 5536 = 5544.
    ASSERT_EQ(first.size(), 5544u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "EESM");
    EXPECT_EQ(first[4], 11);
    // Parameter i lies at byte 8 + 4 * i, as the values are written in index order without gaps.
    EXPECT_EQ(lake::test::floatIn(first, 8 + 4 * ParamId::Level), 0.74f);

    // Values everywhere, a Loop mode among them: the stream keeps every path mode.
    std::vector<float> v = testValues(false);
    v[ParamId::PathMode] = 1.0f;
    v[lake::pathBlockIndex(4) + lake::BlockMode] = 1.0f;
    const Blob b = stateStream(11, v);
    ASSERT_EQ(b.size(), 5544u);
    // Gives k a tape first; without one, the null check after the restore would prove nothing.
    loadSomething();
    ASSERT_EQ(restore(k, b), kResultOk);
    EXPECT_EQ(k->engine.getTape(), nullptr); // no sample in the state removes the loaded one
    EXPECT_EQ(save(k), b);
    // A second instance has only the saved bytes to go by, so nothing left over in k can make the
    // trip look complete.
    KESP* o = another();
    ASSERT_EQ(restore(o, save(k)), kResultOk);
    EXPECT_EQ(save(o), b);
    EXPECT_EQ(o->engine.params[ParamId::PathMode], 1.0f);
}

TEST_F(KespState, RoundTripWithASampleGivesTheSameBytes) {
    TapeBlock t;
    t.samples = testSamples(2500, 440.0f);
    t.basePitch = 440.0f;
    const Blob b = stateStream(11, testValues(true), &t);
    // The sample adds 56 bytes of fields and 4 per sample: 5544 + 56 + 10000 = 15600.
    ASSERT_EQ(b.size(), 5600u + 4u * 2500u);
    ASSERT_EQ(restore(k, b), kResultOk);
    const std::shared_ptr<Tape> tape = k->engine.getTape();
    ASSERT_NE(tape, nullptr);
    EXPECT_EQ(tape->name, "MY SAMPLE");
    EXPECT_EQ(tape->basePitch, 440.0f);
    EXPECT_EQ(tape->kind, 1);
    EXPECT_TRUE(tape->custom);
    EXPECT_EQ(tape->gain, 1.0f);
    EXPECT_EQ(tape->samples, t.samples);
    // The first level holds half as many samples, 2500 / 2 = 1250. It is not in the stream, so the
    // restore has to build it.
    EXPECT_EQ(tape->levels[0].size(), 1250u); // prepared
    EXPECT_EQ(save(k), b);

    KESP* o = another();
    ASSERT_EQ(restore(o, save(k)), kResultOk);
    EXPECT_EQ(save(o), b);
}

TEST_F(KespState, EveryVersionRestoresWithItsDefaults) {
    // Restore defaults of the indices a version does not store.
    std::vector<float> defaults(1384, 0.0f);
    const struct {
        int index;
        float value;
    } kDefaults[] = {{68, 0.88f}, {69, 0.48f}, {70, 0.56f},  {71, 1.0f},   {72, 1.0f},
                     {80, 0.8f},  {1275, 0.5f}, {1276, 0.5f}, {1279, 1.0f}, {1280, 0.5f},
                     {1281, 0.5f}, {1283, 0.8f}, {1383, 0.3f}};
    for (const auto& d : kDefaults)
        defaults[static_cast<std::size_t>(d.index)] = d.value;
    // The candle of a version without one (preset 0 adds nothing to it).
    const float kCandle[8] = {0.0f, 0.48f, 0.49f, 0.54f, 0.82f, 0.0f, 0.0f, 0.8f};

    std::vector<float> v = testValues(false);
    // Preset 0 is 0.0 in elevenths and in seventeenths alike, so the same expected value holds for
    // versions 2 to 5 despite their conversion.
    v[ParamId::Preset] = 0.0f;
    // All versions go through the same instance. An index the stream leaves out is expected at its
    // default: version 7, for instance, stores 0 to 79 and 81 to 176, so index 80 must come out as
    // 0.8.
    for (int version = 2; version <= 11; ++version) {
        SCOPED_TRACE(version);
        ASSERT_EQ(restore(k, stateStream(version, v)), kResultOk);
        for (int i = 0; i < 1384; ++i) {
            float want = lake::test::storedIn(version, i) ? v[static_cast<std::size_t>(i)] : defaults[static_cast<std::size_t>(i)];
            // Versions up to 6 store none of the indices 73 to 80; these come from the candle rule
            // instead of the table, e.g. 74 is 0.48 and not 0.
            if (version <= 6 && i >= 73 && i <= 80)
                want = kCandle[i - 73];
            // Comes last because it overrides a stored value as well: Expression returns at 1
            // whatever the stream says.
            if (i == ParamId::Expression)
                want = 1.0f;
            ASSERT_EQ(k->engine.params[i], want) << "index " << i;
        }
    }
    // Version 8: the main path and the candle's path, no target block, no radio.
    ASSERT_EQ(restore(k, stateStream(8, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::PathPoints + 5], v[ParamId::PathPoints + 5]);
    EXPECT_EQ(k->engine.params[ParamId::FxPathPoints + 5], v[ParamId::FxPathPoints + 5]);
    // The loop ended with version 11, which stores every index. A default that was not written
    // would therefore leave that stream's value here.
    EXPECT_EQ(k->engine.params[ParamId::PathBlock + 50], 0.0f);
    EXPECT_EQ(k->engine.params[ParamId::RadioOn], 0.0f);
    EXPECT_EQ(k->engine.params[ParamId::RadioBlend], 1.0f);
    // Version 10: Poly and 0.3.
    ASSERT_EQ(restore(k, stateStream(10, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::VoiceMode], 0.0f);
    EXPECT_EQ(k->engine.params[ParamId::GlideTime], 0.3f);
}

// Two migrations are checked, and their order matters: the preset is recounted first, then the
// candle is placed by the result. Comparisons are exact, so a recounted preset must equal the
// float quotient n / 17 and not merely come near it.
TEST_F(KespState, OldPresetCountsAndTheCandleArrive) {
    std::vector<float> v = testValues(false);
    // Versions up to 5 counted presets as index / 11.
    for (int preset = 0; preset <= 11; ++preset) {
        // For example, preset 3 is stored as 3/11, about 0.273, and must return as 3/17, about
        // 0.176.
        v[ParamId::Preset] = static_cast<float>(preset) / 11.0f;
        ASSERT_EQ(restore(k, stateStream(5, v)), kResultOk);
        EXPECT_EQ(k->engine.params[ParamId::Preset], static_cast<float>(preset) / 17.0f) << preset;
    }
    v[ParamId::Preset] = 3.0f / 11.0f;
    ASSERT_EQ(restore(k, stateStream(2, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::Preset], 3.0f / 17.0f);
    // Version 6 already counts in seventeenths, so its value must pass through unchanged.
    v[ParamId::Preset] = 3.0f / 17.0f;
    ASSERT_EQ(restore(k, stateStream(6, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::Preset], 3.0f / 17.0f);

    // Versions up to 6 place the candle by the preset.
    const struct {
        int preset;
        float drive, y, colour, mix;
    } cases[] = {{12, 0.78f, 1.0f, 0.48f, 1.0f}, {13, 0.62f, 0.77f, 0.78f, 0.82f}, {14, 0.35f, 0.31f, 0.27f, 0.82f},
                 {15, 0.22f, 0.24f, 0.54f, 0.82f}, {16, 0.19f, 0.15f, 0.8f, 0.82f}, {17, 0.69f, 0.31f, 0.38f, 0.82f},
                 {11, 0.48f, 0.49f, 0.54f, 0.82f}, {0, 0.48f, 0.49f, 0.54f, 0.82f}};
    // Presets 12 to 17 each have their own candle; 11 and 0 stand for those that keep the plain
    // one. FxOn and FxBars are the same in every case, 0 and 0.8.
    for (const auto& c : cases) {
        v[ParamId::Preset] = static_cast<float>(c.preset) / 17.0f;
        ASSERT_EQ(restore(k, stateStream(6, v)), kResultOk);
        const lake::Params& p = k->engine.params;
        EXPECT_EQ(p[ParamId::FxOn], 0.0f) << c.preset;
        EXPECT_EQ(p[ParamId::FxDrive], c.drive) << c.preset;
        EXPECT_EQ(p[ParamId::FxY], c.y) << c.preset;
        EXPECT_EQ(p[ParamId::FxColor], c.colour) << c.preset;
        EXPECT_EQ(p[ParamId::FxMix], c.mix) << c.preset;
        EXPECT_EQ(p[ParamId::FxBars], 0.8f) << c.preset;
    }
    // A version-5 preset is counted in seventeenths before the candle is placed: 9/11 is
    // preset 9, which adds nothing.
    v[ParamId::Preset] = 9.0f / 11.0f;
    // Taken as seventeenths without recounting, 9/11 would be about 13.9, next to preset 14, and
    // the drive would be 0.35 instead of 0.48.
    ASSERT_EQ(restore(k, stateStream(5, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::FxDrive], 0.48f);
    // Version 7 stores the candle and keeps it.
    v[ParamId::Preset] = 14.0f / 17.0f;
    ASSERT_EQ(restore(k, stateStream(7, v)), kResultOk);
    EXPECT_EQ(k->engine.params[ParamId::FxDrive], v[ParamId::FxDrive]);
    EXPECT_EQ(k->engine.params[ParamId::FxOn], v[ParamId::FxOn]);
}

// Every refusal is tried on one loaded instance against one snapshot, so the streams that pass
// must come after the loop: they replace the tape and the values.
TEST_F(KespState, RefusedStreamsChangeNothing) {
    loadSomething();
    const Seen before = seen();
    TapeBlock t;
    struct Case {
        std::string what;
        Blob stream;
    };
    std::vector<Case> cases;
    // The index must be one the version stores. stateStream drops the others, and the stream would
    // then be valid: version 7 takes 79 but not 80, version 10 ends at 1381.
    const auto withValue = [](int version, int index, float value) {
        std::vector<float> v = testValues(false);
        v[static_cast<std::size_t>(index)] = value;
        return stateStream(version, v);
    };
    const auto withTape = [](const TapeBlock& tape) { return stateStream(11, testValues(true), &tape); };
    cases.push_back({"version 1", stateStream(1, testValues(false))});
    cases.push_back({"version 12", stateStream(12, testValues(false))});
    cases.push_back({"version -1", stateStream(-1, testValues(false))});
    cases.push_back({"other magic", stateStream(11, testValues(false), nullptr, 0x4D534546)});
    cases.push_back({"nothing", {}});
    // 1.0000001f is the next float above 1, so this checks the upper bound without any tolerance.
    cases.push_back({"1.0000001 first", withValue(11, 0, 1.0000001f)});
    cases.push_back({"1.0000001 last", withValue(11, 1383, 1.0000001f)});
    cases.push_back({"NaN", withValue(11, 700, kNaN)});
    cases.push_back({"infinity", withValue(10, 1381, std::numeric_limits<float>::infinity())});
    cases.push_back({"negative", withValue(9, 3, -0.0000001f)});
    cases.push_back({"NaN on the main path of version 2", withValue(2, 176, kNaN)});
    cases.push_back({"1.0000001 in version 7", withValue(7, 79, 1.0000001f)});
    // One below the smallest count of 480, one above the largest of 384000, then zero and a
    // negative count.
    for (int n : {479, 384001, 0, -1}) {
        TapeBlock c = t;
        c.samples = testSamples(n == 384001 ? 480 : (n > 0 ? n : 0));
        Blob b = withTape(c);
        // The count is the first tape field, right after the values at 8 + 4 * 1384 = 5544.
        std::int32_t count = n;
        std::memcpy(b.data() + 5544, &count, 4); // the count as stated, whatever follows
        cases.push_back({"n = " + std::to_string(n), b});
    }
    // Just outside the range 40 to 1600 on both sides, then the values that are not finite and a
    // negative pitch.
    for (float base : {39.9f, 1600.1f, kNaN, std::numeric_limits<float>::infinity(), -300.0f}) {
        TapeBlock c = t;
        c.basePitch = base;
        cases.push_back({"base " + std::to_string(base), withTape(c)});
    }
    for (float x : {1.5f, 1.0000001f, kNaN, -1.5f}) {
        TapeBlock c = t;
        // The last of 480 samples is the bad one, so the check has to reach the end before
        // anything is replaced.
        c.samples[479] = x;
        cases.push_back({"sample " + std::to_string(x), withTape(c)});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(restore(k, c.stream), kResultFalse) << c.what;
        expectSame(before, c.what);
    }

    // The edges of each range pass.
    for (float base : {40.0f, 1600.0f}) {
        TapeBlock c = t;
        c.basePitch = base;
        // Full scale on both sides is allowed; the limits -1 and 1 belong to the range.
        c.samples[0] = 1.0f;
        c.samples[1] = -1.0f;
        EXPECT_EQ(restore(k, withTape(c)), kResultOk) << base;
    }
    TapeBlock longest = t;
    longest.samples = testSamples(384000);
    EXPECT_EQ(restore(k, withTape(longest)), kResultOk);
    EXPECT_EQ(k->engine.getTape()->samples.size(), 384000u);
}

// The stream says it has a tape, so even a cut at 5544, where all values are complete, must be
// refused.
TEST_F(KespState, TruncatedAtAnyFieldBoundaryIsRefused) {
    loadSomething();
    const Seen before = seen();
    TapeBlock t;
    const Blob full = stateStream(11, testValues(true), &t); // 7520 bytes
    ASSERT_EQ(full.size(), 7520u);
    // Every 4-byte field end through the sample, and cuts inside the tape block's fields.
    std::vector<std::size_t> cuts;
    // Starts with an empty stream and stops before the full length, which is valid.
    for (std::size_t n = 0; n < full.size(); n += 4)
        cuts.push_back(n);
    for (std::size_t n : {1u, 5u, 5545u, 5550u, 5551u, 5553u, 5590u, 5599u, 5601u, 7519u})
        cuts.push_back(n);
    for (std::size_t n : cuts) {
        EXPECT_EQ(restore(k, Blob(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))), kResultFalse) << n;
        // Ends the loop at the first failure, since one fault would otherwise be reported for most
        // of the nearly 1900 cuts.
        if (::testing::Test::HasFailure())
            break;
    }
    expectSame(before, "after the truncated streams");

    // An old version cut inside its main path.
    const Blob old = stateStream(7, testValues(false));
    // The last 4 bytes of a version-7 stream are index 176, the end of its main path.
    EXPECT_EQ(restore(k, Blob(old.begin(), old.end() - 4)), kResultFalse);
    expectSame(before, "version 7 cut short");
    // The same stream passes when whole, so the refusal above came from the missing bytes alone.
    EXPECT_EQ(restore(k, old), kResultOk);
}

TEST_F(KespState, ShortReadsStillRestore) {
    TapeBlock t;
    t.samples = testSamples(1000);
    const Blob b = stateStream(11, testValues(true), &t);
    // With chunks of 1 or 3 even a 4-byte field needs several reads, so setState has to go on
    // until it has the whole field. 7 makes reads end inside later fields, and 4096 splits large
    // blocks.
    for (int32 chunk : {1, 3, 7, 4096}) {
        KESP* o = another();
        ASSERT_EQ(restore(o, b, chunk), kResultOk) << chunk;
        EXPECT_EQ(save(o), b) << chunk;
    }
}

TEST_F(KespState, BytesAfterTheStateAreNotRead) {
    Blob b = stateStream(11, testValues(false));
    b.insert(b.end(), {1, 2, 3, 4, 5});
    MemoryStream s;
    s.bytes = b;
    ASSERT_EQ(k->setState(&s), kResultOk);
    // The position shows where reading stopped: exactly at the end of the state, with the 5 added
    // bytes untouched.
    EXPECT_EQ(s.pos, 5544u);
    Blob old = stateStream(4, testValues(false));
    const std::size_t length = old.size();
    // Version 4 stores 71 + 96 values, so its state ends at 8 + 4 * 167 = 676. The bytes added
    // here would be NaN if read as floats.
    old.insert(old.end(), 40, 0xFF);
    s.bytes = old;
    s.pos = 0;
    ASSERT_EQ(k->setState(&s), kResultOk);
    EXPECT_EQ(s.pos, length);
}

TEST_F(KespState, Names) {
    struct Case {
        Blob stored;
        std::string restored;
    };
    const Case cases[] = {
        {{'M', 'Y', ' ', 'S', 'A', 'M', 'P', 'L', 'E'}, "MY SAMPLE"},
        {{'A', 0x07, 'B', 0x7F, 0xFF}, "A B  "},
        {Blob(48, 'Q'), std::string(47, 'Q')}, // no NUL: byte 47 ends it
        {{'O', 'N', 0, 'X', 0x07}, "ON"},
    };
    // stateStream pads a short name with zeros to 48 bytes. A NUL ends the name, while the bytes
    // 0x07, 0x7F and 0xFF each return as a space.
    for (const Case& c : cases) {
        TapeBlock t;
        t.name = c.stored;
        ASSERT_EQ(restore(k, stateStream(10, testValues(true), &t)), kResultOk);
        EXPECT_EQ(k->engine.getTape()->name, c.restored);
    }
    k->engine.setTape(lake::makeStoredTape(220.0f, std::string(60, 'N'), testSamples(480)));
    const Blob saved = save(k);
    // The name starts at 5544 + 4 + 4 = 5552. Building the string from a char pointer reads up to
    // the first NUL, so 60 characters must have been cut to 47 with a zero after them.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 5552)), std::string(47, 'N'));
    EXPECT_EQ(saved[5552 + 47], 0);
}

TEST_F(KespState, TransientsComeBackAtRest) {
    std::vector<float> v = testValues(false);
    v[ParamId::PlayWater] = 1.0f;
    v[ParamId::Hold] = 1.0f;
    v[ParamId::PitchBend] = 0.9f;
    v[ParamId::Modulation] = 0.6f;
    v[ParamId::Expression] = 0.3f;
    // A pending preview request, so that the restore has something to cancel.
    k->engine.loopPreviewRequest.store(5);
    ASSERT_EQ(restore(k, stateStream(11, v)), kResultOk);
    const lake::Params& p = k->engine.params;
    EXPECT_EQ(p[ParamId::PlayWater], 0.0f);
    EXPECT_EQ(p[ParamId::Hold], 0.0f);
    EXPECT_EQ(p[ParamId::PitchBend], 0.5f);
    EXPECT_EQ(p[ParamId::Modulation], 0.0f);
    EXPECT_EQ(p[ParamId::Expression], 1.0f);
    EXPECT_EQ(k->getParameterObject(ParamId::Hold)->getNormalized(), 0.0);
    EXPECT_EQ(k->engine.loopPreviewRequest.load(), -1); // the Loop preview stops

    // Written at rest too, while the engine keeps playing.
    k->engine.params[ParamId::PlayWater] = 1.0f;
    // These go straight into the engine's array, as if a bend were held during the save. The
    // stream must contain the resting values while the engine keeps its own.
    k->engine.params[ParamId::PitchBend] = 0.1f;
    const Blob saved = save(k);
    EXPECT_EQ(lake::test::floatIn(saved, 8 + 4 * ParamId::PlayWater), 0.0f);
    EXPECT_EQ(lake::test::floatIn(saved, 8 + 4 * ParamId::PitchBend), 0.5f);
    EXPECT_EQ(k->engine.params[ParamId::PlayWater], 1.0f);
}

TEST_F(KespState, ControllerParametersFollowARestoredState) {
    std::vector<float> v = testValues(false);
    ASSERT_EQ(restore(k, stateStream(11, v)), kResultOk);
    for (int position = 0; position < lake::kHostParamCount; ++position) {
        const ParamID id = static_cast<ParamID>(lake::hostParamId(position));
        // Both ways of asking must agree exactly with the engine's float widened to double; a
        // parameter object that kept its earlier value would show here.
        EXPECT_EQ(k->getParameterObject(id)->getNormalized(), static_cast<double>(k->engine.params[id])) << id;
        EXPECT_EQ(k->getParamNormalized(id), static_cast<double>(k->engine.params[id])) << id;
    }

    // The validator's Bypass persistence: on, save, off, load, on again.
    ASSERT_EQ(k->setParamNormalized(ParamId::Bypass, 1.0), kResultTrue);
    const Blob saved = save(k);
    ASSERT_EQ(k->setParamNormalized(ParamId::Bypass, 0.0), kResultTrue);
    // Makes sure Bypass is really off, so the 1 read after the restore can only come from the
    // saved state.
    ASSERT_EQ(k->getParamNormalized(ParamId::Bypass), 0.0);
    ASSERT_EQ(restore(k, saved), kResultOk);
    EXPECT_EQ(k->getParamNormalized(ParamId::Bypass), 1.0);
    EXPECT_EQ(k->getParameterObject(ParamId::Bypass)->getNormalized(), 1.0);
}

TEST_F(KespState, WriteFailures) {
    k->engine.setTape(lake::makeStoredTape(300.0f, "W", testSamples(480)));
    const Blob whole = save(k);
    ASSERT_EQ(whole.size(), 7520u);
    // The limits fall inside and between the fields: 3 within the magic, 8 after the header, 5543
    // within the last value, 5547 within the count, 5552 before the name, 5600 before the samples,
    // and 7519 one byte short of the end.
    for (int64 limit : {0, 3, 4, 8, 100, 5543, 5544, 5547, 5552, 5599, 5600, 7519}) {
        MemoryStream s;
        s.writeLimit = limit;
        s.bytes.reserve(8); // the stand-in copies zero bytes to data(), which must not be null
        EXPECT_EQ(k->getState(&s), kResultFalse) << limit;
        // What was written is the start of the state, and it is refused.
        EXPECT_EQ(s.bytes, Blob(whole.begin(), whole.begin() + limit)) << limit;
        // A new instance for each limit; the fixture frees them all at the end.
        KESP* o = another();
        EXPECT_EQ(restore(o, s.bytes), kResultFalse) << limit;
    }
    EXPECT_EQ(k->getState(nullptr), kInvalidArgument);
    EXPECT_EQ(k->setState(nullptr), kInvalidArgument);
}

TEST_F(KespState, TheControllerKeepsNoStateOfItsOwn) {
    MemoryStream s;
    // Both pointers lead to the same object, and the interface called through decides which
    // getState runs.
    IEditController* controller = k;
    IComponent* component = k;
    EXPECT_EQ(controller->getState(&s), kNotImplemented);
    EXPECT_EQ(controller->setState(&s), kNotImplemented);
    EXPECT_EQ(component->getState(&s), kResultOk);
    // Also shows that the controller's calls wrote nothing: the component's 5544 bytes are all the
    // stream holds.
    EXPECT_EQ(s.bytes.size(), 5544u);
}

} // namespace
