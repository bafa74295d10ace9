// The candle FX on the output: a four-times oversampled, split-band drive with level
// compensation and a colour tilt, then the shimmer reverb. The candle's x is the drive,
// 1 - y the shimmer amount.
#pragma once

#include <cstdint>

#include "engine/params.h"
#include "engine/fx/shimmer_reverb.h"
#include "engine/snapshot.h"

namespace lake {

// One-pole coefficients c(f) = 1 - exp(-2 pi f / rate) of the drive.
struct DriveCoefficients {
    float c9 = 0.0f;    // power follower rise
    float c1_25 = 0.0f; // power follower fall, gain rise
    float c2_6 = 0.0f;  // gain fall
    float c215 = 0.0f;  // low band
    float c5350 = 0.0f; // high band (two poles)
    float c14 = 0.0f;   // DC of the decimated output
    float c665 = 0.0f;
    float c2800 = 0.0f; // smoothing of the decimated output
    float c2350 = 0.0f;
};

// The per-sample shape of the drive, shared by both channels.
struct DriveShape {
    float r, s, v;   // low-band and high-band shaper drive, wet share
    float colour;    // c' = -1..1
    float hard;      // H, the hard term above drive 0.72
    float hardGain;  // Q
    float hardDrive; // P
    // Products of the above and the colour's K1..K6, formed once for both channels.
    float k1r, k2r, k3s, k4k1r, k5, k6, m;
    float v3;
    float lowMix, lowMidMix, highMix, midMix; // weights of the dry bands (v and v^3 terms)
    float hardTilt;                    // 0.31 H c'^3
};

// The drive's shape for amount d (0..1], colour c' (-1..1) and input level a, the square
// root of the followed input power.
DriveShape driveShape(float d, float colour, float a);

// One channel of the drive.
struct DriveStage {
    float low = 0.0f;     // 215 Hz low-pass of the input
    float high1 = 0.0f;   // 5350 Hz low-pass of the input
    float high2 = 0.0f;   // a second 5350 Hz pole on high1
    float dc = 0.0f;      // 14 Hz low-pass of the decimated output
    float shaped = 0.0f;  // 2800 Hz low-pass of the DC-free decimated output
    float mid665 = 0.0f;
    float base[2] = {0.0f, 0.0f}; // the previous input's band values
    float mid2350 = 0.0f;
    alignas(16) float history[16] = {}; // the last 16 oversampled shaper outputs, oldest first

    // One input sample to one output sample. [audio thread]
    float process(float x, const DriveCoefficients& c, const DriveShape& k);
};

// Whether the drive may run both channels in one AVX2 pass (same results to the bit), and
// the choice, made at start-up from the processor; setDriveAvx2(true) fails without AVX2.
// [ui thread] while no block runs
bool driveAvx2Available();
bool setDriveAvx2(bool on);

class CandleFx {
public:
    CandleFx() = default;
    CandleFx(const CandleFx&) = delete;
    CandleFx& operator=(const CandleFx&) = delete;

    // Coefficients for the rate (clamped to 8000..768000), the smoothing and the drain
    // length; zeroes the drive. The shimmer reverb is sized by its own setSampleRate.
    // [ui thread] while no block runs
    void setSampleRate(float rate);
    // Position, colour and mix straight from the parameters; drive, drain, meter, glow
    // and shimmer reverb cleared.
    void reset(const Params& p);
    // One sample pair of the output chain in place. followPath: take the candle's
    // position from path (its own path, or the main path driving it) instead of FX Drive
    // and FX Y. [audio thread]
    void process(float& left, float& right, const Params& p, bool followPath, PointXY path);
    // The same as process on each of count sample pairs in turn; mixAt, xAt and yAt get
    // mix and position after each. [audio thread]
    void processBlock(float* left, float* right, int count, const Params& p, bool followPath, PointXY path,
                      float* mixAt, float* xAt, float* yAt);
    // A zero input would give zero: the shimmer reverb has run out and the drive's
    // followers are at rest (or the candle is silent or waking, where they are not used).
    bool atRest() const;
    // The same as n samples of zero input while at rest: the smoothers and the drain move
    // on. Same parameters as process. [audio thread]
    void skipSilence(int n, const Params& p, bool followPath, PointXY path);
    // The drive alone on a sample pair; amount 0..1, colour 0..1. [audio thread]
    void drive(float& left, float& right, float amount, float colour);
    // The same as drive on each of count pairs in turn with amount[i] and colour[i].
    // [audio thread]
    void driveRun(float* left, float* right, const float* amount, const float* colour, int count);
    // Once per water tick: moves the glow toward the meter's level, clears the meter and
    // returns the glow for the display (0 while the candle is off, unlit or without mix).
    // [audio thread]
    float updateGlow(const Params& p);
    // Drive followers and stages to 0, gain 1.
    void zeroDrive();

    DriveStage stages[2];
    float inputPower = 0.0f;
    float outputPower = 0.0f;
    float gain = 1.0f;
    DriveCoefficients coef;
    ShimmerReverb shimmer;
    PointXY position{0.0f, 0.0f}; // smoothed candle position
    float colour = 0.0f;
    float mix = 0.0f;             // smoothed wet mix; 0 = the candle is silent
    float smoothing = 0.0f;       // 1 - exp(-51 / rate)
    std::int32_t drainLeft = 0;   // samples the shimmer reverb is still fed silence
    std::int32_t drainLength = 0; // int(12 x rate)
    float meter = 0.0f;           // largest change made to a sample since the last water tick
    float glow = 0.0f;

private:
    // driveRun on up to 32 pairs that all have drive and input.
    void driveSegment(float* left, float* right, const float* amount, const float* colour, int count);
};

} // namespace lake
