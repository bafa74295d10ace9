// The Paper Radio voice written the plain way, in double precision and in the order it is
// described: the per-tick configuration, the grains and the per-sample mix. The tape (its
// sample, decimated copies, wavetables and sine table) is the engine's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/radio/radio_voice.h"
#include "engine/radio/tape.h"

namespace lake::test {

// Constants for one kind of tape. kind() picks the row by tape->kind, so that index has to stay
// within the four rows of the table.
struct RefRadioKind {
    double sweep, modDepth, scatterScale, scatterOffset, rise, decay, grainMix, grainLength, jitter,
        scatterWidth, octaveUp, modSpeed, dry;
};
inline constexpr RefRadioKind kRefRadioKinds[4] = {
    {0.093, 0.009, 0.28, 0.021, 2.1, 0.82, 1.52, 0.178, 0.011, 0.09, 0.77, 1, 0.21},
    {0.057, 0.013, 0.78, 0.075, 2.1, 0.67, 1.07, 0.152, 0.005, 0.09, 0.77, 1, 0.21},
    {0.27, 0.104, 0.37, 0.02, 7, 3.5, 1.22, 0.095, 0.011, 0.09, 0.91, 2, 0.58},
    {0.135, 0.047, 0.78, 0.075, 2.1, 0.67, 1.04, 0.092, 0.011, 0.16, 0.77, 1, 0.21},
};

// Raw settings for one tick. configure glides towards them, centring scan and pan on 0.5.
// proximity runs from wavetable alone (0) to one-shot alone (1).
struct RefRadioControls {
    double fog, blend, scan, proximity, pan, tune; // the parameters 1278, 1279, 1281, 1276, 1275, 1280
};

// configure runs first in each tick, then process once per sample. The state carried between ticks
// (positions, phases, gain, seed, fade) lets a tick begin where the last one ended.
struct RefRadio {
    // Read positions and their steps are kept in the types the radio keeps them in: over a
    // few seconds their rounding decides where the sample is read.
    using SamplePos = decltype(RadioVoice::samplePos);
    using SampleStep = decltype(RadioVoice::sampleInc);
    using GrainPos = decltype(lake::Grain::pos);
    using GrainStep = decltype(lake::Grain::rate);
    struct Grain {
        GrainPos pos = 0;
        GrainStep rate = 0;
        // The window's phase is kept as the grain stores it, in float: when it reaches 1
        // decides the sample on which the grain restarts.
        float phase = 0.0f, phaseInc = 0.0f;
        double gain = 0, pan = 0;
    };
    Grain grains[4];
    // Must not be zero: the shifts and XORs in next() would then give zero for ever.
    std::uint32_t seed = 1;
    const Tape* tape = nullptr;
    int grainCount = 0, frame = 0, band = 0;
    SamplePos samplePos = 0;
    SampleStep sampleInc = 1;
    double sampleRate = 48000, frameFraction = 0;
    // The wavetable's phase is kept as the radio stores it, in float: its rounding over many
    // samples is part of what the wavetable plays.
    float tableInc = 0.0f, tablePhase = 0.0f;
    double scatter = 0, gain = 0, gainStep = 0, tableGain = 0, sampleGain = 0, grainMix = 0, modDepth = 0;
    double spread = 0, fog = 0, blend = 0, tune = 0, scan = 0, proximity = 0.5, pan = 0;
    // lastDelta is what the radio last added to the input. A tape change copies it to hold, which
    // then fades out by fadeStep a sample.
    double lastDelta[2] = {0, 0}, hold[2] = {0, 0}, fade = 0, fadeStep = 0;

    static double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }
    // The snap matters for fog: a glide from 0.7 to 0 lands on exactly 0 after about a hundred
    // calls, and only then does the fog > 0 test switch the grains off.
    static double sm(double old, double target) {
        return std::fabs(target - old) < 3e-5 ? target : old + 0.095 * (target - old);
    }
    // The top 24 bits become a value from -1 up to just below 1; 0x80000000 gives 0.
    static double u(std::uint32_t x) { return static_cast<double>(x >> 8) * std::ldexp(1.0, -23) - 1.0; }
    std::uint32_t next() {
        std::uint32_t x = seed;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        seed = x;
        return x;
    }
    const RefRadioKind& kind() const { return kRefRadioKinds[tape->kind]; }

    // N is the number of samples until the next tick and must be positive, because the gain ramp
    // divides by it.
    void configure(const Tape* newTape, const RefRadioControls& c, double sr, double frequency, double targetGain,
                   int N, double age, double waterHeights, double phase, double voicePan, double songPosition) {
        bool fresh = false;
        // Letting go of a tape turns its last contribution into the start of a fade. With a new
        // tape the fresh start follows in the same call, giving a cross-fade; with none, process
        // plays the fade alone.
        if (tape && tape != newTape) {
            tape = nullptr;
            hold[0] = lastDelta[0];
            hold[1] = lastDelta[1];
            fade = 1;
            fadeStep = 180.0 / sampleRate;
            samplePos = gain = 0;
            tablePhase = 0.0f;
            grainCount = 0;
            if (!newTape)
                return;
            fresh = true;
        } else if (!newTape) {
            return;
        } else if (!tape) {
            fresh = true;
        }
        if (fresh) {
            // A radio joining a note already older than one and a half ticks (1.5 ms for 48
            // samples at 48 kHz) fades in from the dry input. A fade already running keeps its
            // hold.
            if (age > 1.5 * N / sr && fade == 0.0) {
                fade = 1;
                fadeStep = 180.0 / sr;
                hold[0] = hold[1] = 0;
            }
            fog = c.fog;
            blend = c.blend;
            scan = c.scan - 0.5;
            proximity = c.proximity;
            pan = c.pan - 0.5;
        } else {
            fog = sm(fog, c.fog);
            blend = sm(blend, c.blend);
            scan = sm(scan, c.scan - 0.5);
            proximity = sm(proximity, c.proximity);
            pan = sm(pan, c.pan - 0.5);
        }
        // Tune is rounded to whole semitones from -24 to 24: 0.5 gives 24 - 24 = 0, and 31/48
        // gives 31 - 24 = 7. The glide that follows passes through fractions of a semitone.
        const double t = static_cast<int>(48.0 * clamp01(c.tune) + 0.5) - 24;
        tune = fresh ? t : sm(tune, t);
        const double fr = std::min(frequency * std::pow(2.0, tune / 12.0), 0.455 * sr);
        // Read before grainCount is overwritten, so the end of configure can tell whether grains
        // were already running.
        const int grainsBefore = grainCount;
        tape = newTape;
        sampleRate = sr;
        grainCount = fog > 0 ? 4 : 0;
        tableInc = static_cast<float>(fr / sr);
        sampleInc = static_cast<SampleStep>(fr / tape->basePitch * 48000.0 / sr);
        const double L = static_cast<double>(tape->samples.size());
        // Scan moves the one-shot's start only on a fresh start: the highest setting, 0.5 after
        // centring, begins at 0.975 of the tape. Later changes leave the read position alone.
        if (fresh && scan > 0)
            samplePos = static_cast<SamplePos>(1.95 * scan * L);
        gainStep = (targetGain - gain) / N;
        const RefRadioKind& k = kind();
        double S = clamp01(0.065 + 0.84 * (0.5 - 0.5 * std::cos(6.283185307179586 * (k.sweep * age + songPosition / 16.0))) +
                           0.28 * waterHeights);
        // Away from the centre, scan takes over from the sweep: at -0.5 S is held at 0, at 0.5 it
        // is held at 1.
        if (scan != 0.0)
            S = clamp01((1.0 - 2.0 * std::fabs(scan)) * S + (scan > 0 ? 2.0 * scan : 0.0));
        // Capped at 30 because process also reads frame + 1. S = 1 gives frame 30 with a fraction
        // of 1, which is wholly frame 31.
        frame = std::min(static_cast<int>(31.0 * S), 30);
        frameFraction = 31.0 * S - frame;
        // Each limit is twice the one before, an octave apart. At 48 kHz, 220 Hz steps 0.0046 and
        // takes band 0, while 880 Hz steps 0.0183 and takes band 2.
        band = tableInc < 0.009 ? 0 : tableInc < 0.018 ? 1 : tableInc < 0.036 ? 2 : 3;
        const double rise = std::exp(-k.rise * age);
        scatter = k.scatterScale * S + k.scatterOffset;
        modDepth = (0.84 * S + 0.16) * k.modDepth;
        spread = 0.28 * voicePan + 0.07 * std::sin(0.83 * age + phase);
        double decay = std::exp(-k.decay * age);
        // On a custom tape the grains gather around S itself, and the one-shot does not die away
        // with age.
        if (tape->custom) {
            scatter = S;
            decay = 1.0;
        }
        tableGain = 2.0 * (1.0 - proximity) * (0.5 + 0.48 * (1.0 - rise)) * (0.93 - 0.585 * fog);
        sampleGain = 2.0 * proximity * decay * (0.87 - 0.504 * fog);
        grainMix = k.grainMix * (fog > 0 ? 0.93 : 0.66) * fog;
        // Grains already running go on undisturbed. They are reseeded only on a fresh start or
        // when fog rises from zero.
        if (!fresh && (grainsBefore == 4 || fog <= 0))
            return;
        seed = static_cast<std::uint32_t>(static_cast<std::int64_t>(phase * 16071.0) + static_cast<std::int64_t>(fr * 919.0) + 49157);
        // Offsets of 0.025, 0.275, 0.525 and 0.775 spread the four windows evenly, so the grains
        // do not swell and restart together.
        if (fog > 0)
            for (int i = 0; i < 4; ++i)
                spawnGrain(grains[i], (i + 0.1) / 4.0);
    }

    // Six numbers are drawn up front in a fixed order, whichever branches follow, so every restart
    // moves the seed on by the same amount.
    bool spawnGrain(Grain& g, double offset) {
        const std::uint32_t x1 = next(), x2 = next(), x3 = next(), x4 = next(), x5 = next(), x6 = next();
        const RefRadioKind& k = kind();
        double len = k.grainLength * sampleRate * (1.0 + 0.23 * u(x1));
        const double h = u(x2) > k.octaveUp ? 2.0 : u(x2) < -0.73 ? 0.5 : 1.0;
        g.rate = static_cast<GrainStep>((1.0 + k.jitter * u(x3)) * sampleInc * h);
        const double L = static_cast<double>(tape->samples.size());
        double c = (scatter + k.scatterWidth * u(x4)) * L;
        // Keeps the whole grain inside the tape, from sample 36 to two short of the end. A tape
        // too short for that falls back to 36.
        c = c < 36 ? 36 : std::min(c, std::max(L - 2 - g.rate * len, 36.0));
        g.pos = static_cast<GrainPos>(offset * len * g.rate + c);
        // A grain too long for a custom tape starts from sample 0 and is shortened to fit: at rate
        // 1, 8544 samples on a tape of 3000 become 2998. It never gets shorter than 12 ms.
        if (tape->custom && g.rate * len > L - 38) {
            len = std::max((L - 2) / g.rate, 0.012 * sampleRate);
            g.pos = static_cast<GrainPos>(offset * len * g.rate);
        }
        g.phase = static_cast<float>(offset);
        g.phaseInc = static_cast<float>(1.0 / len);
        g.pan = 0.79 * u(x5);
        g.gain = (h == 1.0 ? 1.0 : 0.73) * (0.88 + 0.12 * u(x6));
        return h == 1.0;
    }

    double sampleRead(double p, double r) const {
        const float* a = tape->samples.data();
        double n = static_cast<double>(tape->samples.size());
        // Fast reads of a custom tape use a decimated copy, scaling the position to match. A rate
        // of 5 gives c = 1, so the position is divided by 4 and the step within that copy is 1.25.
        if (tape->custom && r >= 1.6) {
            int c = 0;
            while (c < 5 && r / std::ldexp(1.0, c) >= 3.2)
                ++c;
            a = tape->levels[c].data();
            n = static_cast<double>(tape->levels[c].size());
            p = p / std::ldexp(1.0, c + 1);
        }
        // Interpolation needs a sample on both sides, so a read before the start or from the last
        // sample on is silent.
        if (p < 0 || n < 2 || p >= n - 1)
            return 0.0;
        const int i = static_cast<int>(p);
        return a[i] + (p - i) * (static_cast<double>(a[i + 1]) - a[i]);
    }
    double sine(double q) const {
        const double x = q * 1024.0;
        const int i = std::min(static_cast<int>(x), 1023);
        return tape->sineTable[i] + (x - i) * (static_cast<double>(tape->sineTable[i + 1]) - tape->sineTable[i]);
    }
    static double frac(double x) { return x - std::floor(x); }

    void process(double& mid, double& side) {
        if (!tape) {
            mid += fade * hold[0];
            side += fade * hold[1];
            fade = std::max(0.0, fade - fadeStep);
            return;
        }
        const double m0 = mid, s0 = side;
        const RefRadioKind& k = kind();
        // modSpeed is a whole number, so this phase stays continuous when tablePhase wraps from 1
        // to 0.
        const double q = frac(k.modSpeed * tablePhase + 0.07);
        const double p = frac(tablePhase + modDepth * sine(q));
        const double x = p * 1024.0;
        const int i = std::min(static_cast<int>(x), 1023);
        const double fx = x - i;
        const float* t0 = tape->wavetables[band][frame];
        const float* t1 = tape->wavetables[band][frame + 1];
        const double w0 = t0[i] + fx * (static_cast<double>(t0[i + 1]) - t0[i]);
        const double w1 = t1[i] + fx * (static_cast<double>(t1[i + 1]) - t1[i]);
        const double W = w0 + frameFraction * (w1 - w0);
        const double A = sampleRead(samplePos, sampleInc);
        samplePos += sampleInc;
        double F = W * tableGain + A * sampleGain;
        // Taken before the grains are added to F: spread places only the wavetable and one-shot,
        // while each grain brings its own pan.
        double E = spread * F;
        tablePhase += tableInc;
        if (tablePhase >= 1.0f)
            tablePhase -= 1.0f;
        // Stepped before use, so the last of the tick's N samples plays at the target gain.
        gain += gainStep;
        double gM = 0, gS = 0;
        for (int j = 0; j < grainCount; ++j) {
            Grain& g = grains[j];
            // Checked before the read, so a grain whose phase reached 1 on the previous sample
            // starts over here and its old window is not read past the end.
            if (g.phase >= 1.0f)
                spawnGrain(g, 0.0);
            const double v = sampleRead(g.pos, g.rate) * g.gain;
            // The quarter turn makes the sine a cosine: the window is 0 at phase 0, 1 at the
            // middle and 0 again at the end, which hides the restart.
            const double w = 0.5 - 0.5 * sine(frac(g.phase + 0.25));
            gM += w * v;
            gS += w * v * g.pan;
            g.pos += g.rate;
            g.phase += g.phaseInc;
        }
        F += grainMix * gM;
        E += grainMix * gS;
        mid = k.dry * mid + gain * F;
        side = k.dry * side + gain * (1.55 * pan * F + E);
        if (blend < 1.0) {
            mid = m0 + blend * (mid - m0);
            side = s0 + blend * (side - s0);
        }
        if (fade > 0) {
            // Equals (1 - fade) of the new mix plus fade of the input with the held contribution,
            // so at fade 1 the output carries on from the old level.
            mid += fade * (hold[0] + m0 - mid);
            side += fade * (hold[1] + s0 - side);
            fade = std::max(0.0, fade - fadeStep);
        }
        // Measured after blend and fade, so a tape change during a fade starts from what was
        // really heard.
        lastDelta[0] = mid - m0;
        lastDelta[1] = side - s0;
    }
};

// The radio and the reference run side by side over the voice's own test sound (a slow
// sine pair at sample n), keeping the largest difference, where it fell and the reference
// radio's peak.
struct RadioComparison {
    double worst = 0.0;
    double peak = 0.0;
    int worstAt = -1;

    void step(RadioVoice& radio, RefRadio& ref, int n) {
        // The reference gets the input in double and the radio gets it rounded to float, so that
        // rounding counts towards the difference as well.
        const double m0 = 0.1 * std::sin(0.0288 * n), s0 = 0.03 * std::sin(0.011 * n);
        float mid = static_cast<float>(m0), side = static_cast<float>(s0);
        double rmid = m0, rside = s0;
        if (radio.sounding())
            radio.process(mid, side);
        if (ref.tape || ref.fade > 0)
            ref.process(rmid, rside);
        const double d = std::max(std::fabs(mid - rmid), std::fabs(side - rside));
        if (!(d <= worst)) {
            worst = d;
            worstAt = n;
        }
        peak = std::max(peak, std::fabs(rmid - m0));
    }
};

} // namespace lake::test
