/*
 * Holds a chart of the eighteen presets and their paths and checks that loadPreset fills the
 * parameter block to match it. kChart gives the single values by preset number, kPaths gives the
 * path curves as functions of an angle, and loaded() hands the tests a freshly filled block. Some
 * tests compare the listed values, others check that what the chart leaves out holds its default,
 * and the rest cover index clamping and a few presets in detail. The two tables depend on each
 * other: a path that moves an object must begin at the position kChart gives that object, so they
 * have to change together.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/params.h"
#include "engine/transport/path_helpers.h"
#include "engine/presets.h"

namespace lake {
namespace {

// What each preset is, as the preset chart lists it. Choices are decoded from the block,
// so a value stored with the wrong number of steps shows up as a wrong choice.
struct ObjectRow {
    // The number behind ObjectKind: 0 is Empty, 1 is Bass and 4 is Pulse, as ChartHighlights
    // confirms by name for presets 7, 8 and 5. An Empty slot still has a position and a strength,
    // and they are compared like those of a used slot.
    int kind;
    double x, y, strength;
};
// on and reverse are compared with the raw stored value, not a decoded one, so the block has to
// hold exactly 0 or 1 for them.
struct EchoRow {
    int on;
    double x, y, level, feedback;
    int reverse;
};
// drive doubles as the horizontal position, which is why there is a y but no x. A candle path's x
// at point 0 equals it: 0.42 in preset 1.
struct CandleRow {
    int on;
    double drive, y, colour, mix;
};
// pan and proximity serve as x and y for a radio path. In preset 2 the path starts at x 0.46 and y
// 0.3 - 0.07 = 0.23, the same two values as in its row here.
struct RadioRow {
    int on;
    double pan, proximity;
    int source;
    double fog, blend;
};
struct PresetRow {
    const char* name;
    int water;
    double sound[9]; // light, drift, attack, release, space, depth, shape, pull, spray
    ObjectRow objects[3];
    // Choices from 0 to 6 for all eight slots, also those that have no entry in objects. Each is
    // stored as choice / 6.
    int pulse[8];
    EchoRow echo;
    CandleRow candle;
    RadioRow radio;
};

// The position of a row is its preset number, so the order matters. The array is sized by
// kPresetCount: a surplus row does not compile, and a preset added without a row gets a null name
// here, which makes the name test fail.
const PresetRow kChart[kPresetCount] = {
    {"MOONDEW", 2, {0.58, 0.66, 0.43, 0.73, 0.57, 0.68, 0.4, 0.63, 0.27},
     {{2, 0.73, 0.29, 0.55}, {3, 0.24, 0.69, 0.6}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.16, 0.53, 0.33, 0.53, 0}, {1, 0.42, 0.34, 0.45, 0.48}, {0, 0.5, 0.5, 0, 0, 1}},
    {"DEEP WATER", 1, {0.17, 0.2, 0.25, 0.55, 0.43, 0.97, 0.21, 0.54, 0},
     {{1, 0.49, 0.81, 0.46}, {4, 0.68, 0.44, 0.42}, {0, 0.5, 0.5, 0.81}},
     {2, 1, 4, 4, 4, 4, 4, 4},
     {1, 0.83, 0.32, 0.19, 0.48, 0}, {1, 0.42, 0.63, 0.34, 0.54}, {0, 0.5, 0.5, 0, 0, 1}},
    {"ICE RAIN", 3, {0.87, 0.21, 0.01, 0.23, 0.31, 0.94, 0.65, 0.73, 0.54},
     {{2, 0.21, 0.29, 0.67}, {2, 0.74, 0.64, 0.73}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.7, 0.84, 0.42, 0.53, 0}, {0, 0.48, 0.49, 0.54, 0.82}, {1, 0.46, 0.23, 5, 0.67, 0.23}},
    {"MIST CHOIR", 5, {0.47, 0.46, 0.77, 0.79, 0.72, 0.94, 0.35, 0.86, 0},
     {{3, 0.32, 0.58, 0.78}, {3, 0.72, 0.66, 0.55}, {1, 0.52, 0.78, 0.36}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.15, 0.22, 0.43, 0.55, 1}, {1, 0.62, 0.25, 0.4, 0.38}, {0, 0.5, 0.5, 0, 0, 1}},
    {"DRIFTWOOD", 4, {0.52, 0.13, 0.01, 0.09, 0.16, 0.83, 0.16, 0.19, 0.19},
     {{1, 0.47, 0.71, 0.64}, {2, 0.65, 0.43, 0.65}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {0, 0.8, 0.55, 0.62, 0.55, 0}, {1, 0.57, 0.96, 0.37, 0.56}, {1, 0.47, 0.54, 4, 0, 0.49}},
    {"TIDES", 4, {0.48, 0.83, 0.32, 0.5, 0.48, 0.81, 0.56, 0.57, 0.15},
     {{4, 0.18, 0.63, 0.63}, {2, 0.51, 0.72, 0.39}, {4, 0.8, 0.42, 0.57}},
     {2, 4, 3, 4, 4, 4, 4, 4},
     {1, 0.66, 0.81, 0.37, 0.54, 0}, {1, 0.39, 0.39, 0.3, 0.58}, {0, 0.5, 0.5, 0, 0, 1}},
    {"DAYBREAK", 2, {0.87, 0.31, 0.23, 0.58, 0.72, 0.39, 0.63, 0.43, 0.12},
     {{3, 0.33, 0.49, 0.49}, {2, 0.59, 0.69, 0.49}, {3, 0.81, 0.8, 0.34}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.11, 0.63, 0.28, 0.66, 0}, {0, 0.48, 0.49, 0.54, 0.82}, {0, 0.5, 0.5, 0, 0, 1}},
    {"WELLSPRING", 0, {0.5, 0.18, 0.04, 0.46, 0.28, 0.9, 0.48, 0.56, 0.06},
     {{0, 0.5, 0.5, 0.81}, {0, 0.5, 0.5, 0.81}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {0, 0.8, 0.55, 0.62, 0.55, 0}, {0, 0.48, 0.49, 0.54, 0.82}, {0, 0.5, 0.5, 0, 0, 1}},
    {"ORBIT", 1, {0.51, 0.59, 0.14, 0.6, 0.37, 0.81, 0.72, 0.81, 0.16},
     {{1, 0.721, 0.52, 0.54}, {0, 0.5, 0.5, 0.81}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.13, 0.76, 0.32, 0.55, 0}, {1, 0.52, 0.49, 0.6, 0.53}, {0, 0.5, 0.5, 0, 0, 1}},
    {"UNDERTOW", 5, {0.59, 0.18, 0.02, 0.22, 0.33, 0.9, 0.86, 0.72, 0.18},
     {{2, 0.29, 0.78, 0.57}, {4, 0.69, 0.49, 0.43}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.73, 0.33, 0.69, 0.64, 1}, {0, 0.48, 0.49, 0.54, 0.82}, {0, 0.5, 0.5, 0, 0, 1}},
    {"BEACON", 0, {0.75, 0.41, 0.12, 0.33, 0.46, 0.89, 0.45, 0.48, 0.32},
     {{2, 0.55, 0.66, 0.62}, {0, 0.5, 0.5, 0.81}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.22, 0.6, 0.48, 0.62, 0}, {1, 0.36, 0.42, 0.6, 0.41}, {0, 0.5, 0.5, 0, 0, 1}},
    {"BLACK SEA", 1, {0.31, 0.25, 0.29, 0.69, 0.7, 0.42, 0.49, 0.29, 0},
     {{1, 0.49, 0.76, 0.3}, {4, 0.73, 0.52, 0.34}, {3, 0.24, 0.46, 0.28}},
     {2, 2, 4, 4, 4, 4, 4, 4},
     {1, 0.66, 0.18, 0.35, 0.54, 1}, {1, 0.43, 0.38, 0.26, 0.64}, {1, 0.23, 0.145, 3, 0.81, 0.31}},
    {"PRESSURE", 1, {0.46, 0.065, 0.1, 0.17, 0.035, 0.89, 0.81, 0.77, 0},
     {{1, 0.49, 0.88, 0.245}, {2, 0.65, 0.73, 0.16}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {0, 0.8, 0.55, 0.62, 0.55, 0}, {1, 0.71, 1, 0.49, 0.81}, {1, 0.5, 0.64, 2, 0.055, 0.6}},
    {"ARC LIGHT", 4, {0.34, 0.51, 0.224, 0.335, 0.37, 0.69, 0.32, 0.3, 0},
     {{2, 0.32, 0.696, 0.29}, {4, 0.68, 0.55, 0.15}, {0, 0.5, 0.5, 0.81}},
     {2, 1, 4, 4, 4, 4, 4, 4},
     {1, 0.82, 0.5, 0.32, 0.43, 0}, {1, 0.6, 0.8, 0.58, 0.64}, {0, 0.5, 0.5, 0, 0, 1}},
    {"SEA OF CLOUDS", 2, {0.32, 0.38, 0.79, 0.79, 0.76, 0.42, 0.34, 0.22, 0},
     {{3, 0.495, 0.74, 0.57}, {2, 0.87, 0.21, 0.075}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.105, 0.19, 0.26, 0.46, 1}, {1, 0.62, 0.235, 0.33, 0.51}, {1, 0.42, 0.44, 1, 0.86, 0.46}},
    {"SNOWLIGHT", 3, {0.53, 0.08, 0.15, 0.54, 0.6, 0.94, 0.5, 0.18, 0},
     {{2, 0.68, 0.39, 0.23}, {3, 0.29, 0.65, 0.116}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.235, 0.18, 0.3, 0.49, 0}, {0, 0.22, 0.24, 0.54, 0.82}, {1, 0.51, 0.51, 0, 0.21, 0.42}},
    {"DISTANT CHOIR", 5, {0.42, 0.22, 0.65, 0.82, 0.81, 0.76, 0.43, 0.69, 0},
     {{3, 0.32, 0.48, 0.44}, {3, 0.7, 0.68, 0.45}, {0, 0.5, 0.5, 0.81}},
     {2, 4, 4, 4, 4, 4, 4, 4},
     {1, 0.84, 0.25, 0.29, 0.57, 1}, {0, 0.19, 0.15, 0.8, 0.82}, {0, 0.5, 0.5, 0, 0, 1}},
    {"SOUNDING", 0, {0.73, 0.37, 0.107, 0.3, 0.42, 0.9, 0.48, 0.56, 0.026},
     {{1, 0.49, 0.79, 0.66}, {4, 0.23, 0.45, 0.37}, {2, 0.71, 0.55, 0.48}},
     {2, 1, 4, 4, 4, 4, 4, 4},
     {1, 0.85, 0.5, 0.54, 0.58, 0}, {0, 0.69, 0.31, 0.38, 0.82}, {0, 0.5, 0.5, 0, 0, 1}},
};

// The 0x7f bytes make every float about 3.4e38, far outside 0 to 1, so a value that loadPreset
// leaves unwritten fails the range check instead of passing as a zero. The index is handed on
// unchanged, which lets the clamping test use this helper with numbers outside the chart.
Params loaded(int index) {
    Params p;
    std::memset(p.values, 0x7f, sizeof(p.values)); // anything but the preset
    loadPreset(p, index);
    return p;
}

TEST(Presets, NamesAreClampedToTheEighteen) {
    for (int i = 0; i < kPresetCount; ++i)
        EXPECT_STREQ(presetName(i), kChart[i].name) << i;
    // Numbers below 0 give the first name and numbers above 17 the last. The INT limits cover the
    // values where arithmetic on the index before the clamp could overflow.
    EXPECT_STREQ(presetName(-1), "MOONDEW");
    EXPECT_STREQ(presetName(INT_MIN), "MOONDEW");
    EXPECT_STREQ(presetName(18), "SOUNDING");
    EXPECT_STREQ(presetName(INT_MAX), "SOUNDING");
    // EXPECT_EQ on two char pointers compares the addresses and not the text, so both calls must
    // return the same storage.
    EXPECT_EQ(presetName(3), presetName(3)); // static strings
}

TEST(Presets, EveryPresetMatchesTheChart) {
    for (int i = 0; i < kPresetCount; ++i) {
        SCOPED_TRACE(kChart[i].name);
        const PresetRow& r = kChart[i];
        Params p = loaded(i);
        EXPECT_EQ(decodeList(p[ParamId::Water], 5), r.water);
        // These indices must stay in the column order of PresetRow::sound, because the loop pairs
        // the two by position alone.
        const int soundIndex[9] = {ParamId::Light, ParamId::Drift, ParamId::Attack, ParamId::Release, ParamId::Space,
                                   ParamId::Depth, ParamId::Shape, ParamId::Pull, ParamId::Spray};
        for (int k = 0; k < 9; ++k)
            EXPECT_FLOAT_EQ(p[soundIndex[k]], static_cast<float>(r.sound[k])) << soundIndex[k];
        for (int k = 0; k < kObjectSlots; ++k) {
            // The chart lists three objects per preset. Slots 3 to 7 are checked against the
            // values of an empty slot, so an object that turns up there is caught too.
            ObjectRow o = k < 3 ? r.objects[k] : ObjectRow{0, 0.5, 0.5, 0.81};
            EXPECT_EQ(static_cast<int>(objectKindOf(p, k)), o.kind) << "slot " << k;
            EXPECT_FLOAT_EQ(p[ParamId::ObjectX + 3 * k], static_cast<float>(o.x)) << "slot " << k;
            EXPECT_FLOAT_EQ(p[ParamId::ObjectY + 3 * k], static_cast<float>(o.y)) << "slot " << k;
            EXPECT_FLOAT_EQ(p[ParamId::ObjectStrength + k], static_cast<float>(o.strength)) << "slot " << k;
            EXPECT_EQ(decodeList(p[ParamId::ObjectPulse + k], 6), r.pulse[k]) << "slot " << k;
            // Decoding alone would accept a nearby value: 0.35 * 6 = 2.1 still reads as choice 2.
            // This line also requires the stored fraction itself, here 2 / 6.
            EXPECT_FLOAT_EQ(p[ParamId::ObjectPulse + k], r.pulse[k] / 6.0f) << "slot " << k;
        }
        // Switches are compared exactly since 0 and 1 have exact float values. The decimals around
        // them use EXPECT_FLOAT_EQ, which allows a few units in the last place.
        EXPECT_EQ(p[ParamId::EchoOn], static_cast<float>(r.echo.on));
        EXPECT_FLOAT_EQ(p[ParamId::EchoX], static_cast<float>(r.echo.x));
        EXPECT_FLOAT_EQ(p[ParamId::EchoY], static_cast<float>(r.echo.y));
        EXPECT_FLOAT_EQ(p[ParamId::EchoLevel], static_cast<float>(r.echo.level));
        EXPECT_FLOAT_EQ(p[ParamId::Feedback], static_cast<float>(r.echo.feedback));
        EXPECT_EQ(p[ParamId::Reverse], static_cast<float>(r.echo.reverse));
        EXPECT_EQ(p[ParamId::FxOn], static_cast<float>(r.candle.on));
        EXPECT_FLOAT_EQ(p[ParamId::FxDrive], static_cast<float>(r.candle.drive));
        EXPECT_FLOAT_EQ(p[ParamId::FxY], static_cast<float>(r.candle.y));
        EXPECT_FLOAT_EQ(p[ParamId::FxColor], static_cast<float>(r.candle.colour));
        EXPECT_FLOAT_EQ(p[ParamId::FxMix], static_cast<float>(r.candle.mix));
        EXPECT_EQ(p[ParamId::RadioOn], static_cast<float>(r.radio.on));
        EXPECT_FLOAT_EQ(p[ParamId::RadioPan], static_cast<float>(r.radio.pan));
        EXPECT_FLOAT_EQ(p[ParamId::RadioProximity], static_cast<float>(r.radio.proximity));
        EXPECT_EQ(decodeList(p[ParamId::RadioSource], 6), r.radio.source);
        EXPECT_FLOAT_EQ(p[ParamId::RadioFog], static_cast<float>(r.radio.fog));
        EXPECT_FLOAT_EQ(p[ParamId::RadioBlend], static_cast<float>(r.radio.blend));
        // The block records which preset it came from, scaled by the highest number 17: preset 7
        // is stored as 7 / 17, which decodes with 17 steps back to 7.
        EXPECT_FLOAT_EQ(p[ParamId::Preset], i / 17.0f);
    }
}

TEST(Presets, SharedValuesAndRangeInEveryPreset) {
    struct Shared {
        int index;
        float value;
    };
    // These values do not vary between presets, so they have no column in the chart. PathLength
    // 1.0 is choice 3 of 3, which leaves PathStretch to set the main path's length: 16, 32 or 64
    // beats.
    const Shared shared[] = {
        {ParamId::Level, 0.74f},      {ParamId::Tempo, 1.0f / 3.0f}, {ParamId::PlayWater, 0.0f},
        {ParamId::Hold, 0.0f},        {ParamId::Modulation, 0.0f},   {ParamId::Bypass, 0.0f},
        {ParamId::PitchBend, 0.5f},   {ParamId::Expression, 1.0f},   {ParamId::Drops, 1.0f},
        {ParamId::PathLength, 1.0f},  {ParamId::PathMode, 0.0f},     {ParamId::VoiceMode, 0.0f},
        {ParamId::GlideTime, 0.3f},   {ParamId::FxBypass, 0.0f},     {ParamId::RadioTune, 0.5f},
        {ParamId::RadioScan, 0.5f},   {ParamId::WaterX, 0.5f},       {ParamId::WaterY, 0.5f},
        {ParamId::HasTape, 0.0f},
    };
    for (int i = 0; i < kPresetCount; ++i) {
        Params p = loaded(i);
        for (const Shared& s : shared)
            EXPECT_EQ(p[s.index], s.value) << "preset " << i << " index " << s.index;
        // Both comparisons are false for NaN, so this rejects NaN as well as the filler from
        // loaded(). ASSERT ends the test at the first bad value instead of printing one message
        // for each index.
        for (int k = 0; k < kParamCount; ++k)
            ASSERT_TRUE(p[k] >= 0.0f && p[k] <= 1.0f) << "preset " << i << " index " << k;
        // Mode 0 is required in every block, whether or not the preset uses it; the main path's
        // mode is covered by the shared list above.
        for (int t = 1; t <= kPathBlocks; ++t)
            EXPECT_EQ(decodeList(p[pathBlockIndex(t) + BlockMode], 2), 0) << "preset " << i;
    }
}

// Preset 7 is the default column of the parameter table: the host parameters at their
// defaults and every other value 0, whatever the block held before.
TEST(Presets, WellspringIsTheDefaultColumn) {
    Params expected;
    std::memset(expected.values, 0, sizeof(expected.values));
    struct Default {
        int index;
        float value;
    };
    // Plain numbers stand here instead of ParamId names, so the test ties each default to its
    // place in the block as well as to its value. Index 13 holds the preset's own number, 7 / 17.
    const Default defaults[] = {
        {0, 0.5f},    {1, 0.18f},  {2, 0.04f},   {3, 0.46f},   {4, 0.28f},   {5, 0.74f},
        {6, 0.5f},    {7, 0.5f},   {10, 0.5f},   {13, 7.0f / 17.0f},
        {55, 0.8f},   {56, 0.55f}, {57, 0.62f},  {58, 0.55f},  {60, 0.06f},  {61, 1.0f / 3.0f},
        {64, 1.0f},   {68, 0.9f},  {69, 0.48f},  {70, 0.56f},  {71, 1.0f},   {72, 1.0f},
        {74, 0.48f},  {75, 0.49f}, {76, 0.54f},  {77, 0.82f},  {80, 0.8f},
        {1275, 0.5f}, {1276, 0.5f}, {1279, 1.0f}, {1280, 0.5f}, {1281, 0.5f}, {1283, 0.8f},
        {1383, 0.3f},
    };
    for (const Default& d : defaults)
        expected[d.index] = d.value;
    // Positions are three apart because type, x and y are interleaved from index 14; the type is
    // left at 0, which means Empty. Strengths and pulses are contiguous runs, so slot 7 uses 36,
    // 37, 45 and 53.
    for (int k = 0; k < kObjectSlots; ++k) {
        expected[15 + 3 * k] = 0.5f;
        expected[16 + 3 * k] = 0.5f;
        expected[38 + k] = 0.81f;
        // Pulse choice 2 of 6 for slot 0 and choice 4 of 6 for the other slots, the same as the 2,
        // 4, 4... in the chart row.
        expected[46 + k] = k == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
    }
    Params p = loaded(7);
    // Each index is compared exactly, including those left at 0 above, so a stray write anywhere
    // in the block is reported with its index.
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_EQ(p[i], expected[i]) << i;
    EXPECT_STREQ(presetName(7), "WELLSPRING");
}

TEST(Presets, IndexIsClampedAndTheBlockReturned) {
    Params p;
    // Comparing addresses shows that the result refers to the caller's own block and not to a
    // copy.
    EXPECT_EQ(&loadPreset(p, 3), &p);
    Params a = loaded(-1), b = loaded(0);
    // This compares bits, so even 0 and -0 would differ. Both blocks began with the same filler,
    // which means a value left unwritten would match here; the range test is what catches that.
    EXPECT_EQ(std::memcmp(a.values, b.values, sizeof(a.values)), 0);
    Params c = loaded(18), d = loaded(17), e = loaded(INT_MAX);
    EXPECT_EQ(std::memcmp(c.values, d.values, sizeof(c.values)), 0);
    EXPECT_EQ(std::memcmp(e.values, d.values, sizeof(e.values)), 0);
    // The clamped number is stored, not the requested one: 18 becomes 17, and 17 / 17 is 1.
    EXPECT_EQ(c[ParamId::Preset], 1.0f);
    EXPECT_EQ(loaded(INT_MIN)[ParamId::Preset], 0.0f);
}

// The paths of the chart: where each lives, its settings, its shape and its point 0.
enum class Place { Main, Candle, Radio, Own };
struct PathRow {
    int preset;
    Place place;
    int target;       // main path and own path: the target
    int lengthChoice; // main: stretch 0..2; others: bars 0..5
    // x and y take the angle in radians and return a position in the block's 0 to 1 range. They
    // are plain function pointers, so the lambdas in the table cannot capture anything.
    double (*x)(double);
    double (*y)(double);
};

// A preset may have several rows but at most one for each place; UnlistedPathsAreEmpty remembers a
// single own target per preset, so a second Own row would make the first one's block count as
// unlisted. At angle 0 a row gives the start of its path: for preset 8 on the main path that is
// 0.5 + 0.221 = 0.721 and 0.52, the position of slot 0 in ORBIT. Target 0 in the Candle and Radio
// rows is a filler that is not read.
const PathRow kPaths[] = {
    {1, Place::Candle, 0, 5, [](double t) { return 0.42 + 0.22 * std::sin(t); }, [](double t) { return 0.525 + 0.105 * std::cos(t); }},
    {2, Place::Main, 10, 1, [](double t) { return 0.7 - 0.25 * std::sin(t); }, [](double) { return 0.84; }},
    {2, Place::Radio, 0, 5, [](double t) { return 0.46 + 0.15 * std::sin(t); }, [](double t) { return 0.3 - 0.07 * std::cos(t); }},
    {3, Place::Main, 2, 2, [](double t) { return 0.32 + 0.115 * std::sin(t); }, [](double t) { return 0.425 + 0.155 * std::cos(t); }},
    {5, Place::Candle, 0, 4, [](double t) { return 0.39 + 0.13 * std::sin(t); }, [](double t) { return 0.485 - 0.095 * std::cos(t); }},
    {6, Place::Main, 3, 1, [](double t) { return 0.59 + 0.13 * std::sin(t); }, [](double t) { return 0.43 + 0.26 * std::cos(t); }},
    {8, Place::Main, 2, 0, [](double t) { return 0.5 + 0.221 * std::cos(t); }, [](double t) { return 0.52 + 0.28 * std::sin(t); }},
    {8, Place::Candle, 0, 4, [](double t) { return 0.52 + 0.055 * std::sin(t); }, [](double t) { return 0.53 - 0.04 * std::cos(t); }},
    {9, Place::Main, 10, 1, [](double t) { return 0.73 - 0.15 * std::sin(t); }, [](double) { return 0.33; }},
    {10, Place::Main, 1, 0, [](double t) { return 0.5 + 0.34 * std::cos(t); }, [](double t) { return 0.52 + 0.28 * std::sin(2 * t); }},
    {10, Place::Candle, 0, 5, [](double t) { return 0.36 + 0.18 * std::sin(t); }, [](double t) { return 0.31 + 0.11 * std::cos(t); }},
    {11, Place::Candle, 0, 5, [](double t) { return 0.43 + 0.09 * std::sin(t); }, [](double t) { return 0.285 + 0.095 * std::cos(t); }},
    {11, Place::Radio, 0, 5, [](double t) { return 0.23 + 0.105 * std::sin(t); }, [](double t) { return 0.185 - 0.04 * std::cos(t); }},
    {13, Place::Main, 2, 1, [](double t) { return 0.32 + 0.13 * std::sin(t); }, [](double t) { return 0.556 + 0.14 * std::cos(t); }},
    {14, Place::Main, 2, 2, [](double t) { return 0.495 + 0.317 * std::sin(t); }, [](double t) { return 0.52 + 0.22 * std::cos(t) - 0.133 * std::sin(2 * t); }},
    {14, Place::Candle, 0, 4, [](double t) { return 0.62 + 0.08 * std::sin(t); }, [](double t) { return 0.175 + 0.06 * std::cos(t); }},
    {14, Place::Radio, 0, 5, [](double t) { return 0.42 + 0.115 * std::sin(t); }, [](double t) { return 0.52 - 0.08 * std::cos(t); }},
    {15, Place::Main, 10, 2, [](double t) { return 0.235 + 0.13 * std::sin(t); }, [](double) { return 0.18; }},
    {16, Place::Main, 1, 1, [](double t) { return 0.5 - 0.245 * std::cos(t + 0.6); }, [](double t) { return 0.53 - 0.158 * std::sin(t) + 0.074 * std::cos(2 * t + 0.5); }},
    {16, Place::Own, 3, 5, [](double t) { return 0.7 - 0.12 * std::sin(t); }, [](double t) { return 0.535 + 0.145 * std::cos(t); }},
    {17, Place::Main, 4, 1, [](double t) { return 0.71 - 0.1 * std::sin(t); }, [](double t) { return 0.42 + 0.13 * std::cos(t); }},
};

// Returns the index of point 0's x; point i then has its x at 2 * i and its y right after it. Only
// Own uses the target, which must be from 1 to 10 there, because pathBlockIndex gives -1 for other
// numbers.
int pointsOf(Place place, int target) {
    switch (place) {
    case Place::Main: return ParamId::PathPoints;
    case Place::Candle: return ParamId::FxPathPoints;
    case Place::Radio: return ParamId::RadioPathPoints;
    case Place::Own: return pathBlockIndex(target) + BlockPoints;
    }
    // Every enumerator returns above, so only a number cast to Place from outside the enum gets
    // this far.
    return -1;
}

TEST(Presets, PathsHaveTheirShapesAndSettings) {
    for (const PathRow& r : kPaths) {
        SCOPED_TRACE(testing::Message() << "preset " << r.preset << " place " << static_cast<int>(r.place));
        Params p = loaded(r.preset);
        int base = pointsOf(r.place, r.target);
        for (int i = 0; i < kPathPoints; ++i) {
            // Dividing by 48 and not 47 keeps the last point one step short of the full turn, so
            // the start is not stored twice. Point 12 lies at a quarter turn: in preset 8 the main
            // path is there at 0.5 and 0.52 + 0.28 = 0.8. The divisor has to agree with
            // kPathPoints.
            double theta = 2.0 * 3.14159265358979323846 * i / 48.0;
            // The curve is computed in double but stored as float, so the tolerance has to absorb
            // the rounding of the stored value.
            EXPECT_NEAR(p[base + 2 * i], r.x(theta), 1e-6) << "point " << i;
            EXPECT_NEAR(p[base + 2 * i + 1], r.y(theta), 1e-6) << "point " << i;
        }
        switch (r.place) {
        case Place::Main:
            EXPECT_EQ(mainPathTargetChoice(p), r.target);
            EXPECT_EQ(mainPathTarget(p), r.target);
            EXPECT_EQ(p[ParamId::PathOn], 1.0f);
            // Length is the same in all main paths, so lengthChoice holds only the stretch here:
            // choice 1 means 2 << (3 + 1) = 32 beats.
            EXPECT_EQ(decodeList(p[ParamId::PathLength], 3), 3);
            EXPECT_EQ(decodeList(p[ParamId::PathStretch], 2), r.lengthChoice);
            // Halves are exact in float, so the stored value can be compared directly. That is
            // stricter than the decoded choice, which would also read 0.3 as 1.
            EXPECT_EQ(p[ParamId::PathStretch], r.lengthChoice / 2.0f);
            EXPECT_EQ(decodeList(p[ParamId::PathMode], 2), 0);
            break;
        case Place::Candle:
            EXPECT_EQ(p[ParamId::FxPath], 1.0f);
            EXPECT_EQ(p[ParamId::FxPathHasPoints], 1.0f);
            // For Candle, Radio and Own the choice runs from 0 to 5 and doubles the beats each
            // time: 4 means 32 beats and 5 means 64.
            EXPECT_EQ(decodeList(p[ParamId::FxBars], 5), r.lengthChoice);
            break;
        case Place::Radio:
            EXPECT_EQ(p[ParamId::RadioPath], 1.0f);
            EXPECT_EQ(p[ParamId::RadioPathHasPoints], 1.0f);
            EXPECT_EQ(decodeList(p[ParamId::RadioBars], 5), r.lengthChoice);
            break;
        // An own path keeps its settings inside its block, next to its points, so they are read
        // relative to the block's start and not through ParamId.
        case Place::Own: {
            int b = pathBlockIndex(r.target);
            EXPECT_EQ(p[b + BlockHasPath], 1.0f);
            EXPECT_EQ(p[b + BlockOn], 1.0f);
            EXPECT_EQ(p[b + BlockMode], 0.0f);
            EXPECT_EQ(decodeList(p[b + BlockLength], 5), r.lengthChoice);
            break;
        }
        }
    }
}

// A path that moves an object starts at that object's stored position, so nothing jumps
// when a preset's path starts; the pointer dot (target 1) is not an object.
TEST(Presets, PathsStartAtTheirObjects) {
    for (const PathRow& r : kPaths) {
        Params p = loaded(r.preset);
        // Candle and Radio rows carry no usable target, so their fixed numbers 11 and 12 are
        // filled in to find the position they move.
        int target = r.place == Place::Candle ? 11 : (r.place == Place::Radio ? 12 : r.target);
        if (target == 1)
            continue;
        int base = pointsOf(r.place, r.target);
        int xi = pathTargetXIndex(target);
        // Both sides are stored floats that may have been rounded on different routes, so a tiny
        // difference is allowed. It is tighter than the tolerance of the shape test because a gap
        // here would be a jump. Reading xi + 1 relies on y following x directly, which holds for
        // every target.
        EXPECT_NEAR(p[base], p[xi], 2e-7) << "preset " << r.preset << " target " << target;
        EXPECT_NEAR(p[base + 1], p[xi + 1], 2e-7) << "preset " << r.preset << " target " << target;
        // Target 12 is exempt from the existence check; any other target moved by a path must
        // exist in the preset that moves it.
        EXPECT_TRUE(pathTargetExists(p, target) || target == 12) << "preset " << r.preset;
    }
}

// Everything the chart does not list stays 0: points, blocks and path switches.
TEST(Presets, UnlistedPathsAreEmpty) {
    for (int i = 0; i < kPresetCount; ++i) {
        Params p = loaded(i);
        bool listed[4] = {};
        // 0 means that the preset has no path of its own, which cannot clash with a real target
        // because blocks are numbered from 1.
        int ownTarget = 0;
        for (const PathRow& r : kPaths)
            if (r.preset == i) {
                listed[static_cast<int>(r.place)] = true;
                if (r.place == Place::Own)
                    ownTarget = r.target;
            }
        // Covers x and y of every point, hence twice kPathPoints. It captures p by reference and
        // so reads the preset of the current pass.
        auto pointsZero = [&](int base) {
            for (int k = 0; k < 2 * kPathPoints; ++k)
                if (p[base + k] != 0.0f)
                    return false;
            return true;
        };
        if (!listed[0]) {
            EXPECT_TRUE(pointsZero(ParamId::PathPoints)) << i;
            EXPECT_EQ(p[ParamId::PathTarget], 0.0f) << i;
            EXPECT_EQ(p[ParamId::PathOn], 0.0f) << i;
            EXPECT_EQ(p[ParamId::PathStretch], 0.0f) << i;
        }
        if (!listed[1]) {
            EXPECT_TRUE(pointsZero(ParamId::FxPathPoints)) << i;
            EXPECT_EQ(p[ParamId::FxPath], 0.0f) << i;
            EXPECT_EQ(p[ParamId::FxPathHasPoints], 0.0f) << i;
            // The bar counts are the exception to the zeros: without a path they keep the default
            // 0.8, which is choice 4 of 5, or 32 beats. RadioBars below does the same.
            EXPECT_EQ(p[ParamId::FxBars], 0.8f) << i;
        }
        if (!listed[2]) {
            EXPECT_TRUE(pointsZero(ParamId::RadioPathPoints)) << i;
            EXPECT_EQ(p[ParamId::RadioPath], 0.0f) << i;
            EXPECT_EQ(p[ParamId::RadioPathHasPoints], 0.0f) << i;
            EXPECT_EQ(p[ParamId::RadioBars], 0.8f) << i;
        }
        for (int t = 1; t <= kPathBlocks; ++t) {
            // Only the listed block is skipped, such as block 3 in preset 16. In the others all
            // values must be 0, settings as well as points.
            if (t == ownTarget)
                continue;
            for (int k = 0; k < kPathBlockSize; ++k)
                ASSERT_EQ(p[pathBlockIndex(t) + k], 0.0f) << "preset " << i << " block " << t;
        }
    }
}

TEST(Presets, ChartHighlights) {
    // Preset 8 rides its BASS stone (slot 0) on the main path.
    Params p8 = loaded(8);
    // Target 2 is slot 0, since object targets start at 2.
    EXPECT_EQ(mainPathTarget(p8), 2);
    EXPECT_EQ(objectKindOf(p8, 0), ObjectKind::Bass);
    EXPECT_TRUE(findPathInMode(p8, 0));
    // Preset 16: the pointer dot on the main path and slot 1 on its own path at once.
    Params p16 = loaded(16);
    EXPECT_EQ(mainPathTarget(p16), 1);
    PathBinding b{};
    // The main path of this preset is bound to target 1, so asking for target 3 has to find the
    // path in that target's own block, with isMain false.
    resolvePathTarget(b, p16, 3);
    EXPECT_TRUE(b.hasPath);
    EXPECT_FALSE(b.isMain);
    // Presets 2, 9 and 15 run the echo strider along a level line.
    for (int i : {2, 9, 15}) {
        Params p = loaded(i);
        EXPECT_EQ(mainPathTarget(p), 10) << i;
        EXPECT_TRUE(decodeToggle(p[ParamId::EchoOn])) << i;
        // Starts at 1 because each y is compared with that of point 0. The comparison can be
        // exact: the y function of these rows is a constant, so every point stores the same float.
        for (int k = 1; k < kPathPoints; ++k)
            ASSERT_EQ(p[ParamId::PathPoints + 2 * k + 1], p[ParamId::PathPoints + 1]) << i;
    }
    // Preset 5 has two PULSE lilies, the second at "3/16"; preset 7 has no object.
    Params p5 = loaded(5);
    EXPECT_EQ(objectKindOf(p5, 0), ObjectKind::Pulse);
    EXPECT_EQ(objectKindOf(p5, 2), ObjectKind::Pulse);
    // Slot 2 holds 3 / 6 = 0.5, which decodes to choice 3, while the other slots have 2 or 4 in
    // the chart.
    EXPECT_EQ(decodeList(p5[ParamId::ObjectPulse + 2], 6), 3);
    Params p7 = loaded(7);
    for (int k = 0; k < kObjectSlots; ++k)
        EXPECT_EQ(objectKindOf(p7, k), ObjectKind::Empty);
}

} // namespace
} // namespace lake
