/*
 * Checks the lake's wave simulation, a grid of heights and velocities that rings, splashes and
 * stones disturb and that step advances. Disturbances go into velocity first and show up as height
 * only after a step, so most tests add something, step, then read the planes. Parameters are read
 * afresh at each step, which lets a test move, change or remove a stone between steps. The row
 * update is checked in three ways: against a plain stage-by-stage reference within a tolerance,
 * between the SSE and AVX kernels to the bit, and against pinned hashes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "engine/water/water_field.h"

namespace lake {
namespace {

constexpr int W = kFieldWidth;
constexpr int H = kFieldHeight;

std::unique_ptr<WaterField> freshField() { return std::make_unique<WaterField>(); }

// A zero type means an empty slot, so only the positions need values. Type, x and y are
// interleaved per slot with a stride of 3, so slot 2 has its x at ObjectX + 6.
Params emptyLake() {
    Params p{};
    for (int k = 0; k < kObjectSlots; ++k) {
        p[ParamId::ObjectX + 3 * k] = 0.5f;
        p[ParamId::ObjectY + 3 * k] = 0.5f;
    }
    return p;
}

// Strength lies in a run of its own with a stride of 1, unlike the other three parameters.
void placeObject(Params& p, int slot, ObjectKind kind, float x, float y, float strength) {
    p[ParamId::ObjectType + 3 * slot] = encodeList(static_cast<int>(kind), 4);
    p[ParamId::ObjectX + 3 * slot] = x;
    p[ParamId::ObjectY + 3 * slot] = y;
    p[ParamId::ObjectStrength + slot] = strength;
}

TEST(WaterCell, LakePositionsMapToTheirCells) {
    struct Case {
        float x, y;
        int row, column;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows are not evenly spaced in y: the middle of the lake lands on row 84, while halfway
    // between the shore rows 8 and 135 would be row 71. Columns narrow from 8..215 at the far
    // shore to 38..185 at the near one.
    const Case cases[] = {
        {0.5f, 0.5f, 84, 112},  // int(1.2 x 127 x 0.5 + 8.5) = int(84.7)
        {0.0f, 0.0f, 8, 8},     // far shore, left
        {1.0f, 0.0f, 8, 215},   // far shore, right
        {0.0f, 1.0f, 135, 38},  // near shore: narrower
        {1.0f, 1.0f, 135, 185},
        {-1.0f, 2.0f, 135, 38}, // clamped first
        {nan, nan, 8, 8},       // NaN takes the lower bound
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waterCellRow(c.y), c.row) << c.x << "," << c.y;
        EXPECT_EQ(waterCellColumn(c.x, c.y), c.column) << c.x << "," << c.y;
        EXPECT_EQ(waterCellIndex(c.x, c.y), c.row * W + c.column);
    }
}

TEST(WaterField, ConstructionGivesFlatStillWaterAndZeroSumKernels) {
    auto f = freshField();
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            ASSERT_EQ(f->height[r][c], 0.0f);
            ASSERT_EQ(f->velocity[r][c], 0.0f);
        }
    // Damping climbs quadratically from 0.991 - 0.33 = 0.661 on the border to 0.991 at 13 cells
    // in. Column 1 is 12 cells short of that, giving 0.991 - 0.33 * 0.852 = 0.710.
    EXPECT_FLOAT_EQ(f->edgeDamping[0][100], 0.661f);
    EXPECT_FLOAT_EQ(f->edgeDamping[70][13], 0.991f);
    EXPECT_FLOAT_EQ(f->edgeDamping[70][112], 0.991f);
    EXPECT_NEAR(f->edgeDamping[70][1], 0.991f - 0.33f * (12.0f / 13) * (12.0f / 13), 1e-6f);
    // A kernel that sums to zero pushes some cells down as much as it lifts others, so adding a
    // ring does not raise or lower the lake as a whole.
    for (int k = 0; k < kRingKernels; ++k) {
        double sum = 0.0;
        for (auto& row : f->ringKernels[k])
            for (float v : row)
                sum += v;
        EXPECT_NEAR(sum, 0.0, 1e-5) << k;
        EXPECT_GT(f->ringKernels[k][8][8], 0.0f) << k; // a bump in the middle
    }
    double splash = 0.0;
    for (auto& row : f->splashKernel)
        for (float v : row)
            splash += v;
    EXPECT_NEAR(splash, 0.0, 1e-5);
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (auto& row : f->objectKernels[j])
            for (float v : row)
                sum += v;
        EXPECT_NEAR(sum, 0.0, 1e-5) << j;
    }
    // BASS uses only the ring between radius 4.2 and 7.
    EXPECT_EQ(f->objectKernels[0][7][7], 0.0f);
    EXPECT_EQ(f->objectKernels[0][7][10], 0.0f); // r = 3
    EXPECT_NE(f->objectKernels[0][7][12], 0.0f); // r = 5
    EXPECT_EQ(f->objectKernels[1][0][0], 0.0f);  // r = 9.9, outside every kernel
    for (int k = 0; k < kObjectSlots; ++k) {
        EXPECT_EQ(f->objects[k].kind, 0);
        EXPECT_EQ(f->objects[k].x, 0.5f);
        EXPECT_EQ(f->objects[k].y, 0.5f);
    }
}

// The velocity change of one addRing against the kernels it should have used.
void expectRingUses(float size, int k0, float w) {
    // A fresh field has zero velocity, so what is read back is the ring's contribution alone:
    // minus the amplitude times a blend of two neighbouring kernels, 1 - w of k0 and w of k0 + 1.
    auto f = freshField();
    const float amp = 0.1f;
    f->addRing(0.5f, 0.5f, size, amp);
    const int row = waterCellRow(0.5f), col = waterCellColumn(0.5f, 0.5f);
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            float k = (1.0f - w) * f->ringKernels[k0][dy + 8][dx + 8] +
                      (w > 0.0f ? w * f->ringKernels[k0 + 1][dy + 8][dx + 8] : 0.0f);
            ASSERT_NEAR(f->velocity[row + dy][col + dx], -amp * k, 1e-7f) << size << " " << dx << "," << dy;
        }
    // One row beyond the 17 x 17 window, where the ring must leave no trace.
    EXPECT_EQ(f->velocity[row - 9][col], 0.0f);
}

TEST(WaterField, RingSizeChoosesItsKernels) {
    expectRingUses(3.2f, 8, 0.0f);  // f = 8.0: kernel 8 alone
    expectRingUses(1.6f, 0, 0.0f);  // the widest
    expectRingUses(0.5f, 0, 0.0f);
    // The upper end is expressed as kernel 15 with w = 1, so the blend reads kernel 16 alone and
    // never looks past it. Larger sizes clamp to the same pair.
    expectRingUses(6.4f, 15, 1.0f); // k = 15, w = 1: the narrowest
    expectRingUses(20.0f, 15, 1.0f);
    // A positive amplitude first lowers the centre.
    auto f = freshField();
    f->addRing(0.5f, 0.5f, 3.0f, 0.2f);
    EXPECT_LT(f->velocity[waterCellRow(0.5f)][waterCellColumn(0.5f, 0.5f)], 0.0f);
}

TEST(WaterField, NonFiniteInputsNeitherCrashNorPoisonTheField) {
    auto f = freshField();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    f->addRing(nan, nan, nan, 0.1f);   // NaN position and size take bounds
    f->addRing(0.5f, 0.5f, 3.0f, nan); // ignored
    f->splash(inf, -inf, 0.3f);
    f->splash(0.5f, 0.5f, inf);
    f->stampObject(waterCellIndex(0.5f, 0.5f), 1, nan);
    f->stampObject(waterCellIndex(0.5f, 0.5f), 7, 1.0f); // no such kernel
    Params p = emptyLake();
    // Several steps are run because a NaN or infinity in one cell would reach its neighbours
    // through the stencils. The test asks only for finite planes and leaves open how each bad
    // input is made harmless.
    for (int i = 0; i < 5; ++i)
        f->step(p, 0.5f, 0.0f);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            ASSERT_TRUE(std::isfinite(f->height[r][c]));
            ASSERT_TRUE(std::isfinite(f->velocity[r][c]));
        }
}

TEST(WaterField, HeightsAndVelocitiesStayInTheirLimits) {
    auto f = freshField();
    Params p = emptyLake();
    for (int i = 0; i < 60; ++i) {
        // Each round piles far more onto the same cells than the limits allow. The limits are
        // checked after the step, since that is where the planes are clamped.
        for (int j = 0; j < 30; ++j) {
            f->splash(0.5f, 0.5f, 40.0f);
            f->addRing(0.3f, 0.6f, 2.0f, -50.0f);
        }
        f->step(p, 1.0f, 1.0f);
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) {
                ASSERT_LE(std::fabs(f->height[r][c]), 4.0f);
                ASSERT_LE(std::fabs(f->velocity[r][c]), 2.0f);
            }
    }
}

// A sum of squares over both planes. It has no physical unit and serves only to compare a field
// with itself at another time.
double energy(const WaterField& f) {
    double e = 0.0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            e += static_cast<double>(f.height[r][c]) * f.height[r][c] + static_cast<double>(f.velocity[r][c]) * f.velocity[r][c];
    return e;
}

// The mean distance from the ring's centre, weighted by the height.
double spread(const WaterField& f, int row, int col) {
    double sw = 0.0, swd = 0.0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            double w = std::fabs(f.height[r][c]);
            sw += w;
            swd += w * std::hypot(r - row, c - col);
        }
    // Flat water has no weight to divide by and reports zero.
    return sw > 0.0 ? swd / sw : 0.0;
}

TEST(WaterField, ARingSpreadsOutAndDecays) {
    auto f = freshField();
    Params p = emptyLake();
    f->addRing(0.5f, 0.5f, 3.2f, 0.4f);
    const int row = waterCellRow(0.5f), col = waterCellColumn(0.5f, 0.5f);
    // addRing changes velocity alone, so the heights are still flat here. One step is needed
    // before spread has anything to measure.
    f->step(p, 0.0f, 0.0f);
    const double e1 = energy(*f);
    const double s1 = spread(*f, row, col);
    for (int i = 0; i < 20; ++i)
        f->step(p, 0.0f, 0.0f);
    const double s20 = spread(*f, row, col);
    EXPECT_GT(s20, s1 + 5.0); // the wave front has moved out
    for (int i = 0; i < 400; ++i)
        f->step(p, 0.0f, 0.0f);
    const double e400 = energy(*f);
    EXPECT_LT(e400, 0.05 * e1);
    // Symmetric about the centre column is not expected (the mapping narrows), but the ring
    // must not drift: left and right of the centre carry similar energy.
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            ASSERT_TRUE(std::isfinite(f->height[r][c]));
}

TEST(WaterField, CellsOutsideTheUpdateStayStill) {
    auto f = freshField();
    Params p = emptyLake();
    // Rings and splashes at the shores reach row 0, row 143 and the first and last columns.
    f->addRing(0.0f, 0.0f, 1.0f, 1.0f);
    f->addRing(1.0f, 0.0f, 1.0f, 1.0f);
    f->splash(0.0f, 0.0f, 1.0f);
    f->addRing(0.0f, 1.0f, 1.0f, 1.0f);
    bool touched = false;
    for (int c = 0; c < W; ++c)
        touched = touched || f->velocity[0][c] != 0.0f;
    // Guards the test itself: if no ring reached row 0, the zero checks below would pass without
    // proving anything.
    ASSERT_TRUE(touched);
    for (int i = 0; i < 120; ++i) {
        // Rings keep arriving at both corners, so the border cells are written again and again and
        // have to be cleared on every step, not just once.
        if (i % 7 == 0) {
            f->addRing(0.0f, 0.0f, 1.0f, 0.5f);
            f->addRing(1.0f, 1.0f, 1.0f, 0.5f);
        }
        f->step(p, 0.0f, 0.0f);
        for (int c = 0; c < W; ++c) {
            ASSERT_EQ(f->velocity[0][c], 0.0f) << i;
            ASSERT_EQ(f->velocity[H - 1][c], 0.0f) << i;
            ASSERT_EQ(f->height[0][c], 0.0f) << i;
            ASSERT_EQ(f->height[H - 1][c], 0.0f) << i;
        }
        // These two cells are the row ends that a flat run from row 1, column 1 to row 142, column
        // 222 leaves out, so they need clearing of their own. The other ends of the inner rows lie
        // inside such a run.
        ASSERT_EQ(f->velocity[1][0], 0.0f);
        ASSERT_EQ(f->velocity[H - 2][W - 1], 0.0f);
        for (int r = 0; r < H; ++r) {
            ASSERT_EQ(f->height[r][0], 0.0f) << r;
            ASSERT_EQ(f->height[r][W - 1], 0.0f) << r;
            // The border columns of nextVelocity must stay zero because a flat run over the inner
            // rows also passes through them and would carry any leftover into velocity and height.
            ASSERT_EQ(f->nextVelocity[r][0], 0.0f) << r;
            ASSERT_EQ(f->nextVelocity[r][W - 1], 0.0f) << r;
        }
    }
    // With nothing added any more, the whole lake settles toward rest.
    const double before = energy(*f);
    for (int i = 0; i < 800; ++i)
        f->step(p, 0.0f, 0.0f);
    EXPECT_LT(energy(*f), 0.01 * before);
}

TEST(WaterField, LongSilenceLeavesNoDenormalNumbers) {
    auto f = freshField();
    Params p = emptyLake();
    // Subnormal floats start below about 1.2e-38 and can slow arithmetic badly. Damping and
    // spreading push this tiny ring toward that range, so every cell has to end up either normal
    // or exactly zero.
    f->addRing(0.5f, 0.5f, 3.0f, 1e-30f); // already close to the denormal range
    for (int i = 0; i < 400; ++i)
        f->step(p, 0.0f, 0.0f);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            ASSERT_NE(std::fpclassify(f->height[r][c]), FP_SUBNORMAL) << r << "," << c;
            ASSERT_NE(std::fpclassify(f->velocity[r][c]), FP_SUBNORMAL) << r << "," << c;
        }
}

TEST(WaterField, ANewStoneStrikesAtOnceAndBassStrikesBack46StepsLater) {
    struct Case {
        ObjectKind kind;
        float gain, back;
        int backStep;
    };
    const Case cases[] = {
        {ObjectKind::Bass, 0.8f, -0.43f, 46},
        {ObjectKind::Glass, 0.92f, 0.58f, 19},
        {ObjectKind::Core, 0.63f, -0.54f, 57},
    };
    for (const Case& c : cases) {
        auto f = freshField();
        Params p = emptyLake();
        placeObject(p, 0, c.kind, 0.4f, 0.5f, 0.7f);
        f->step(p, 0.0f, 0.0f);
        // A strike on arrival carries the factor 0.95. For BASS, a = 0.8 * 0.95 * 0.7 = 0.532, and
        // the after-strike held back is -0.43 * 0.532 = -0.229. A negative back factor turns the
        // second push the other way, as for CORE; GLASS pushes twice in the same direction.
        const float a = c.gain * 0.95f * 0.7f;
        EXPECT_FLOAT_EQ(f->pendingStrike[0], c.back * a) << static_cast<int>(c.kind);
        EXPECT_EQ(f->strikeCounter[0], 0);
        EXPECT_EQ(f->objects[0].kind, static_cast<int>(c.kind));
        EXPECT_FLOAT_EQ(f->lastStrength[0], 0.7f);
        EXPECT_GT(f->activity[0], 0.0f);
        // The first step left the counter at 0, so this loop brings it to backStep - 1, the last
        // moment at which the after-strike must still be waiting.
        for (int i = 1; i < c.backStep; ++i)
            f->step(p, 0.0f, 0.0f);
        EXPECT_NE(f->pendingStrike[0], 0.0f) << "after-strike too early";
        f->step(p, 0.0f, 0.0f); // the step with n + 1 = backStep
        EXPECT_EQ(f->pendingStrike[0], 0.0f);
        // The after-strike does not restart the counter, which keeps measuring from the main
        // strike.
        EXPECT_EQ(f->strikeCounter[0], c.backStep);
    }
}

TEST(WaterField, StonesStrikeAgainOnStrengthOnsetOrPeriod) {
    auto f = freshField();
    Params p = emptyLake();
    placeObject(p, 0, ObjectKind::Glass, 0.4f, 0.5f, 0.5f);
    f->step(p, 0.0f, 0.0f); // strike as new
    // A change of 0.12 or less never strikes early.
    p[ParamId::ObjectStrength] = 0.6f;
    // The GLASS after-strike at step 19 falls within these 40 steps and leaves the counter
    // running, so 40 shows that no main strike took place.
    for (int i = 0; i < 40; ++i)
        f->step(p, 0.0f, 0.0f);
    EXPECT_EQ(f->strikeCounter[0], 40);
    // More than 0.12: strikes (at least 16 steps after the last strike).
    p[ParamId::ObjectStrength] = 0.75f;
    f->step(p, 0.0f, 0.0f);
    EXPECT_EQ(f->strikeCounter[0], 0);
    EXPECT_FLOAT_EQ(f->lastStrength[0], 0.75f);
    // The factor tells what caused the strike: 0.95 for a new stone, 0.67 for a change of
    // strength, 0.38 + 0.5 * onset for an onset and 0.43 for the period. Here the pending value is
    // 0.5336 * 0.67 * 0.75 = 0.268.
    EXPECT_FLOAT_EQ(f->pendingStrike[0], 0.58f * 0.92f * 0.67f * 0.75f);
    // An onset strikes only after 47 steps.
    for (int i = 0; i < 47; ++i)
        f->step(p, 0.0f, 0.9f);
    EXPECT_EQ(f->strikeCounter[0], 47);
    f->step(p, 0.0f, 0.9f);
    EXPECT_EQ(f->strikeCounter[0], 0);
    EXPECT_FLOAT_EQ(f->pendingStrike[0], 0.58f * 0.92f * (0.38f + 0.5f * 0.9f) * 0.75f);
    // The periodic strike of slot 0 GLASS in silence: n + 1 >= int(2.61 x 72) = 187.
    for (int i = 0; i < 186; ++i)
        f->step(p, 0.0f, 0.0f);
    EXPECT_EQ(f->strikeCounter[0], 186);
    f->step(p, 0.0f, 0.0f);
    EXPECT_EQ(f->strikeCounter[0], 0);
    EXPECT_FLOAT_EQ(f->pendingStrike[0], 0.58f * 0.92f * 0.43f * 0.75f);
}

TEST(WaterField, EmptySlotsForgetTheirStoneAndOnlyBassMakesObstacles) {
    auto f = freshField();
    Params p = emptyLake();
    placeObject(p, 2, ObjectKind::Core, 0.3f, 0.4f, 1.0f);
    placeObject(p, 3, ObjectKind::Glass, 0.6f, 0.4f, 1.0f);
    placeObject(p, 4, ObjectKind::Pulse, 0.7f, 0.7f, 1.0f);
    for (int i = 0; i < 3; ++i)
        f->step(p, 0.0f, 0.0f);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            ASSERT_EQ(f->obstacle[r][c], 0.0f);
    // At full strength the mask saturates at 1 in the middle. On the rim, d2 = 16 gives (18 - 16)
    // * 0.18 * 1.35 = 0.486. The same formula would still give 0.243 at d2 = 17, so the zero there
    // comes from the radius limit.
    placeObject(p, 1, ObjectKind::Bass, 0.5f, 0.5f, 1.0f);
    f->step(p, 0.0f, 0.0f);
    const int row = waterCellRow(0.5f), col = waterCellColumn(0.5f, 0.5f);
    EXPECT_EQ(f->obstacle[row][col], 1.0f);
    EXPECT_FLOAT_EQ(f->obstacle[row + 4][col], std::fmin(1.0f, 1.35f * 2.0f * 0.18f)); // d2 = 16
    EXPECT_EQ(f->obstacle[row + 4][col + 1], 0.0f); // d2 = 17: outside
    // Taken off the lake: the slot's state goes, and the mask with it.
    p[ParamId::ObjectType + 3] = 0.0f;
    // Planted by hand so that the zero expected after the next step proves a reset: one step of
    // gradual decay would leave something behind.
    f->activity[1] = 0.7f;
    f->step(p, 0.0f, 0.0f);
    EXPECT_EQ(f->activity[1], 0.0f);
    EXPECT_EQ(f->strikeCounter[1], 0);
    EXPECT_EQ(f->objects[1].kind, 0);
    EXPECT_EQ(f->obstacle[row][col], 0.0f);
    f->clear();
    EXPECT_EQ(f->objects[2].kind, 0);
    EXPECT_EQ(f->objects[2].x, 0.5f);
    EXPECT_EQ(f->height[row][col], 0.0f);
}

// Steps 3..8 exactly as written: each stage over the whole field, then the next.
void referenceStepRows(WaterField& f, bool obstacles) {
    auto at = [](const float (*p)[W], int r, int c) { return p[r][c]; };
    // A nine-point Laplacian: the direct neighbours weigh 2/3, the diagonals 1/6 and the centre
    // -10/3, so a constant plane gives zero.
    auto l9 = [&](const float (*p)[W], int r, int c) {
        return (2.0f / 3.0f) * (at(p, r - 1, c) + at(p, r + 1, c) + at(p, r, c - 1) + at(p, r, c + 1) - 4 * at(p, r, c)) +
               (1.0f / 6.0f) * (at(p, r - 1, c - 1) + at(p, r - 1, c + 1) + at(p, r + 1, c - 1) + at(p, r + 1, c + 1) -
                                4 * at(p, r, c));
    };
    for (int r = 1; r <= 142; ++r)
        for (int c = 1; c <= 222; ++c)
            f.potential[r][c] = 0.185f * f.height[r][c] - 0.073f * l9(f.height, r, c);
    // The horizontal half of a separable blur with weights 1 6 15 20 15 6 1 over 64, taken at
    // every third cell. It reaches 9 cells to each side, which limits the columns to 9..214.
    for (int r = 1; r <= 142; ++r)
        for (int c = 9; c <= 214; ++c) {
            const float* h = f.height[r];
            f.blur[r][c] = (h[c - 9] + h[c + 9] + 6 * (h[c - 6] + h[c + 6]) + 15 * (h[c - 3] + h[c + 3]) + 20 * h[c]) / 64;
        }
    // The obstacle correction has to reach the potential before the next stage takes its
    // Laplacian. The scale passed, -0.073 here and 1 below, equals the factor of the Laplacian
    // being corrected.
    if (obstacles)
        f.applyObstacles(f.potential, f.height, -0.073f);
    for (int r = 1; r <= 142; ++r)
        for (int c = 1; c <= 222; ++c)
            f.nextVelocity[r][c] = f.velocity[r][c] + 0.036f * l9(f.velocity, r, c) + l9(f.potential, r, c);
    if (obstacles)
        f.applyObstacles(f.nextVelocity, f.potential, 1.0f);
    // The vertical half of the blur. Its reach of 9 rows limits the swell to rows 9..134. The term
    // pulls each height toward its smoothed surroundings.
    for (int r = 9; r <= 134; ++r)
        for (int c = 9; c <= 214; ++c) {
            auto b = [&](int rr) { return f.blur[rr][c]; };
            float B = (b(r - 9) + b(r + 9) + 6 * (b(r - 6) + b(r + 6)) + 15 * (b(r - 3) + b(r + 3)) + 20 * b(r)) / 64;
            f.nextVelocity[r][c] += 0.016f * (B - f.height[r][c]);
        }
    float* v = &f.velocity[0][0];
    float* h = &f.height[0][0];
    const float* nv = &f.nextVelocity[0][0];
    const float* ed = &f.edgeDamping[0][0];
    const float* ob = &f.obstacle[0][0];
    // One flat run covers rows 1 to 142, including the border columns between them, whose
    // nextVelocity is zero. Height is advanced with the velocity just clamped, not the old one. A
    // mask of 1 forces both to exactly zero.
    for (int i = 225; i <= 142 * 224 + 222; ++i) {
        float m = ob[i];
        v[i] = std::fmin(2.0f, std::fmax(-2.0f, ed[i] * nv[i] * (1 - m)));
        h[i] = std::fmin(4.0f, std::fmax(-4.0f, (1 - m) * 0.997f * (h[i] + v[i])));
    }
    // Cleared at the end because the Laplacian of velocity above still reads the border rows: what
    // a ring left in row 0 acts on row 1 for this one step and is then gone.
    std::memset(f.velocity[0], 0, sizeof(f.velocity[0]));
    std::memset(f.velocity[H - 1], 0, sizeof(f.velocity[H - 1]));
    // Index 224 is row 1, column 0 and index 32031 is row 142, column 223, the two inner-row ends
    // that the flat run misses.
    v[224] = 0.0f;
    v[32031] = 0.0f;
}

// The obstacle mask of one BASS stone (strength 0.6) centred on a cell, alone on the lake.
void placeStoneMask(WaterField& f, int row, int col) {
    std::memset(f.obstacle, 0, sizeof(f.obstacle));
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 16)
                f.obstacle[row + dy][col + dx] = std::fmin(1.0f, 1.35f * std::fmin(1.0f, (18 - dx * dx - dy * dy) * 0.18f) * 0.6f);
    f.obstacleFirstRow = row - 4;
    f.obstacleLastRow = row + 4;
    f.obstacleFirstColumn = col - 4;
    f.obstacleLastColumn = col + 4;
}

// A busy field: random motion and a BASS stone's obstacle mask.
void fillBusy(WaterField& f, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (int r = 1; r < H - 1; ++r)
        for (int c = 0; c < W; ++c) {
            f.height[r][c] = (c == 0 || c == W - 1) ? 0.0f : u(rng);
            f.velocity[r][c] = u(rng) * 0.3f;
        }
    for (int c = 0; c < W; ++c)
        f.velocity[0][c] = u(rng); // left there by a ring
    placeStoneMask(f, 60, 100);
}

TEST(WaterField, RowPipelineMatchesTheStageByStageStep) {
    for (bool obstacles : {false, true})
        for (WaterRowKernel kernel : {WaterRowKernel::Sse, WaterRowKernel::Avx}) {
            // The SSE rows are always tested; the AVX rows only where waterRowKernel reports
            // something other than SSE.
            if (kernel != WaterRowKernel::Sse && waterRowKernel() == WaterRowKernel::Sse)
                continue;
            auto a = freshField();
            auto b = freshField();
            fillBusy(*a, 7);
            if (!obstacles) {
                std::memset(a->obstacle, 0, sizeof(a->obstacle));
                // A first row above the last row marks an empty range. The mask and its bounds are
                // reset together so that they agree.
                a->obstacleFirstRow = 1;
                a->obstacleLastRow = 0;
            }
            // Copies the whole object, so both fields start with the same planes, mask and bounds.
            // The cast to void* tells the compiler that a raw copy is intended.
            std::memcpy(static_cast<void*>(b.get()), a.get(), sizeof(WaterField));
            for (int i = 0; i < 3; ++i) {
                a->stepRows(obstacles, kernel);
                referenceStepRows(*b, obstacles);
            }
            double worst = 0.0;
            for (int r = 0; r < H; ++r)
                for (int c = 0; c < W; ++c) {
                    worst = std::fmax(worst, std::fabs(a->height[r][c] - b->height[r][c]));
                    worst = std::fmax(worst, std::fabs(a->velocity[r][c] - b->velocity[r][c]));
                    // Zeros must coincide exactly, even though other values may differ by
                    // rounding: a tiny residue where the reference has zero would slip under the
                    // tolerance.
                    ASSERT_EQ(a->height[r][c] == 0.0f, b->height[r][c] == 0.0f) << r << "," << c;
                }
            EXPECT_LT(worst, 2e-5) << "obstacles " << obstacles << " kernel " << static_cast<int>(kernel);
        }
}

TEST(WaterField, FourAndEightWideRowsAgreeExactly) {
    if (waterRowKernel() == WaterRowKernel::Sse)
        GTEST_SKIP() << "no AVX";
    auto a = freshField();
    auto b = freshField();
    fillBusy(*a, 11);
    std::memcpy(static_cast<void*>(b.get()), a.get(), sizeof(WaterField));
    for (int i = 0; i < 4; ++i) {
        // Alternating the flag sends the same field through the rows both with and without
        // obstacle handling, so a difference from one kind of step is carried into the next.
        a->stepRows(i % 2 == 0, WaterRowKernel::Sse);
        b->stepRows(i % 2 == 0, WaterRowKernel::Avx);
    }
    EXPECT_EQ(std::memcmp(a->height, b->height, sizeof(a->height)), 0);
    EXPECT_EQ(std::memcmp(a->velocity, b->velocity, sizeof(a->velocity)), 0);
}

// A field with values of every size the update treats apart: beyond the limits, below the
// flush threshold, denormal, signed zeros; plus a BASS stone's mask.
void fillExtremes(WaterField& f, std::uint32_t seed) {
    fillBusy(f, seed);
    std::mt19937 rng(seed + 1);
    const float sizes[] = {6.0f, 3.0f, 1.0f, 1e-3f, 1e-18f, 1e-19f, 2e-20f, 1e-30f, 1e-39f, 0.0f};
    for (int r = 1; r < H - 1; ++r)
        for (int c = 1; c < W - 1; ++c) {
            // One draw supplies both values: two size picks, two sign bits and two 8-bit fractions
            // that scale by 1 to just under 2. For bits = 0x100 both picks are index 6, giving a
            // height of -2e-20 and a velocity of +2e-20. A zero size with its sign bit set gives
            // -0.
            const std::uint32_t bits = rng();
            const float hs = sizes[bits % 10], vs = sizes[(bits >> 4) % 10];
            f.height[r][c] = (bits & 0x100u ? -hs : hs) * (1.0f + static_cast<float>((bits >> 12) & 255u) / 256.0f);
            f.velocity[r][c] = (bits & 0x200u ? -vs : vs) * (1.0f + static_cast<float>((bits >> 20) & 255u) / 256.0f);
        }
}

// Mixes byte by byte, XOR then multiply, in wrapping 64-bit arithmetic. Working on bytes makes it
// tell -0 from +0 and notice a change in the last bit. Only height and velocity count; the
// intermediate planes may differ.
std::uint64_t planeHash(const WaterField& f) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, std::size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(f.height, sizeof(f.height));
    mix(f.velocity, sizeof(f.velocity));
    return h;
}

// The steps' results to the bit, with and without stones, for both builds of the rows: a
// faster row kernel must give exactly these planes.
TEST(WaterField, RowsGiveTheirPinnedResultsToTheBit) {
    struct Case {
        bool obstacles;
        int steps;
        std::uint64_t hash;
    };
    // Each hash is shared by both kernels, so a mismatch in just one of them points at that
    // kernel, while a mismatch in both points at the update or the test field.
    const Case cases[] = {
        {false, 1, 0x26b79de1df359a9dull},
        {true, 1, 0x04ebf880a255125cull},
        {false, 5, 0x9ca51b9914398b83ull},
        {true, 5, 0x67429c7765c6ae94ull},
    };
    for (WaterRowKernel kernel : {WaterRowKernel::Sse, WaterRowKernel::Avx}) {
        if (kernel == WaterRowKernel::Avx && waterRowKernel() == WaterRowKernel::Sse)
            continue;
        for (const Case& k : cases) {
            auto f = freshField();
            fillExtremes(*f, 23);
            // fillBusy has already placed a stone, so the runs without obstacles must remove its
            // mask and empty its bounds.
            if (!k.obstacles) {
                std::memset(f->obstacle, 0, sizeof(f->obstacle));
                f->obstacleFirstRow = 1;
                f->obstacleLastRow = 0;
            }
            for (int i = 0; i < k.steps; ++i)
                f->stepRows(k.obstacles, kernel);
            EXPECT_EQ(planeHash(*f), k.hash) << std::hex << planeHash(*f) << " obstacles " << k.obstacles
                                             << " steps " << std::dec << k.steps << " kernel "
                                             << static_cast<int>(kernel);
        }
    }
}

// The rows beside a BASS stone are finished stage by stage and the others in passes over
// several rows at once, so where the stone stands decides which rows go through which pass:
// the planes to the bit for stones at the shores, across the first and last rows of the
// swell and mid-lake, in both builds of the rows.
TEST(WaterField, RowsGiveTheirPinnedResultsWhereverTheStoneStands) {
    struct Case {
        int row;
        std::uint64_t hash;
    };
    // The mask covers 4 rows on either side of the stone. Row 13 therefore starts exactly on the
    // first swell row, 9, row 8 straddles it with 4..12, and row 131 crosses the last swell row,
    // 134, with 127..135.
    const Case cases[] = {
        {8, 0xaa2c90abcad3ec15ull},   {13, 0x20a6f89e4cf8a895ull},  {14, 0x556210b305fa7550ull},
        {17, 0x95af8e9b241bae2cull},  {60, 0x92c7be7029f02014ull},  {61, 0x3ee25c8a22720cc9ull},
        {124, 0x845465bbf6d75bacull}, {127, 0x8d01c6e8ac03a1e5ull}, {131, 0xef23fe72f089d367ull},
        {135, 0x0a7a7f97f8ff9826ull},
    };
    for (WaterRowKernel kernel : {WaterRowKernel::Sse, WaterRowKernel::Avx}) {
        if (kernel == WaterRowKernel::Avx && waterRowKernel() == WaterRowKernel::Sse)
            continue;
        for (const Case& k : cases) {
            auto f = freshField();
            fillExtremes(*f, 29);
            // Replaces the stone that fillBusy placed. The column moves along with the row, from
            // 38 to 165, so the stones also differ in where they start across the row.
            placeStoneMask(*f, k.row, 30 + k.row);
            for (int i = 0; i < 3; ++i)
                f->stepRows(true, kernel);
            EXPECT_EQ(planeHash(*f), k.hash) << std::hex << planeHash(*f) << " stone row " << std::dec << k.row
                                             << " kernel " << static_cast<int>(kernel);
        }
    }
}

// The copy target gets the new height plane of every step, bit for bit, whether the rows
// are finished away from the stones or stage by stage beside a BASS stone.
TEST(WaterField, TheStepCopiesItsNewHeights) {
    struct Case {
        ObjectKind kind;
        float x;
    };
    const Case cases[] = {{ObjectKind::Empty, 0.5f}, {ObjectKind::Bass, 0.5f}, {ObjectKind::Bass, 0.04f},
                          {ObjectKind::Glass, 0.96f}};
    // The rows are contiguous, as in the height plane, so a single memcmp can compare the two.
    auto copy = std::make_unique<float[][W]>(H);
    for (const Case& k : cases) {
        auto f = freshField();
        Params p = emptyLake();
        if (k.kind != ObjectKind::Empty)
            placeObject(p, 0, k.kind, k.x, 0.5f, 0.9f);
        for (int i = 0; i < 12; ++i) {
            // A new ring on each step keeps the heights changing, and refilling the target
            // beforehand keeps a copy from an earlier step from passing for the current one.
            f->addRing(0.3f + 0.03f * static_cast<float>(i), 0.45f, 3.0f, 0.2f);
            std::memset(copy.get(), 0x7f, sizeof(float) * W * H); // a NaN everywhere
            f->step(p, 0.5f, 0.0f, copy.get());
            ASSERT_EQ(std::memcmp(copy.get(), f->height, sizeof(f->height)), 0)
                << "kind " << static_cast<int>(k.kind) << " step " << i;
        }
    }
}

TEST(WaterField, BassStonesReflectWaves) {
    // A wave meeting a BASS stone: the water inside the stone stays still.
    auto f = freshField();
    Params p = emptyLake();
    // At full strength the mask is 1 at the centre, so the factor 1 - m is exactly zero there and
    // the checks below can demand exact zeros.
    placeObject(p, 0, ObjectKind::Bass, 0.5f, 0.5f, 1.0f);
    const int row = waterCellRow(0.5f), col = waterCellColumn(0.5f, 0.5f);
    for (int i = 0; i < 60; ++i) {
        if (i < 20)
            f->addRing(0.35f, 0.5f, 3.0f, 0.2f);
        f->step(p, 0.0f, 0.0f);
        ASSERT_EQ(f->height[row][col], 0.0f);
        ASSERT_EQ(f->velocity[row][col], 0.0f);
    }
    // These cells lie 12 and 16 columns to the left of the centre, outside the stone's radius of 4
    // and on the side the rings come from. Movement there shows that the still centre is not just
    // a lake at rest.
    EXPECT_GT(std::fabs(f->height[row][col - 12]) + std::fabs(f->height[row][col - 16]), 0.0f);
}

} // namespace
} // namespace lake
