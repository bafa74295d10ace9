// The five waters' layers against their formulas evaluated plainly (water_layers_reference.h):
// a table of voices per water, run tick by tick with the targets moving, sample by sample.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/water/water_layers.h"
#include "tests/engine/water/water_layers_reference.h"

namespace lake {
namespace {

struct Voice {
    int water;
    int laterWater; // the water from tick 8 on (a cross-fade when it differs)
    float depth, morph, tone, f, br, dd, B, Gl, C, pan, decay;
    bool pathVoice;
    float amp;
};

TEST(WaterLayersReference, EveryWatersSettingsAndSamplesFollowTheFormulas) {
    const Voice voices[] = {
        // DEEP SEA: body, drive and sub-octave from bass, tone and morph
        {1, 1, 1.0f, 0.2f, 0.7f, 110.0f, 0.4f, 0.3f, 0.8f, 0.0f, 0.0f, 0.0f, 0.7f, false, 0.3f},
        {1, 1, 0.6f, 0.9f, 0.2f, 440.0f, 0.9f, 0.0f, 0.0f, 0.5f, 0.3f, -0.4f, 0.2f, true, 0.2f},
        // MIST: three detuned oscillators, side from the outer two
        {2, 2, 1.0f, 0.5f, 0.8f, 220.0f, 0.3f, 0.6f, 0.0f, 0.0f, 0.9f, 0.5f, 0.5f, false, 0.3f},
        {2, 2, 0.8f, 0.1f, 0.3f, 1500.0f, 0.7f, 0.2f, 0.3f, 0.2f, 0.0f, -0.7f, 0.9f, false, 0.25f},
        // ICE: phase modulation, its index fading towards high notes
        {3, 3, 1.0f, 0.3f, 0.6f, 330.0f, 0.5f, 0.1f, 0.0f, 0.7f, 0.0f, 0.2f, 0.6f, false, 0.3f},
        {3, 3, 0.9f, 0.8f, 0.9f, 2500.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f, true, 0.2f},
        // SURF: filtered and folded
        {4, 4, 1.0f, 0.6f, 0.5f, 196.0f, 0.6f, 0.4f, 0.2f, 0.0f, 0.4f, 0.3f, 0.8f, false, 0.3f},
        {4, 4, 0.5f, 0.0f, 1.0f, 60.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.1f, false, 0.4f},
        // LAGOON: two formants swaying between vowels
        {5, 5, 1.0f, 0.45f, 0.5f, 261.6f, 0.5f, 0.5f, 0.0f, 0.6f, 0.5f, -0.2f, 0.6f, false, 0.3f},
        {5, 5, 0.7f, 0.95f, 0.1f, 800.0f, 0.2f, 0.0f, 0.4f, 0.0f, 0.0f, 0.6f, 0.3f, true, 0.2f},
        // Changing the water cross-fades one layer out and the next in; LAKE fades all out.
        {2, 4, 1.0f, 0.5f, 0.5f, 220.0f, 0.5f, 0.2f, 0.1f, 0.1f, 0.1f, 0.0f, 0.5f, false, 0.3f},
        {5, 0, 0.8f, 0.5f, 0.5f, 150.0f, 0.5f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.5f, false, 0.3f},
    };
    const float sr = 48000.0f;
    const int N = 48;
    for (const Voice& v : voices) {
        auto layers = std::make_unique<WaterLayers>();
        auto ref = std::make_unique<test::RefWaterLayers>();
        double worst = 0.0, peak = 0.0;
        int worstAt = -1;
        for (int tick = 0; tick < 40; ++tick) {
            // The targets move, so the 37-per-second smoothing is part of the comparison.
            const int water = tick < 8 ? v.water : v.laterWater;
            const float morph = tick < 20 ? v.morph : 1.0f - v.morph;
            const float tone = tick < 14 ? v.tone : 0.5f * v.tone;
            const float pan = tick < 26 ? v.pan : -v.pan;
            const float lakeGain = layers->configure(water, v.depth, morph, tone, v.f, sr, N, v.br, v.dd, v.B, v.Gl,
                                                     v.C, pan, v.decay, v.pathVoice, v.amp);
            const double refLake = ref->configure(water, v.depth, morph, tone, v.f, sr, N, v.br, v.dd, v.B, v.Gl,
                                                  v.C, pan, v.decay, v.pathVoice, v.amp);
            EXPECT_NEAR(lakeGain, refLake, 1e-6) << "water " << v.water << " tick " << tick;
            EXPECT_EQ(layers->anyActive != 0, ref->anyActive) << "water " << v.water << " tick " << tick;
            for (int i = 0; i < N; ++i) {
                float mid = 0.0f, side = 0.0f;
                double rmid = 0.0, rside = 0.0;
                if (layers->anyActive)
                    layers->process(mid, side);
                if (ref->anyActive)
                    ref->process(rmid, rside);
                const double d = std::max(std::fabs(mid - rmid), std::fabs(side - rside));
                if (!(d <= worst)) {
                    worst = d;
                    worstAt = tick * N + i;
                }
                peak = std::max(peak, std::fabs(rmid));
            }
        }
        EXPECT_LT(worst, 2e-5 + 2e-4 * peak) << "water " << v.water << " -> " << v.laterWater << " f " << v.f
                                             << " at sample " << worstAt << " (peak " << peak << ")";
        EXPECT_GT(peak, 0.02) << "water " << v.water;
    }
}

} // namespace
} // namespace lake
