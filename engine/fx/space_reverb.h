// The SPACE reverb: tilt filter, cross-mix, two allpass chains and an eight-line feedback
// delay network with one-pole damping in every line and a Householder mix.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fx/fx_lines.h"

namespace lake {

class SpaceReverb {
public:
    static constexpr int kLines = 8;
    static constexpr int kAllpasses = 4;

    using FeedbackLine = DelayLine;
    using AllpassLine = DelayLine;

    // Re-creates every line zero-filled at its length for the rate; allocates. [ui thread]
    void setSampleRate(float rate);
    // Silences the lines and filters; keeps the lengths.
    void reset();

    // One sample of the post-echo pair; amount and blend set the feedback. [audio thread]
    void process(float inLeft, float inRight, float amount, float blend, float& tapLeft, float& tapRight);
    // The same as process on each of count samples in turn. [audio thread]
    void processBlock(const float* inLeft, const float* inRight, const float* amount, const float* blend,
                      float* tapLeft, float* tapRight, int count);

    // Every line, state and filter holds exactly zero: a zero input gives zero taps and
    // leaves all of it zero, so the work can be skipped.
    bool atRest() const { return silentRun >= restLength; }
    // The same as n samples of zero input while at rest: only the line positions move.
    void skipSilence(int n);

    // int(seconds x rate) with the lowest bit set, at least 3.
    static std::int32_t lineLength(float seconds, float rate);

    FeedbackLine lines[kLines];
    AllpassLine allpasses[kAllpasses]; // 4.7, 6.1, 10.9 and 8.3 ms
    alignas(16) float states[kLines] = {}; // low-passed read value of each line
    float damping = 0.0f;              // 6200 Hz one-pole
    float tilt = 0.0f;                 // 210 Hz one-pole
    float tiltLeft = 0.0f;
    float tiltRight = 0.0f;
    // Samples in a row in which the input and everything written or kept was zero; once it
    // reaches the longest line's length every line holds only zeros.
    std::int32_t silentRun = 0;
    std::int32_t restLength = 0;
};

// Line lengths in seconds.
inline constexpr float kSpaceLineSeconds[SpaceReverb::kLines] = {0.0299f, 0.0337f, 0.0383f, 0.0411f,
                                                                 0.0467f, 0.0509f, 0.0577f, 0.0641f};
inline constexpr float kSpaceAllpassSeconds[SpaceReverb::kAllpasses] = {0.0047f, 0.0061f, 0.0109f, 0.0083f};

} // namespace lake
