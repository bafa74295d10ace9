// The water layers run a run of samples in stages (phases, table reads four at a time,
// filters, shaping four at a time): every run length, odd remainders and runs longer than
// one pass included, must give the samples of the one-sample step to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/params.h"
#include "engine/voice/voice_math.h"
#include "engine/water/water_layers.h"

namespace lake {
namespace {

TEST(WaterLayersBlock, EveryRunLengthMatchesTheOneSampleStepExactly) {
    struct Case {
        int water;
        float f, morph, tone;
    };
    const Case cases[] = {
        {1, 110.0f, 0.2f, 0.7f}, {2, 220.0f, 0.5f, 0.8f},  {3, 330.0f, 0.3f, 0.6f},
        {3, 2500.0f, 0.9f, 0.9f}, {4, 60.0f, 0.0f, 1.0f},  {5, 261.6f, 0.45f, 0.5f},
    };
    // Run lengths between ticks, chosen to cover 1..3 leftover samples and a run over 64.
    const int runs[] = {1, 3, 4, 7, 64, 5, 130, 2, 48, 63};
    const float sr = 48000.0f;
    for (const Case& c : cases) {
        auto block = std::make_unique<WaterLayers>();
        auto single = std::make_unique<WaterLayers>();
        int at = 0;
        for (int tick = 0; tick < 30; ++tick) {
            const int n = runs[tick % 10];
            // A second water from tick 12 on: one layer fades out while the next fades in.
            const int water = tick < 12 ? c.water : c.water % 5 + 1;
            const float morph = tick < 18 ? c.morph : 1.0f - c.morph;
            for (WaterLayers* l : {block.get(), single.get()})
                l->configure(water, 0.9f, morph, c.tone, c.f, sr, n, 0.5f, 0.3f, 0.2f, 0.4f, 0.3f, 0.25f, 0.6f,
                             false, 0.3f);
            std::vector<float> midA(n), sideA(n), midB(n), sideB(n);
            for (int i = 0; i < n; ++i) {
                midA[i] = midB[i] = 0.01f * static_cast<float>((at + i) % 7);
                sideA[i] = sideB[i] = -0.02f * static_cast<float>((at + i) % 5);
            }
            block->processBlock(midA.data(), sideA.data(), n);
            for (int i = 0; i < n; ++i)
                single->process(midB[i], sideB[i]);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(std::memcmp(&midA[i], &midB[i], sizeof(float)), 0)
                    << "water " << c.water << " sample " << at + i << ": " << midA[i] << " vs " << midB[i];
                ASSERT_EQ(std::memcmp(&sideA[i], &sideB[i], sizeof(float)), 0)
                    << "water " << c.water << " sample " << at + i << ": " << sideA[i] << " vs " << sideB[i];
            }
            at += n;
        }
    }
}

// The balance's sine and cosine are kept from tick to tick while the depth keeps its bits:
// a depth that moves, comes back, turns to -0 or goes with the water (water 0 counts as
// depth 0) must give the LAKE weight and the layer's level of a fresh sine and cosine
// every tick, to the bit.
TEST(WaterLayersBlock, TheKeptDepthBalanceFollowsEveryChangeOfDepth) {
    struct Tick {
        int water;
        float depth;
    };
    const Tick ticks[] = {{2, 0.7f}, {2, 0.7f}, {2, 0.3f}, {2, 0.7f}, {0, 0.7f}, {0, 0.7f}, {2, 0.7f},
                          {2, 0.0f}, {2, -0.0f}, {2, 1.0f}, {2, 0.3f}, {3, 0.3f}, {2, 0.3f}};
    const float sr = 48000.0f;
    const int n = 48;
    auto layers = std::make_unique<WaterLayers>();
    float lake = 1.0f, level = 0.0f;
    bool first = true;
    int at = 0;
    for (const Tick& t : ticks) {
        const float got = layers->configure(t.water, t.depth, 0.5f, 0.5f, 220.0f, sr, n, 0.5f, 0.3f, 0.2f, 0.4f,
                                            0.3f, 0.0f, 0.6f, false, 0.3f);
        // What the balance is, worked out afresh.
        const float q = first ? 1.0f : clamp01(37.0f * static_cast<float>(n) / sr);
        first = false;
        const float d = t.water != 0 ? t.depth : 0.0f;
        double s, c;
        sinCos(1.5707963267948966 * static_cast<double>(d), s, c);
        lake += q * (static_cast<float>(c) - lake);
        if (d == 0.0f && lake > 0.99999f)
            lake = 1.0f;
        level += q * ((t.water == 2 ? static_cast<float>(s) : 0.0f) - level);
        if (t.water != 2 && level < 1e-5f)
            level = 0.0f;
        EXPECT_EQ(std::memcmp(&got, &lake, sizeof(float)), 0) << "tick " << at << ": " << got << " vs " << lake;
        EXPECT_EQ(std::memcmp(&layers->layers[1].level, &level, sizeof(float)), 0)
            << "tick " << at << ": " << layers->layers[1].level << " vs " << level;
        ++at;
    }
}

// Every kernel against the one-sample Plain kernel, which evaluates each layer's formula
// sample by sample: runs of any length (partial groups of 1..3, runs over one pass), all
// five waters cross-fading, both filter outputs and the phase wrap inside a group.
TEST(WaterLayersBlock, EveryKernelMatchesThePlainOneExactly) {
    const WaterLayersKernel best = waterLayersKernel();
    struct Case {
        int water, laterWater;
        float f, morph, tone;
        bool pathVoice;
    };
    const Case cases[] = {
        {1, 2, 90.0f, 0.1f, 0.9f, false}, {2, 3, 700.0f, 0.55f, 0.4f, true}, {3, 4, 4000.0f, 0.95f, 0.7f, false},
        {4, 5, 35.0f, 0.0f, 1.0f, true},  {5, 1, 420.0f, 0.62f, 0.2f, false}, {2, 0, 14000.0f, 1.0f, 0.0f, false},
    };
    const int runs[] = {48, 1, 2, 3, 5, 6, 7, 64, 65, 129, 16, 4, 47, 33};
    const float sr = 48000.0f;
    for (WaterLayersKernel kernel : {WaterLayersKernel::Sse2, WaterLayersKernel::Avx2}) {
        if (!setWaterLayersKernel(kernel))
            continue;
        for (const Case& c : cases) {
            auto fast = std::make_unique<WaterLayers>();
            auto plain = std::make_unique<WaterLayers>();
            int at = 0;
            for (int tick = 0; tick < 42; ++tick) {
                const int n = runs[tick % 14];
                const int water = tick < 20 ? c.water : c.laterWater;
                const float morph = tick < 28 ? c.morph : 0.5f * c.morph;
                for (WaterLayers* l : {fast.get(), plain.get()})
                    l->configure(water, 0.8f, morph, c.tone, c.f, sr, n, 0.7f, 0.4f, 0.3f, 0.6f, 0.5f, -0.35f, 0.4f,
                                 c.pathVoice, 0.35f);
                std::vector<float> midA(n), sideA(n), midB(n), sideB(n);
                for (int i = 0; i < n; ++i) {
                    midA[i] = midB[i] = 0.03f * static_cast<float>((at + i) % 11) - 0.1f;
                    sideA[i] = sideB[i] = 0.01f * static_cast<float>((at + i) % 3);
                }
                ASSERT_TRUE(setWaterLayersKernel(kernel));
                fast->processBlock(midA.data(), sideA.data(), n);
                ASSERT_TRUE(setWaterLayersKernel(WaterLayersKernel::Plain));
                plain->processBlock(midB.data(), sideB.data(), n);
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(std::memcmp(&midA[i], &midB[i], sizeof(float)), 0)
                        << "kernel " << static_cast<int>(kernel) << " water " << water << " sample " << at + i
                        << ": " << midA[i] << " vs " << midB[i];
                    ASSERT_EQ(std::memcmp(&sideA[i], &sideB[i], sizeof(float)), 0)
                        << "kernel " << static_cast<int>(kernel) << " water " << water << " sample " << at + i
                        << ": " << sideA[i] << " vs " << sideB[i];
                }
                at += n;
            }
            // The state the next run continues from.
            for (int i = 0; i < 5; ++i) {
                const WaterLayer& a = fast->layers[i];
                const WaterLayer& b = plain->layers[i];
                const float fa[] = {a.phaseA, a.phaseB, a.phaseC, a.gain, a.filter1.ic1, a.filter1.ic2, a.filter2.ic1, a.filter2.ic2};
                const float fb[] = {b.phaseA, b.phaseB, b.phaseC, b.gain, b.filter1.ic1, b.filter1.ic2, b.filter2.ic1, b.filter2.ic2};
                EXPECT_EQ(std::memcmp(fa, fb, sizeof fa), 0) << "kernel " << static_cast<int>(kernel) << " layer " << i + 1;
            }
        }
    }
    setWaterLayersKernel(best);
}

} // namespace
} // namespace lake
