/*
 * Checks how stored values from 0 to 1 decode into choices, toggles, tempo and beat counts, what a
 * save resets in each state format, and where groups of parameters sit in the flat Params block.
 * The tests share no state: those that need a block start from a zeroed one, fill it through
 * storeParam, loadPreset or direct indexing, and read it back directly or through the decoders.
 * The layout checks compare with literal numbers, so a moved parameter shows up here even when
 * encoding and decoding still agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/params.h"
#include "engine/transport/path_helpers.h"
#include "engine/presets.h"

namespace lake {
namespace {

// steps is the highest choice, not the number of choices: 5 steps allow 0 to 5. The product is
// rounded, so 0.2499 * 2 = 0.4998 gives 0 while 0.25 * 2 = 0.5 gives 1. NaN gives 0.
struct ListCase {
    float value;
    int steps;
    int choice;
};

TEST(ParamDecoding, ListChoicesRoundHalfUpAndClampOutside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ListCase cases[] = {
        {0.05f, 10, 1},   // Path target halfway between 0 and 1 takes the higher
        {0.1f, 5, 1},     // Water halfway
        {0.25f, 2, 1},    // Voice mode halfway
        {0.2499f, 2, 0},
        {1.0f, 10, 10},   // Path target 1.0 is the echo
        {1.0f, 17, 17},
        {7.0f / 17.0f, 17, 7},
        {0.8f, 5, 4},     // "8 bars"
        {1.0f / 3.0f, 6, 2},
        {-0.01f, 5, 0},
        {-1e30f, 48, 0},
        {1.5f, 5, 5},
        {1e30f, 10, 10},
        {nan, 5, 0},
        {0.5f, 48, 24},   // Radio tune at rest: 0 semitones
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(decodeList(c.value, c.steps), c.choice) << c.value << " of " << c.steps;
}

TEST(ParamDecoding, ToggleIsOnFromOneHalf) {
    EXPECT_TRUE(decodeToggle(0.5f));
    EXPECT_FALSE(decodeToggle(0.4999f));
    EXPECT_FALSE(decodeToggle(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(decodeToggle(1.0f));
}

TEST(ParamDecoding, TempoRoundsHalfAwayFromZero) {
    EXPECT_EQ(tempoBpm(0.0f), 60);
    // The range 0 to 1 spans 60 to 180 BPM, so 1/3 gives 60 + 120 / 3 = 100.
    EXPECT_EQ(tempoBpm(1.0f / 3.0f), 100);
    EXPECT_EQ(tempoBpm(1.0f), 180);
    EXPECT_EQ(tempoBpm(0.5f / 120.0f), 61); // 0.5 BPM above 60 rounds up
    EXPECT_EQ(tempoBpm(0.49f / 120.0f), 60);
}

TEST(ParamDecoding, StoreClampsAndDropsNonFinite) {
    Params p{};
    storeParam(p, ParamId::Level, 0.3f);
    // A non-finite value is dropped, not clamped, so the earlier 0.3 stays. Finite values beyond
    // the range are clamped instead, as 7 and -7 show below.
    storeParam(p, ParamId::Level, std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(p[ParamId::Level], 0.3f);
    storeParam(p, ParamId::Level, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(p[ParamId::Level], 0.3f);
    storeParam(p, ParamId::Level, 7.0f);
    EXPECT_EQ(p[ParamId::Level], 1.0f);
    storeParam(p, ParamId::Level, -7.0f);
    EXPECT_EQ(p[ParamId::Level], 0.0f);
    storeParam(p, kParamCount, 0.5f); // out of range: ignored, no write past the block
    storeParam(p, -1, 0.5f);
}

TEST(ParamLayout, IndicesOfGroupsAndBlocks) {
    EXPECT_EQ(ParamId::Count, 1384);
    EXPECT_EQ(ParamId::ObjectType + 3 * 7, 35);
    EXPECT_EQ(ParamId::ObjectStrength + 7, 45);
    EXPECT_EQ(ParamId::ObjectPulse + 7, 53);
    EXPECT_EQ(ParamId::PathPoints + 2 * 47 + 1, 176);
    EXPECT_EQ(ParamId::FxPathPoints + 2 * 47 + 1, 272);
    EXPECT_EQ(ParamId::RadioPathPoints + 2 * 47 + 1, 1379);
    // Block t starts at 174 + 100t. Its points begin 4 values in, and 48 x,y pairs fill the other
    // 96. Numbers outside 1 to 10 give -1, which must not be used as an index.
    EXPECT_EQ(pathBlockIndex(1), 274);
    EXPECT_EQ(pathBlockIndex(10), 1174);
    EXPECT_EQ(pathBlockIndex(10) + 99, 1273);
    EXPECT_EQ(pathBlockIndex(0), -1);
    EXPECT_EQ(pathBlockIndex(11), -1);
    // Point i of block t at 178 + 100t + 2i.
    EXPECT_EQ(pathBlockIndex(3) + BlockPoints + 2 * 5, 178 + 300 + 10);

    // Each row is target, x index, y index. Targets 2 to 9 are object slots 0 to 7, with x at 15 +
    // 3 * (target - 2), so target 9 gives 36.
    const int positions[][3] = {{1, 6, 7}, {2, 15, 16}, {9, 36, 37}, {10, 55, 56}, {11, 74, 75}, {12, 1275, 1276}};
    for (const auto& c : positions) {
        EXPECT_EQ(pathTargetXIndex(c[0]), c[1]) << c[0];
        EXPECT_EQ(pathTargetYIndex(c[0]), c[2]) << c[0];
    }
    EXPECT_EQ(pathTargetXIndex(0), -1);
    EXPECT_EQ(pathTargetXIndex(13), -1);
}

TEST(ParamLayout, PathLengthsInBeats) {
    Params p{};
    for (int length = 0; length <= 3; ++length)
        for (int stretch = 0; stretch <= 2; ++stretch) {
            p[ParamId::PathLength] = encodeList(length, 3);
            p[ParamId::PathStretch] = encodeList(stretch, 2);
            // Each step of length or stretch doubles the beats: length 3 with stretch 1 gives 2 <<
            // 4 = 32.
            EXPECT_EQ(mainPathBeats(p), 2 << (length + stretch));
        }
    const int beats[] = {2, 4, 8, 16, 32, 64};
    for (int c = 0; c <= 5; ++c)
        EXPECT_EQ(barsChoiceBeats(encodeList(c, 5)), beats[c]);
}

TEST(ParamTransients, SaveRuleDependsOnFormat) {
    Params p{};
    p[ParamId::PlayWater] = 1.0f;
    p[ParamId::Hold] = 1.0f;
    p[ParamId::PitchBend] = 0.9f;
    p[ParamId::Modulation] = 0.7f;
    p[ParamId::Expression] = 0.2f;
    p[ParamId::PathMode] = 1.0f;                        // Loop
    p[pathBlockIndex(2) + BlockMode] = 0.5f;            // Keys
    p[pathBlockIndex(4) + BlockMode] = 1.0f;            // Loop
    // The rule edits the block in place, so each format gets its own copy. Loop mode survives only
    // in the plugin stream, while Keys mode survives in both.
    Params registry = p;
    applyTransientRuleForSave(registry, StateFormat::Registry);
    Params stream = p;
    applyTransientRuleForSave(stream, StateFormat::PluginStream);
    for (const Params* s : {&registry, &stream}) {
        EXPECT_EQ((*s)[ParamId::PlayWater], 0.0f);
        EXPECT_EQ((*s)[ParamId::Hold], 0.0f);
        EXPECT_EQ((*s)[ParamId::PitchBend], 0.5f);
        EXPECT_EQ((*s)[ParamId::Modulation], 0.0f);
        EXPECT_EQ((*s)[ParamId::Expression], 1.0f);
        EXPECT_EQ((*s)[pathBlockIndex(2) + BlockMode], 0.5f);
    }
    EXPECT_EQ(registry[ParamId::PathMode], 0.0f);
    EXPECT_EQ(registry[pathBlockIndex(4) + BlockMode], 0.0f);
    EXPECT_EQ(stream[ParamId::PathMode], 1.0f);
    EXPECT_EQ(stream[pathBlockIndex(4) + BlockMode], 1.0f);
}

TEST(ParamDefaults, PresetSevenLengthsTempoAndGlide) {
    Params p{};
    loadPreset(p, 7);
    // Length choice 3 with stretch 0 gives 2 << 3 = 16 beats.
    EXPECT_EQ(mainPathBeats(p), 16);
    EXPECT_EQ(barsChoiceBeats(p[ParamId::FxBars]), 32);
    EXPECT_EQ(barsChoiceBeats(p[ParamId::RadioBars]), 32);
    EXPECT_EQ(tempoBpm(p[ParamId::Tempo]), 100);
    float g = p[ParamId::GlideTime];
    // The stored value is squared and doubled: 0.3 gives 2 * 0.09 = 0.18.
    EXPECT_NEAR(2.0f * g * g, 0.18f, 1e-6f);
    for (int i = 0; i < kParamCount; ++i)
        EXPECT_TRUE(p[i] >= 0.0f && p[i] <= 1.0f) << i;
}

} // namespace
} // namespace lake
