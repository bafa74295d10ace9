// The water layers keep per-tick results (the depth's sine and cosine, LAGOON's pitch
// scaling, filter coefficients) for the next tick. A kept result may stand in only for
// inputs of the very same bits: one ulp off, or +0 against -0, must recompute.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/water/water_layers.h"

namespace lake {
namespace {

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectCoefficients(const Svf& got, float cutoff, float rate, float q, const char* what) {
    Svf want;
    want.setCoefficients(cutoff, rate, q);
    EXPECT_TRUE(sameFloat(got.a1, want.a1) && sameFloat(got.a2, want.a2) && sameFloat(got.a3, want.a3) &&
                sameFloat(got.k, want.k))
        << what << " cutoff " << cutoff << " rate " << rate << " q " << q;
}

// Served for the same bits (a planted result comes back), recomputed for any input one ulp
// away or of another sign of zero, across the filter's three ranges of cut-off.
TEST(WaterLayersMemo, FilterCoefficientsServeOnlyTheSameBits) {
    struct Case {
        float cutoff, rate, q;
    };
    const Case cases[] = {
        {1200.0f, 48000.0f, 0.68f},  // the tangent
        {1.0f, 48000.0f, 2.4f},      // below the lowest cut-off: its fixed tangent
        {30000.0f, 44100.0f, 3.0f},  // above 0.39 of the rate: clamped
        {0.0f, 48000.0f, 1.0f},      // +0 (then -0 below)
    };
    for (const Case& c : cases) {
        const float nudged[3][3] = {
            {std::nextafter(c.cutoff, 1e9f), c.rate, c.q},
            {c.cutoff, std::nextafter(c.rate, 1e9f), c.q},
            {c.cutoff, c.rate, std::nextafter(c.q, 0.0f)},
        };
        for (const auto& in : nudged) {
            SvfMemo memo;
            Svf f;
            memo.setCoefficients(f, c.cutoff, c.rate, c.q);
            expectCoefficients(f, c.cutoff, c.rate, c.q, "first");
            // A planted result proves the second call with the same bits is served.
            memo.a1 = 12345.0f;
            memo.setCoefficients(f, c.cutoff, c.rate, c.q);
            EXPECT_EQ(f.a1, 12345.0f);
            memo.setCoefficients(f, in[0], in[1], in[2]);
            expectCoefficients(f, in[0], in[1], in[2], "one ulp away");
        }
    }
    SvfMemo memo;
    Svf f;
    memo.setCoefficients(f, 0.0f, 48000.0f, 1.0f);
    memo.a2 = 12345.0f;
    memo.setCoefficients(f, -0.0f, 48000.0f, 1.0f);
    expectCoefficients(f, -0.0f, 48000.0f, 1.0f, "-0");
}

struct Tick {
    int water;
    float depth, morph, f;
};

void configure(WaterLayers& w, const Tick& t) {
    w.configure(t.water, t.depth, t.morph, 0.6f, t.f, 48000.0f, 48, 0.5f, 0.3f, 0.2f, 0.4f, 0.3f, 0.25f, 0.6f, false,
                0.3f);
}

void forget(WaterLayers& w) {
    w.depthMemoValid = w.lagoonScaleValid = 0;
    for (SvfMemo& m : w.filterMemo)
        m.valid = 0;
}

// Layers that keep their results against layers made to recompute everything every tick:
// runs of repeated inputs and inputs one ulp apart, through every water, give the same bits
// in the LAKE weight, every coefficient and every sample.
TEST(WaterLayersMemo, KeptResultsMatchRecomputingEveryTick) {
    const float d = 0.7f, m = 0.4f, f = 261.6f;
    const float d1 = std::nextafter(d, 1.0f), m1 = std::nextafter(m, 1.0f), f1 = std::nextafter(f, 1e9f);
    for (int water = 1; water <= 5; ++water) {
        const Tick ticks[] = {
            {water, d, m, f},  {water, d, m, f},  {water, d1, m, f}, {water, d1, m, f},  {water, d1, m1, f},
            {water, d1, m1, f}, {water, d1, m1, f1}, {water, d1, m1, f1}, {water, d, m, f}, {water, -0.0f, m, f},
            {water, 0.0f, m, f}, {0, d, m, f},      {water, d, m, f},  {water, d, m, f},
        };
        auto kept = std::make_unique<WaterLayers>();
        auto fresh = std::make_unique<WaterLayers>();
        for (const Tick& t : ticks) {
            forget(*fresh);
            configure(*kept, t);
            configure(*fresh, t);
            EXPECT_TRUE(sameFloat(kept->lakeGain, fresh->lakeGain)) << "water " << water;
            for (int i = 0; i < 5; ++i) {
                const WaterLayer& a = kept->layers[i];
                const WaterLayer& b = fresh->layers[i];
                const float fa[] = {a.filter1.a1, a.filter1.a2, a.filter1.a3, a.filter1.k, a.filter2.a1,
                                    a.filter2.a2, a.filter2.a3, a.filter2.k, a.gainStep, a.level};
                const float fb[] = {b.filter1.a1, b.filter1.a2, b.filter1.a3, b.filter1.k, b.filter2.a1,
                                    b.filter2.a2, b.filter2.a3, b.filter2.k, b.gainStep, b.level};
                EXPECT_EQ(std::memcmp(fa, fb, sizeof fa), 0) << "water " << water << " layer " << i + 1;
            }
            float midA[48] = {}, sideA[48] = {}, midB[48] = {}, sideB[48] = {};
            kept->processBlock(midA, sideA, 48);
            fresh->processBlock(midB, sideB, 48);
            EXPECT_EQ(std::memcmp(midA, midB, sizeof midA), 0) << "water " << water;
            EXPECT_EQ(std::memcmp(sideA, sideB, sizeof sideA), 0) << "water " << water;
        }
    }
}

// The depth's and LAGOON's kept results: served for the same bits, recomputed one ulp away;
// rest() forgets every kept result.
TEST(WaterLayersMemo, DepthAndPitchScalingServeOnlyTheSameBitsAndRestForgets) {
    auto w = std::make_unique<WaterLayers>();
    configure(*w, {5, 0.7f, 0.4f, 261.6f});
    ASSERT_TRUE(w->depthMemoValid && w->lagoonScaleValid && !w->filterMemo[0].valid);
    const double sinD = w->depthSin, cosD = w->depthCos;
    const float scale = w->lagoonScale;
    w->depthSin = w->depthCos = 0.25;
    w->lagoonScale = 1.5f;
    configure(*w, {5, 0.7f, 0.4f, 261.6f});
    EXPECT_EQ(w->depthSin, 0.25);
    EXPECT_EQ(w->lagoonScale, 1.5f);
    configure(*w, {5, std::nextafter(0.7f, 1.0f), 0.4f, std::nextafter(261.6f, 0.0f)});
    EXPECT_NE(w->depthSin, 0.25);
    EXPECT_NE(w->depthCos, 0.25);
    EXPECT_NE(w->lagoonScale, 1.5f);
    EXPECT_NE(w->depthSin, sinD);
    EXPECT_NE(w->depthCos, cosD);
    // One ulp of pitch may round to the same scaling: its key shows it was recomputed.
    EXPECT_TRUE(sameFloat(w->lagoonScaleFrequency, std::nextafter(261.6f, 0.0f)));
    EXPECT_LT(std::fabs(w->lagoonScale - scale), 1e-6f);

    for (int water = 1; water <= 4; ++water)
        configure(*w, {water, 0.7f, 0.4f, 261.6f});
    ASSERT_TRUE(w->filterMemo[0].valid && w->filterMemo[1].valid && w->filterMemo[2].valid);
    w->rest();
    EXPECT_FALSE(w->depthMemoValid || w->lagoonScaleValid || w->filterMemo[0].valid || w->filterMemo[1].valid ||
                 w->filterMemo[2].valid);
}

} // namespace
} // namespace lake
