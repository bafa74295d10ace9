// The water layers keep the balance's sine and cosine of the last depth for the next tick.
// The kept values may stand in only for a depth of the very same bits: one ulp off, or +0
// against -0, must recompute; rest() forgets them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/voice/voice_math.h"
#include "engine/water/water_layers.h"

namespace lake {
namespace {

bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void configure(WaterLayers& w, int water, float depth, float morph) {
    w.configure(water, depth, morph, 0.6f, 261.6f, 48000.0f, 48, 0.5f, 0.3f, 0.2f, 0.4f, 0.3f, 0.25f, 0.6f, false,
                0.3f);
}

// Layers that keep the depth's values against layers made to recompute them every tick:
// runs of repeated depths, depths one ulp apart, both zeros and no water, through every
// water, give the same bits in the LAKE weight, the layers' levels and gains and every sample.
TEST(WaterLayersMemo, KeptDepthMatchesRecomputingEveryTick) {
    const float d = 0.7f, d1 = std::nextafter(d, 1.0f), m = 0.4f;
    for (int water = 1; water <= 5; ++water) {
        struct Tick {
            int water;
            float depth;
        };
        const Tick ticks[] = {{water, d}, {water, d},    {water, d1},  {water, d1},  {water, d},
                              {0, d},     {water, d},    {water, -0.0f}, {water, 0.0f}, {water, 0.0f},
                              {water, d}, {water, 1.0f}, {water, 1.0f}};
        auto kept = std::make_unique<WaterLayers>();
        auto fresh = std::make_unique<WaterLayers>();
        for (const Tick& t : ticks) {
            fresh->depthMemoValid = 0;
            configure(*kept, t.water, t.depth, m);
            configure(*fresh, t.water, t.depth, m);
            EXPECT_TRUE(sameFloat(kept->lakeGain, fresh->lakeGain)) << "water " << water << " depth " << t.depth;
            for (int i = 0; i < 5; ++i) {
                const WaterLayer& a = kept->layers[i];
                const WaterLayer& b = fresh->layers[i];
                EXPECT_TRUE(sameFloat(a.level, b.level) && sameFloat(a.gainStep, b.gainStep))
                    << "water " << water << " layer " << i + 1;
            }
            float midA[48] = {}, sideA[48] = {}, midB[48] = {}, sideB[48] = {};
            kept->processBlock(midA, sideA, 48);
            fresh->processBlock(midB, sideB, 48);
            EXPECT_EQ(std::memcmp(midA, midB, sizeof midA), 0) << "water " << water;
            EXPECT_EQ(std::memcmp(sideA, sideB, sizeof sideA), 0) << "water " << water;
        }
    }
}

// Planted values come back for the same bits only: one ulp up or down, the other zero and
// no water (whose depth counts as +0) recompute them; rest() forgets them.
TEST(WaterLayersMemo, KeptDepthServesOnlyTheSameBitsAndRestForgets) {
    struct Case {
        float depth;
        int nextWater;
        float nextDepth;
    };
    const Case cases[] = {
        {0.7f, 5, std::nextafter(0.7f, 1.0f)}, {0.7f, 5, std::nextafter(0.7f, 0.0f)},
        {0.0f, 2, -0.0f},                      {-0.0f, 2, 0.0f},
        {-0.0f, 0, 0.7f},                      {1.0f, 3, std::nextafter(1.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        auto w = std::make_unique<WaterLayers>();
        configure(*w, 2, c.depth, 0.4f);
        ASSERT_TRUE(w->depthMemoValid);
        ASSERT_TRUE(sameFloat(w->depthMemo, c.depth));
        w->depthSin = w->depthCos = 0.25;
        configure(*w, 2, c.depth, 0.4f);
        EXPECT_EQ(w->depthCos, 0.25) << "same bits: served";
        configure(*w, c.nextWater, c.nextDepth, 0.4f);
        const float d = c.nextWater != 0 ? c.nextDepth : 0.0f;
        double sd, cd;
        sinCos(1.5707963267948966 * static_cast<double>(d), sd, cd);
        EXPECT_TRUE(sameFloat(w->depthMemo, d)) << c.depth << " then " << c.nextDepth;
        EXPECT_EQ(w->depthSin, sd) << c.depth << " then " << c.nextDepth;
        EXPECT_EQ(w->depthCos, cd) << c.depth << " then " << c.nextDepth;
        w->rest();
        EXPECT_FALSE(w->depthMemoValid);
    }
}

} // namespace
} // namespace lake
