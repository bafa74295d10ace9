// The candle's shimmer reverb: two octave-up pitch shifters feed two allpass diffusers
// and an eight-line Hadamard feedback delay network whose tail, soft-clipped, is added to
// the signal in proportion to the shimmer amount.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fx/fx_lines.h"

namespace lake {

// Two taps read the buffer twice as fast as it is written, so the pitch rises an octave;
// a rising half-cosine window of M samples cross-fades the taps over each jump.
struct PitchShifter {
    std::vector<float> buffer; // 2 M + int(0.013 rate) + 2
    std::vector<float> window; // M values of 0.5 - 0.5 cos(pi k / M)
    float filters[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t write = 0;
    std::int32_t index = 0;    // 0..M-1
};

using FeedbackLine = DelayLine;
using Allpass = DelayLine;

class ShimmerReverb {
public:
    ShimmerReverb() = default;
    ShimmerReverb(const ShimmerReverb&) = delete;
    ShimmerReverb& operator=(const ShimmerReverb&) = delete;

    // Sizes every buffer zero-filled for the rate (48000 when not finite, else clamped to
    // 8000..768000) and clears; allocates. [ui thread] while no block runs
    void setSampleRate(float rate);
    // Zeroes every buffer, position and state; the windows stay.
    void clear();
    // One sample pair in place; x = shimmer amount 0..1, colour 0..1. Does nothing
    // before setSampleRate, or once the tail has run out without input. [audio thread]
    void process(float& left, float& right, float x, float colour);
    // The same as process on each of count sample pairs in turn, with amount[i] and
    // colour[i]. [audio thread]
    void processBlock(float* left, float* right, const float* amount, const float* colour, int count);

    PitchShifter shifters[2];
    FeedbackLine lines[8];
    Allpass allpasses[6];
    alignas(16) float damped[8] = {}; // low-passed read value of each line
    float radiansPerHz = 0.0f;  // 2 pi / rate
    float riseCoef = 0.0f;      // 1 - exp(-1 / (0.009 rate))
    float fallCoef = 0.0f;      // 1 - exp(-1 / (0.23 rate))
    float follower = 0.0f;      // input power
    std::int32_t hold = 0;      // samples the reverb still runs without input
    std::int32_t holdLength = 0; // int(11 x rate); 0 = not prepared

    // What process derives from colour and from x, kept while they stay the same (they
    // are smoothed values that settle): no division per sample for them.
    bool colourKnown = false;
    float knownColour = 0.0f;
    float gA = 0.0f, gB = 0.0f, gd = 0.0f; // the one-pole coefficients of colour
    bool amountKnown = false;
    float knownAmount = 0.0f;
    float inputGain = 0.0f; // min(8 x, 1)
    float rise = 0.0f;      // the smooth step of x above 0.78
    float loopGain = 0.0f;  // the Hadamard mix's scale
    float wetDrive = 0.0f;  // 2.04 x + 1.14 rise
    float dryGain = 0.0f;
};

} // namespace lake
