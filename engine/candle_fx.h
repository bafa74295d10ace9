// The candle FX: drive, colour and the shimmer reverb on the output.
#pragma once

#include "engine/params.h"

namespace lake {

// Placeholder until the unit lands.
class ShimmerReverb {
public:
    void setSampleRate(float rate) { (void)rate; }
    void clear() {}
};

class CandleFx {
public:
    void setSampleRate(float rate) { (void)rate; }
    void reset(const Params& p) { (void)p; }

    float smoothing = 0.0f; // 1 - exp(-51 / rate)
    int drainLength = 0;    // int(12 x rate) samples of tail
    float meter = 0.0f;     // largest change made to a sample since the last water tick
    ShimmerReverb shimmer;
};

} // namespace lake
