/*
 * Mixes short decaying sines into a stereo buffer from a ring of reused slots. A newly placed drop
 * has zero gain and zero gain step, so it stays silent until tickDrops sets its rotation and gain
 * ramp, which renderDrops then follows sample by sample. Both skip slots whose amplitude is 0.
 */
#include "engine/params.h"
#include "engine/water/drops.h"

#include <cmath>

namespace lake {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
} // namespace

Drop& placeDrop(Drop* drops, int count, std::uint32_t& dropWrite, const DropStart& s) {
    Drop& d = drops[dropWrite % static_cast<std::uint32_t>(count)];
    dropWrite += 1;
    d.silence();
    d.x = s.x;
    d.y = s.y;
    d.sampleRate = s.sampleRate;
    d.frequency = s.frequency;
    d.decayTime = s.decayTime;
    d.amplitude = s.amplitude;
    d.fall = s.fall;
    return d;
}

void tickDrops(Drop* drops, int count, bool enabled, float dt, int ticks) {
    for (int i = 0; i < count; ++i) {
        Drop& d = drops[i];
        if (d.amplitude == 0.0f)
            continue;
        if (!enabled)
            d.dying = 1;
        d.age += dt;
        float e;
        // Decays from the current gain rather than the envelope, so a cut-off drop fades without a
        // jump. dying stays set until the slot is refilled.
        if (d.dying)
            e = d.gain * std::exp(-650.0f * dt);
        else // a 5 ms rise, then an exponential fall
            e = d.amplitude * clamp01(d.age / 0.005f) * std::exp(-5.0f * d.age / d.decayTime);

        // Starts lower by 1 - fall, rises to its pitch within ~11 ms and wobbles slightly.
        float w = kTwoPi * d.frequency / d.sampleRate *
                  (1.0f - d.fall * std::exp(-d.age / 0.011f) + 0.006f * std::sin(31.0f * d.age));
        // One Newton step towards unit length, without a square root, stops rounding drift from
        // building up: a squared length of 1.002 gives k = 0.999.
        float k = 1.5f - 0.5f * (d.re * d.re + d.im * d.im);
        d.re *= k;
        d.im *= k;
        d.cos = std::cos(w);
        d.sin = std::sin(w);

        float before = d.gain;
        d.gainStep = (e - d.gain) / static_cast<float>(ticks);
        // At 1.6 decay times the envelope is down to exp(-8), about 0.0003 of the peak.
        if (d.age > 1.6f * d.decayTime || (d.dying && before < 1e-6f))
            d.amplitude = 0.0f;
    }
}

void renderDrops(Drop* drops, int count, float* left, float* right, int len) {
    for (int i = 0; i < count; ++i) {
        Drop& d = drops[i];
        if (d.amplitude == 0.0f)
            continue;
        // x = 1 gives p = 0.88, so gains of 0.12 left and 1.88 right; they sum to 2.
        const float p = 0.88f * (2.0f * d.x - 1.0f);
        const float gl = 1.0f - p, gr = 1.0f + p;
        const float c = d.cos, s = d.sin, step = d.gainStep;
        float re = d.re, im = d.im, gain = d.gain;
        for (int n = 0; n < len; ++n) {
            // im still needs the old re, hence the temporary.
            float r2 = re * c - im * s;
            im = re * s + im * c;
            re = r2;
            gain += step;
            float o = im * gain;
            left[n] += gl * o;
            right[n] += gr * o;
        }
        d.re = re;
        d.im = im;
        d.gain = gain;
    }
}

} // namespace lake
