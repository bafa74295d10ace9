#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "engine/transport/path_helpers.h"

namespace lake {
namespace {

Params block() {
    Params p{};
    return p;
}

TEST(PathHelpers, IndexMappingTable) {
    // Where a target's position lives.
    const int xIndex[13] = {-1, 6, 15, 18, 21, 24, 27, 30, 33, 36, 55, 74, 1275};
    for (int t = 0; t <= 12; ++t) {
        EXPECT_EQ(pathTargetXIndex(t), xIndex[t]) << t;
        EXPECT_EQ(pathTargetYIndex(t), xIndex[t] < 0 ? -1 : xIndex[t] + 1) << t;
    }
    EXPECT_EQ(pathTargetXIndex(13), -1);
    // Own blocks: HasPath 174 + 100t, On +1, Mode +2, Length +3, points +4.
    for (int t = 1; t <= 10; ++t) {
        Params p = block();
        PathBinding b{};
        p[174 + 100 * t] = 1.0f;
        p[ParamId::PathTarget] = encodeList(t == 1 ? 2 : 1, 10); // the main path has another target
        resolvePathTarget(b, p, t);
        EXPECT_EQ(b.target, t);
        EXPECT_EQ(b.pointsIndex, 178 + 100 * t);
        EXPECT_EQ(b.onIndex, 175 + 100 * t);
        EXPECT_EQ(b.modeIndex, 176 + 100 * t);
        EXPECT_EQ(b.lengthIndex, 177 + 100 * t);
        EXPECT_TRUE(b.hasPath);
        EXPECT_FALSE(b.isMain);
    }
    EXPECT_EQ(pathBlockIndex(1), 274);
    EXPECT_EQ(pathBlockIndex(10), 1174);
    EXPECT_EQ(pathBlockIndex(0), -1);
    EXPECT_EQ(pathBlockIndex(11), -1);
}

TEST(PathHelpers, MainPathTargetAndTheImpliedCandle) {
    Params p = block();
    EXPECT_EQ(mainPathTarget(p), 0);
    p[ParamId::FxOn] = 1.0f;
    p[ParamId::FxPath] = 1.0f;
    EXPECT_EQ(mainPathTarget(p), 11); // no own candle points: the main path moves the candle
    p[ParamId::FxPathHasPoints] = 1.0f;
    EXPECT_EQ(mainPathTarget(p), 0);  // the candle follows its own path
    p[ParamId::PathTarget] = 0.05f;   // halfway rounds up
    EXPECT_EQ(mainPathTarget(p), 1);
    p[ParamId::PathTarget] = 1.0f;
    EXPECT_EQ(mainPathTarget(p), 10);
    p[ParamId::PathTarget] = std::numeric_limits<float>::quiet_NaN();
    p[ParamId::FxPathHasPoints] = 0.0f;
    EXPECT_EQ(mainPathTarget(p), 11); // a NaN counts as no target
    p[ParamId::PathOn] = 0.0f;
    p[ParamId::PathTarget] = 0.3f;
    EXPECT_EQ(mainPathTarget(p), 3); // claimed even while paused
}

TEST(PathHelpers, ResolveCasesAndClampedTargets) {
    Params p = block();
    PathBinding b{};
    // The main path is free: a path drawn now for 4 goes into it.
    resolvePathTarget(b, p, 4);
    EXPECT_TRUE(b.isMain);
    EXPECT_FALSE(b.hasPath);
    EXPECT_EQ(b.pointsIndex, 81);
    EXPECT_EQ(b.onIndex, 63);
    EXPECT_EQ(b.modeIndex, 65);
    EXPECT_EQ(b.lengthIndex, 64);
    // HasPath 0.25 (a length chosen, nothing drawn) is no path.
    p[174 + 400] = 0.25f;
    resolvePathTarget(b, p, 4);
    EXPECT_TRUE(b.isMain);
    EXPECT_FALSE(b.hasPath);
    // The main path drives 4: it wins over the own block.
    p[174 + 400] = 1.0f;
    p[ParamId::PathTarget] = 0.4f;
    resolvePathTarget(b, p, 4);
    EXPECT_TRUE(b.isMain);
    EXPECT_TRUE(b.hasPath);
    // The main path drives another target and 5 has no own path.
    resolvePathTarget(b, p, 5);
    EXPECT_FALSE(b.isMain);
    EXPECT_FALSE(b.hasPath);
    EXPECT_EQ(b.pointsIndex, 178 + 500);
    // Targets outside 1..10 answer for 1 or 10.
    resolvePathTarget(b, p, 0);
    EXPECT_EQ(b.target, 1);
    resolvePathTarget(b, p, 15);
    EXPECT_EQ(b.target, 10);
}

TEST(PathHelpers, FindPathInModeIgnoresPathsThatCannotRun) {
    Params p = block();
    const int keys = 1, loop = 2;
    // A Keys path on an empty object slot (target 2).
    p[274 + 100] = 1.0f;
    p[275 + 100] = 1.0f;
    p[276 + 100] = 0.5f; // Keys
    EXPECT_FALSE(findPathInMode(p, keys));
    p[ParamId::ObjectType] = 0.25f; // BASS
    EXPECT_TRUE(findPathInMode(p, keys));
    EXPECT_FALSE(findPathInMode(p, loop));
    // The main path claims target 2: the own block stops counting, and with Path on off
    // the main path does not run either.
    p[ParamId::PathTarget] = 0.2f;
    EXPECT_FALSE(findPathInMode(p, keys));
    p[ParamId::PathOn] = 1.0f;
    p[ParamId::PathMode] = 1.0f; // Loop
    EXPECT_TRUE(findPathInMode(p, loop));
    EXPECT_FALSE(findPathInMode(p, keys));
    // An echo path while Echo on is off.
    Params e = block();
    e[274 + 900] = 1.0f;
    e[275 + 900] = 1.0f;
    e[276 + 900] = 1.0f;
    EXPECT_FALSE(findPathInMode(e, loop));
    e[ParamId::EchoOn] = 1.0f;
    EXPECT_TRUE(findPathInMode(e, loop));
    // The pointer dot (1) and the candle (11) always exist.
    EXPECT_TRUE(pathTargetExists(e, 1));
    EXPECT_TRUE(pathTargetExists(e, 11));
    EXPECT_FALSE(pathTargetExists(e, 0));
    EXPECT_FALSE(pathTargetExists(e, 12));
}

TEST(PathHelpers, ApplyPathPositions) {
    auto snapshot = std::make_unique<Snapshot>();
    std::memset(static_cast<void*>(snapshot.get()), 0, sizeof(Snapshot));
    Params p = block();
    for (int i = 0; i < kParamCount; ++i)
        p[i] = static_cast<float>(i % 97) / 97.0f;
    Params out{};
    // An all-zero snapshot leaves the block unchanged.
    applyPathPositions(out, p, *snapshot);
    EXPECT_EQ(std::memcmp(out.values, p.values, sizeof(p.values)), 0);

    Snapshot& s = *snapshot;
    p[ParamId::RadioOn] = p[ParamId::RadioPath] = p[ParamId::RadioPathHasPoints] = 1.0f;
    s.radioPathOn = 1;
    s.radioPathPosition = {0.11f, 0.22f};
    p[ParamId::FxOn] = p[ParamId::FxPath] = p[ParamId::FxPathHasPoints] = 1.0f;
    s.fxPathOn = 1;
    s.fxPathPosition = {0.33f, 0.44f};
    p[ParamId::PathTarget] = 0.3f; // object slot 1 (target 3)
    p[ParamId::PathOn] = 1.0f;
    s.mainTarget = 3;
    s.mainPathPosition = {0.55f, 0.66f};
    // Own path of the echo (10) moving; own path of target 3 ignored (the main path has it).
    p[174 + 1000] = p[175 + 1000] = 1.0f;
    s.targetPaths[10] = {0.77f, 0.88f, 1, -1, -1};
    p[174 + 300] = p[175 + 300] = 1.0f;
    s.targetPaths[3] = {0.99f, 0.01f, 1, -1, -1};
    // The pointer dot is never moved.
    s.targetPaths[1] = {0.12f, 0.34f, 1, -1, -1};
    applyPathPositions(out, p, s);
    EXPECT_EQ(out[1275], 0.11f);
    EXPECT_EQ(out[1276], 0.22f);
    EXPECT_EQ(out[74], 0.33f);
    EXPECT_EQ(out[75], 0.44f);
    // The main path's target 3 takes the main position, then its own record (moving, main
    // path claims it, Path on) writes the same slot again.
    EXPECT_EQ(out[18], 0.99f);
    EXPECT_EQ(out[19], 0.01f);
    EXPECT_EQ(out[55], 0.77f);
    EXPECT_EQ(out[56], 0.88f);
    EXPECT_EQ(out[6], p[6]);
    EXPECT_EQ(out[7], p[7]);
    // A main target that the UI's block no longer names is not applied.
    s.targetPaths[3].moving = 0;
    p[ParamId::PathTarget] = 0.4f;
    applyPathPositions(out, p, s);
    EXPECT_EQ(out[18], p[18]);
    // out may be the block itself.
    Params same = p;
    applyPathPositions(same, same, s);
    EXPECT_EQ(same[55], 0.77f);
}

} // namespace
} // namespace lake
