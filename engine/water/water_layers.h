// The water layer of a voice: for each of the five wavetable waters an oscillator on the
// band-limited bank, shaped by its own filters, phase tricks and saturation, and faded
// against the LAKE partials by Depth. Configured once per control tick, run per sample.
#pragma once

#include <cstdint>

#include "engine/water/water_tables.h"

namespace lake {

// A topology-preserving (trapezoidal) state-variable filter.
struct Svf {
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 1.0f; // 1 / Q
    float ic1 = 0.0f, ic2 = 0.0f;
    // The state's own update with its doubling folded in: ic1 <- c1 ic1 + c2 d and
    // ic2 <- ic2 + c2 ic1 + c3 d are 2 bp - ic1 and 2 lp - ic2, three operations from one
    // sample to the next where the unfolded form takes five.
    float c1 = -1.0f, c2 = 0.0f, c3 = 0.0f;

    void setCoefficients(float cutoffHz, float sampleRate, float q);
    // Another filter's coefficients, this one's state kept.
    void takeCoefficients(const Svf& o) {
        a1 = o.a1;
        a2 = o.a2;
        a3 = o.a3;
        k = o.k;
        c1 = o.c1;
        c2 = o.c2;
        c3 = o.c3;
    }
    // One sample; the band-pass output when bandPass is set, else the low-pass one.
    float process(float x, bool bandPass) {
        const float d = x - ic2;
        const float bp = a1 * ic1 + a2 * d;
        const float lp = ic2 + a2 * ic1 + a3 * d;
        const float next2 = ic2 + c2 * ic1 + c3 * d;
        ic1 = c1 * ic1 + c2 * d;
        ic2 = next2;
        return bandPass ? bp : lp;
    }
};

// The layers' kernels: one sample at a time (Plain: the reference, and the fallback without
// SSE2), four (SSE2, every x86-64 processor) or eight (AVX2). The best one is chosen once at
// start-up; all do the same operations in the same order, so they give the same samples.
enum class WaterLayersKernel { Plain, Sse2, Avx2 };
bool waterLayersKernelAvailable(WaterLayersKernel k);
WaterLayersKernel waterLayersKernel();
// Process-wide, for tests and benchmarks; false (and no change) when not available. Call
// while no layers process.
bool setWaterLayersKernel(WaterLayersKernel k);

struct WaterLayer {
    TableCursor cursor;
    Svf filter1;
    Svf filter2; // MIST and LAGOON
    float gain, gainStep;
    float level; // smoothed cross-fade weight, 0 = silent
    float phaseA, phaseB, phaseC; // cycles 0..1
    float incA, incB, incC;       // cycles per sample
    float settingA, settingB, settingC, settingD;

    void rest();
};

struct WaterLayers {
    WaterLayer layers[5]; // layer i - 1 serves water i (1 DEEP SEA .. 5 LAGOON)
    std::uint8_t anyActive;
    std::uint8_t first; // the next configure jumps to its targets
    float lakeGain;     // smoothed weight of the LAKE partials
    float morph, tone, pan;
    // The balance's sine and cosine (as floats) of the last depth, kept while the depth
    // keeps the same bits: it seldom moves, while most other inputs drift every tick.
    std::uint8_t depthKept;
    float keptDepth, keptDepthSin, keptDepthCos;

    WaterLayers() { rest(); }
    void rest();

    // Once per control tick per active voice; returns the LAKE weight. [audio thread]
    float configure(int water, float depth, float morphTarget, float toneTarget, float frequency,
                    float sampleRate, int controlInterval, float brightness, float driftDepth,
                    float bass, float glass, float core, float pan, float decay, bool pathVoice,
                    float amplitude);
    // Once per sample while anyActive: adds the layers to the voice's mid and side.
    // [audio thread]
    void process(float& mid, float& side);
    // The same for n samples in a row (between two control ticks). [audio thread]
    void processBlock(float* mid, float* side, int n);
};

} // namespace lake
