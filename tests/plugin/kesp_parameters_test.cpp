// KESP's host parameters: what initialize publishes, the value texts, reads and writes
// by id, and the MIDI controller mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/presets.h"
#include "plugin/kesp.h"
#include "vst3/ustring.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using lake::KESP;
using lake::ParamId;

namespace {

// Each test works on its own object, initialized in SetUp and ended in TearDown, so a test may
// write engine.params directly or terminate the object without disturbing the next one.
class KespParams : public ::testing::Test {
protected:
    void SetUp() override {
        k = new KESP;
        // A failed assertion here skips the test body, but gtest still runs TearDown, so the
        // object is released either way.
        ASSERT_EQ(k->initialize(nullptr), kResultOk);
    }
    void TearDown() override {
        // terminate comes first because release gives up the reference taken by new, after which k
        // must not be used.
        k->terminate();
        k->release();
    }

    // Passes v on unclamped, so callers can probe values outside 0..1. The check is not fatal: on
    // a failed call the zeroed buffer normally comes back as an empty string and the caller's
    // comparison reports it too.
    std::u16string textOf(ParamID id, double v) {
        String128 s{};
        EXPECT_EQ(k->getParamStringByValue(id, v, s), kResultOk) << id << " " << v;
        return s;
    }

    // Takes a list position, not an id. The two agree only up to 80; position 81 already carries
    // id 1274.
    ParameterInfo infoAt(int position) {
        ParameterInfo info{};
        EXPECT_EQ(k->getParameterInfo(position, info), kResultTrue);
        return info;
    }

    KESP* k = nullptr;
};

TEST_F(KespParams, NinetyThreeParametersInIdOrder) {
    ASSERT_EQ(k->getParameterCount(), 93);
    for (int position = 0; position < 93; ++position) {
        // The ids form three runs: 0 to 80, 1274 to 1283 and 1382 to 1383, which makes 81 + 10 + 2
        // = 93. Position 90 gives 1274 + 90 - 81 = 1283 and position 91 gives 1382.
        const ParamID expected = position <= 80 ? position : (position <= 90 ? 1274 + position - 81 : 1382 + position - 91);
        EXPECT_EQ(infoAt(position).id, expected) << position;
    }
    ParameterInfo info{};
    // One position past the end is a plain "no", while a negative position counts as a bad
    // argument; the two codes differ.
    EXPECT_EQ(k->getParameterInfo(93, info), kResultFalse);
    EXPECT_EQ(k->getParameterInfo(-1, info), kInvalidArgument);
}

TEST_F(KespParams, TitlesAsTheHostShowsThem) {
    const struct {
        int position;
        const char16* title;
    } cases[] = {{0, u"Light"},          {10, u"Pitch Bend"},        {13, u"Preset"},
                 {14, u"Object 1 Type"}, {37, u"Object 8 Y"},        {38, u"Object 1 Strength"},
                 {53, u"Object 8 Pulse"}, {54, u"Echo on"},          {75, u"FX Y (inverse shimmer)"},
                 {80, u"FX bars"},       {81, u"Radio on"},          {82, u"Radio pan"},
                 {90, u"Radio bars"},    {91, u"Voice mode"},        {92, u"Glide time"}};
    for (const auto& c : cases) {
        const ParameterInfo info = infoAt(c.position);
        // Both sides are compared as strings, since the title is a fixed array and comparing it
        // with the literal directly would compare addresses.
        EXPECT_EQ(std::u16string(info.title), c.title) << c.position;
        EXPECT_EQ(info.shortTitle[0], 0);
        EXPECT_EQ(info.unitId, 0);
    }
}

TEST_F(KespParams, KindsStepsUnitsAndFlags) {
    // A step count of n means n + 1 values, 0 means continuous and 1 a switch. Id 1280 has 48
    // steps for its 49 semitone values from -24 to +24.
    const struct {
        ParamID id;
        int32 steps;
        const char16* units;
        int32 flags;
    } cases[] = {
        {0, 0, u"%", ParameterInfo::kCanAutomate},     {58, 0, u"%", ParameterInfo::kCanAutomate},
        {61, 0, u"BPM", ParameterInfo::kCanAutomate},
        {1383, 0, u"", ParameterInfo::kCanAutomate}, // its text "N ms" carries the unit
        {8, 1, u"", ParameterInfo::kCanAutomate},      {1282, 1, u"", ParameterInfo::kCanAutomate},
        {12, 1, u"", ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass},
        {13, 17, u"", ParameterInfo::kIsHidden},       {35, 4, u"", ParameterInfo::kCanAutomate},
        {53, 6, u"", ParameterInfo::kCanAutomate},     {62, 10, u"", ParameterInfo::kCanAutomate},
        {64, 3, u"", ParameterInfo::kCanAutomate},     {65, 2, u"", ParameterInfo::kCanAutomate},
        {1382, 2, u"", ParameterInfo::kCanAutomate},   {67, 5, u"", ParameterInfo::kCanAutomate},
        {1283, 5, u"", ParameterInfo::kCanAutomate},   {1277, 6, u"", ParameterInfo::kCanAutomate},
        {1280, 48, u"", ParameterInfo::kCanAutomate},  {36, 0, u"%", ParameterInfo::kCanAutomate},
    };
    for (const auto& c : cases) {
        // Turns an id back into its list position, the reverse of the rule in the id order test:
        // 1282 gives 81 + 1282 - 1274 = 89 and 1383 gives 92. It holds only for host ids, so a row
        // with another id would look up the wrong entry.
        const int position = c.id <= 80 ? static_cast<int>(c.id) : (c.id <= 1283 ? 81 + c.id - 1274 : 91 + c.id - 1382);
        const ParameterInfo info = infoAt(position);
        EXPECT_EQ(info.stepCount, c.steps) << c.id;
        EXPECT_EQ(std::u16string(info.units), c.units) << c.id;
        // The flags are compared whole, so the row for id 13 also proves that the preset parameter
        // cannot be automated.
        EXPECT_EQ(info.flags, c.flags) << c.id;
    }
    int continuous = 0, toggles = 0;
    for (int position = 0; position < 93; ++position) {
        const ParameterInfo info = infoAt(position);
        EXPECT_EQ(info.flags & (ParameterInfo::kIsList | ParameterInfo::kIsReadOnly), 0);
        // The comparisons add 0 or 1 each. With 54 continuous and 12 switches, 27 parameters are
        // left with some other step count; adding a parameter changes these totals as well as the
        // 93.
        continuous += info.stepCount == 0;
        toggles += info.stepCount == 1;
    }
    EXPECT_EQ(continuous, 54);
    EXPECT_EQ(toggles, 12);
}

TEST_F(KespParams, DefaultsAreTheStartUpPreset) {
    lake::Params preset;
    lake::loadPreset(preset, 7);
    for (int position = 0; position < 93; ++position) {
        const ParameterInfo info = infoAt(position);
        // Params is indexed by id, so info.id is used here and not the position. The two part ways
        // after 80.
        EXPECT_NEAR(info.defaultNormalizedValue, preset[static_cast<int>(info.id)], 1e-12) << info.id;
    }
    // The engine keeps floats, so a third is only near 1/3. On the tempo scale of 60 to 180 that
    // is 60 + 120 / 3 = 100, and the tiny error grows 120 times, hence the wider tolerance on the
    // plain value.
    EXPECT_NEAR(infoAt(61).defaultNormalizedValue, 1.0 / 3.0, 1e-7);
    EXPECT_NEAR(k->normalizedParamToPlain(61, infoAt(61).defaultNormalizedValue), 100.0, 1e-5);
}

TEST_F(KespParams, BusesAndContextRequirements) {
    EXPECT_EQ(k->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(k->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(k->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(k->getBusCount(kEvent, kOutput), 0);
    BusInfo bus{};
    ASSERT_EQ(k->getBusInfo(kEvent, kInput, 0, bus), kResultTrue);
    EXPECT_EQ(std::u16string(bus.name), u"MIDI");
    EXPECT_EQ(bus.channelCount, 16);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    ASSERT_EQ(k->getBusInfo(kAudio, kOutput, 0, bus), kResultTrue);
    EXPECT_EQ(std::u16string(bus.name), u"Stereo");
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(k->getProcessContextRequirements(), 0x444u);
}

TEST_F(KespParams, ValueTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several rows lie outside 0..1 on purpose. Id 1383 follows 2000 * v * v, so 0.3 gives 180 ms,
    // and -1.0 reads 0 ms because it is clamped before squaring. Ids 58 and 61 are not clamped:
    // 2.0 gives 88 * 2 = 176, 1.5 gives 60 + 1.5 * 120 = 240, and a huge value stops at the
    // largest 32-bit integer.
    const struct {
        ParamID id;
        double v;
        const char16* text;
    } cases[] = {
        {67, 0.1, u"DEEP SEA"},   {67, 1.3, u"LAGOON"},   {67, -0.5, u"LAKE"},
        {1280, 0.5, u"+0 st"},    {1280, 0.0, u"-24 st"}, {1280, 1.0, u"+24 st"}, {1280, -3.0, u"-24 st"},
        {1383, 0.3, u"180 ms"},   {1383, 1.0, u"2000 ms"}, {1383, -1.0, u"0 ms"},
        {58, 0.55, u"48"},        {58, 2.0, u"176"},      {61, 1.0 / 3.0, u"100"}, {61, 1.5, u"240"},
        {61, 1e300, u"2147483647"},
        {71, 0.5, u"On"},         {71, 0.4999, u"Off"},   {1274, 0.5, u"On"},     {78, 0.2, u"Off"},
        {13, 7.0 / 17.0, u"WELLSPRING"}, {13, 0.0, u"MOONDEW"}, {13, 1.0, u"SOUNDING"},
        {65, 0.5, u"Keys"},       {65, 1.0, u"Loop"},     {1382, 0.25, u"Legato"}, {1382, 1.0, u"Glide"},
        {66, 0.75, u"x4"},        {64, 1.0, u"4"},        {64, 0.0, u"1/2"},
        {80, 0.8, u"8"},          {1283, 1.0, u"16"},
        {14, 0.25, u"Bass"},      {35, 1.0, u"Pulse"},    {17, 0.5, u"Glass"},
        {46, 1.0 / 3.0, u"1/4"},  {53, 5.0 / 6.0, u"1/8 T"}, {47, 1.0, u"1/16"},
        {1277, 1.0, u"CUSTOM"},   {1277, 0.5, u"SHORTWAVE"},
        // Ids without texts of their own read as their parameter objects print them.
        {0, 0.5, u"50.0"},        {6, 1.0, u"100.0"},
        {62, 0.3, u"0.3000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(c.id, c.v), c.text) << c.id << " at " << c.v;
    // Every switch reads as the engine reads it: on from 0.5.
    for (ParamID id : {8u, 9u, 12u, 54u, 59u, 63u, 71u, 73u, 78u, 79u, 1274u, 1282u}) {
        // The twelve ids here are as many as the toggles counted in the flags test, so a new
        // switch belongs in both places.
        EXPECT_EQ(textOf(id, 0.5), u"On") << id;
        EXPECT_EQ(textOf(id, 1.0), u"On") << id;
        EXPECT_EQ(textOf(id, 0.49999), u"Off") << id;
        EXPECT_EQ(textOf(id, 0.0), u"Off") << id;
        EXPECT_EQ(textOf(id, -1.0), u"Off") << id;
    }

    String128 s{};
    // A NaN or an infinity is refused both for an id with its own texts (67) and for one printed
    // by its parameter object (0). Id 100 is no host parameter and gets kResultFalse instead.
    EXPECT_EQ(k->getParamStringByValue(67, nan, s), kInvalidArgument);
    EXPECT_EQ(k->getParamStringByValue(0, nan, s), kInvalidArgument);
    EXPECT_EQ(k->getParamStringByValue(0, std::numeric_limits<double>::infinity(), s), kInvalidArgument);
    EXPECT_EQ(k->getParamStringByValue(100, 0.5, s), kResultFalse);
    EXPECT_EQ(k->getParamStringByValue(0, 1e300, s), kResultOk);  // a long number, cut to the buffer
    // The buffer holds 128 characters including the terminator, which leaves 127 for the number.
    EXPECT_EQ(Steinberg::length16(s, 128), 127u);
}

TEST_F(KespParams, ValuesFromTextsNeedANumber) {
    // Reading stops after the leading number, so "150 BPM" gives (150 - 60) / 120 = 0.75, and "20"
    // lies below the range and becomes 0. Switch texts do not read back: "On" is refused for id 9
    // although the same parameter prints it.
    const struct {
        ParamID id;
        const char16* text;
        tresult result;
        double value;
    } cases[] = {
        {0, u"50", kResultTrue, 0.5},  {61, u"150 BPM", kResultTrue, 0.75}, {58, u"44", kResultTrue, 0.5},
        {61, u"20", kResultTrue, 0.0}, {9, u"On", kResultFalse, -1.0},      {0, u"abc", kResultFalse, -1.0},
        {0, u"", kResultFalse, -1.0},  {100, u"5", kResultFalse, -1.0},     {13, u"0.5", kResultTrue, 0.5},
    };
    for (const auto& c : cases) {
        // The value -1 cannot come from a successful call in this table, so finding it afterwards
        // shows that a refused text left the output untouched.
        ParamValue v = -1.0;
        std::u16string t = c.text;
        EXPECT_EQ(k->getParamValueByString(c.id, t.data(), v), c.result) << c.id;
        EXPECT_DOUBLE_EQ(v, c.value) << c.id;
    }
    EXPECT_DOUBLE_EQ(k->normalizedParamToPlain(58, 0.5), 44.0);
    EXPECT_DOUBLE_EQ(k->plainParamToNormalized(61, 180.0), 1.0);
    // An id without a parameter gets its value back unchanged.
    EXPECT_DOUBLE_EQ(k->normalizedParamToPlain(100, 0.25), 0.25);
}

TEST_F(KespParams, ReadsAndWritesGoToTheEngine) {
    EXPECT_EQ(k->setParamNormalized(81, 0.5), kInvalidArgument);  // a path point
    // Id 81 is not list position 81: the parameter at that position has id 1274, while slot 81 of
    // the engine is internal and keeps its 0.
    EXPECT_EQ(k->engine.params[81], 0.0f);
    EXPECT_EQ(k->setParamNormalized(1381, 1.0), kInvalidArgument);
    EXPECT_EQ(k->setParamNormalized(5, std::nan("")), kInvalidArgument);
    EXPECT_EQ(k->setParamNormalized(5, std::numeric_limits<double>::infinity()), kInvalidArgument);
    // The start-up value is still there, so neither the NaN nor the infinity was stored or
    // clamped.
    EXPECT_EQ(k->engine.params[5], 0.74f);

    // Finite values out of range are accepted and clamped, unlike the NaN and the infinity above.
    EXPECT_EQ(k->setParamNormalized(5, 1.7), kResultTrue);
    EXPECT_EQ(k->engine.params[5], 1.0f);
    EXPECT_EQ(k->setParamNormalized(5, 1e300), kResultTrue);  // beyond float: clamped before conversion
    EXPECT_EQ(k->engine.params[5], 1.0f);
    EXPECT_EQ(k->setParamNormalized(5, -1e300), kResultTrue);
    EXPECT_EQ(k->engine.params[5], 0.0f);
    EXPECT_EQ(k->setParamNormalized(1383, 0.25), kResultTrue);
    // 0.25 is exact in a float, so exact comparison works. One write reaches both the engine and
    // the parameter object.
    EXPECT_EQ(k->getParamNormalized(1383), 0.25);
    EXPECT_EQ(k->getParameterObject(1383)->getNormalized(), 0.25);

    // The host reads the engine, not the parameter objects.
    k->engine.params[0] = 0.125f;
    EXPECT_EQ(k->getParamNormalized(0), 0.125);
    EXPECT_EQ(k->getParamNormalized(100), 0.0);
    k->engine.params[100] = 0.5f;
    // Slot 100 now holds 0.5, yet the host still reads 0: internal slots are not exposed for
    // reading either.
    EXPECT_EQ(k->getParamNormalized(100), 0.0);

    // Preset is hidden and not automatable, but set and read by id.
    EXPECT_EQ(k->setParamNormalized(13, 3.0 / 17.0), kResultTrue);
    EXPECT_EQ(k->engine.params[13], static_cast<float>(3.0 / 17.0));
    // 3/17 has no exact float form, so the value read back is only close to the one written.
    EXPECT_NEAR(k->getParamNormalized(13), 3.0 / 17.0, 1e-7);
}

TEST_F(KespParams, InitializeLeavesTheEngineAloneAndRunsOnceUntilTerminate) {
    k->terminate();
    // terminate empties the parameter and bus lists but keeps the object and its engine, so
    // initialize can build the lists again.
    EXPECT_EQ(k->getParameterCount(), 0);
    EXPECT_EQ(k->getBusCount(kAudio, kOutput), 0);
    // Marks the engine with a value of its own. If initialize loaded a preset, the 0.9 would be
    // lost, and with it any state set before initialize.
    k->engine.params[0] = 0.9f;
    ASSERT_EQ(k->initialize(nullptr), kResultOk);
    EXPECT_EQ(k->engine.params[0], 0.9f);
    EXPECT_EQ(k->getParameterCount(), 93);
    // A second call is refused before it adds anything; otherwise the parameters and buses would
    // be listed twice.
    EXPECT_EQ(k->initialize(nullptr), kResultFalse);
    EXPECT_EQ(k->getParameterCount(), 93);
    EXPECT_EQ(k->getBusCount(kEvent, kInput), 1);
}

TEST_F(KespParams, MidiControllersMapOntoFourParameters) {
    // Only event bus 0 and channels 0 to 15 are mapped, and the channel does not affect the id.
    // Controllers 64, 1 and 11 are the sustain pedal, modulation wheel and expression; 129 is how
    // VST 3 numbers pitch bend. After a refusal the id is expected to be 0.
    const struct {
        int32 bus;
        int16 channel;
        int16 controller;
        tresult result;
        ParamID id;
    } cases[] = {
        {0, 15, 64, kResultTrue, 9},    {0, 0, 1, kResultTrue, 11},     {0, 3, 11, kResultTrue, 72},
        {0, 9, 129, kResultTrue, 10},   {0, 16, 64, kResultFalse, 0},   {1, 0, 64, kResultFalse, 0},
        {0, 0, 7, kResultFalse, 0},     {0, -1, 1, kResultFalse, 0},    {0, 0, 128, kResultFalse, 0},
        {-1, 0, 1, kResultFalse, 0},    {-2147483647 - 1, 15, 64, kResultFalse, 0},
    };
    for (const auto& c : cases) {
        ParamID id = 0;
        EXPECT_EQ(k->getMidiControllerAssignment(c.bus, c.channel, c.controller, id), c.result)
            << c.bus << " " << c.channel << " " << c.controller;
        EXPECT_EQ(id, c.id);
    }
    void* mapping = nullptr;
    // Hosts reach the mapping through queryInterface, so the returned pointer has to be the
    // IMidiMapping part of the object, as the cast from void* adjusts nothing. The query adds a
    // reference, which the release at the end gives back.
    ASSERT_EQ(k->queryInterface(IMidiMapping::iid, &mapping), kResultOk);
    ParamID id = 0;
    EXPECT_EQ(static_cast<IMidiMapping*>(mapping)->getMidiControllerAssignment(0, 2, 1, id), kResultTrue);
    EXPECT_EQ(id, 11u);
    static_cast<IMidiMapping*>(mapping)->release();
}

} // namespace
