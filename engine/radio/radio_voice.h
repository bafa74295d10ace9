// The Paper Radio player inside each voice: a morphing wavetable from the tape's analysis,
// the tape's sample as a one-shot and four FOG grains, mixed into the voice's mid and side.
#pragma once

#include <cstdint>

#include "engine/params.h"

namespace lake {

struct Tape;

struct Grain {
    double pos = 0.0;      // read position, samples (double: no drift late in a long tape)
    float rate = 0.0f;     // samples per output sample
    float phase = 0.0f;    // 0..1 through the window
    float phaseInc = 0.0f;
    float gain = 0.0f;
    float pan = 0.0f;      // -0.79..0.79
};

// Playback constants of a tape kind.
struct RadioKind {
    float sweepRate;      // cycles per second of the automatic scan sweep
    float modDepth;       // phase-modulation depth factor
    float scatterScale;   // grain centre = scatterScale S + scatterOffset
    float scatterOffset;
    float riseRate;       // per second
    float decayRate;      // one-shot decay per second
    float grainMix;
    float grainLength;    // seconds
    float rateJitter;
    float scatterWidth;
    float octaveUp;       // threshold of u for a grain an octave up
    float modSpeed;
    float dryLevel;       // what is left of the voice's own sound
};
extern const RadioKind kRadioKinds[4];

// What stays fixed in each of the four grains from one spawn to the next, side by side for
// the four-lane grain step: the rate in double (as the position advances), the array a
// grain reads with the scale of its positions there and the last position that still has
// a neighbour, and the window and mix values. Kept by spawnGrain.
struct GrainLanes {
    alignas(16) double rate[4] = {};
    alignas(16) double scale[4] = {};
    alignas(16) double limit[4] = {};
    alignas(16) float phaseInc[4] = {};
    alignas(16) float gain[4] = {};
    alignas(16) float pan[4] = {};
    const float* base[4] = {};
};

struct RadioVoice {
    Grain grains[4];
    std::uint32_t seed = 1; // xorshift32 state
    const Tape* tape = nullptr;
    std::int32_t grainCount = 0;
    std::int32_t frame = 0; // 0..30, blended with frame + 1
    std::int32_t band = 0;
    double samplePos = 0.0; // one-shot read position, samples (double, as the grains')
    float sampleRate = 48000.0f;
    float tableInc = 0.0f;
    float sampleInc = 1.0f;
    float tablePhase = 0.0f;
    float frameFraction = 0.0f;
    float scatter = 0.0f;
    float gain = 0.0f;
    float gainStep = 0.0f;
    float tableGain = 0.0f;
    float sampleGain = 0.0f;
    float grainMix = 0.0f;
    float modDepth = 0.0f;
    float spread = 0.0f;
    float fog = 0.0f;
    float blend = 0.0f;
    float tune = 0.0f;      // semitones
    float scan = 0.0f;      // Radio scan - 0.5
    float proximity = 0.5f;
    float pan = 0.0f;       // Radio pan - 0.5
    float lastDelta[2] = {0.0f, 0.0f}; // what the last sample added to (mid, side)
    float hold[2] = {0.0f, 0.0f};      // the delta held for a cross-fade
    float fade = 0.0f;      // 1 down to 0
    float fadeStep = 0.0f;
    GrainLanes lanes; // the grains' fixed values; changed only with them, by spawnGrain
    // The wavetable and one-shot part of the next samples (W tableGain + A sampleGain),
    // computed a few at a time from tablePhase and samplePos so the table reads of
    // neighbouring samples overlap; emptied by configure and letGo, which change what it
    // depends on.
    static constexpr int kAhead = 16;
    std::int32_t aheadNext = 0;
    std::int32_t aheadCount = 0;
    float ahead[kAhead] = {};

    // Whether process has to run this sample.
    bool sounding() const { return tape != nullptr || fade > 0.0f; }

    // Once per control tick. tape: the tick's radio tape or none; targetGain 1.78 x the
    // voice's amplitude; waterHeights the signed heights at the voice and the pointer;
    // age after this tick's increment; songPosition in beats. [audio thread]
    void configure(const Tape* tape, const Params& params, float sampleRate, float frequency,
                   float targetGain, int controlInterval, float age, float waterHeights,
                   float phase, float voicePan, double songPosition);

    // Lets go of the tape with a 5.6 ms fade of the last contribution. [audio thread]
    void letGo();

    // Once per sample while sounding(). [audio thread]
    void process(float& mid, float& side);

    // process for n samples in a row, stopping once !sounding(); the same to the bit.
    // Runs this short (one-frame slices) gain nothing from the block pass. [audio thread]
    void processBlock(float* mid, float* side, int n) {
        if (n >= 4) {
            processRun(mid, side, n);
            return;
        }
        for (int i = 0; i < n && sounding(); ++i)
            process(mid[i], side[i]);
    }
    // processBlock for n >= 4.
    void processRun(float* mid, float* side, int n);

    // (Re)starts one grain; true when it plays at the tape's own octave. A grain of this
    // voice also gets its lanes.
    bool spawnGrain(Grain& grain, float offset);
    // Fills lane i from grains[i].
    void setLanes(int i);
    // Refills ahead from the current tablePhase and samplePos.
    void fillAhead();
    // The wavetable and one-shot part of count samples (a multiple of 4, at most kRun + 4)
    // from the current tablePhase and samplePos into out, which are then moved on by
    // advance samples. With gains, also the gains of those advance samples (gain moved on
    // by gainStep each) into gains, in the same loop so the two chains overlap.
    void fillRun(float* out, int count, int advance, float* gains = nullptr);
    // Samples one block pass takes at most.
    static constexpr int kRun = 64;
    // One pass of processBlock with the tape playing, 1 <= n <= kRun.
    void runTape(float* mid, float* side, int n);
    // Room for a pass of samples, the groups of eight the grain reads take at a time and
    // four more; a multiple of eight, so rows of a table of them stay aligned for AVX.
    static constexpr int kGrainRoom = kRun + 16;
    // The four grains' sums (mid, side) of n samples of runTape, 1 <= n <= kRun; the
    // grains move on by n samples.
    void runGrains(float* gm, float* gs, int n);
    // runGrains with eight lanes (AVX2): over stretches in which no grain restarts, the four
    // grains read side by side.
    void runGrains8(float* gm, float* gs, int n);

    // The tape's sample at a position read at a rate (0 outside the sample).
    float readSample(double position, float rate) const;
};

} // namespace lake
