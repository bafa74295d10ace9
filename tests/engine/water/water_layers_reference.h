// The water layers written the plain way, in double precision and in the order the layers
// are described: the per-tick settings of each water and its per-sample formula. Only the
// table choice (the bank and its selection, checked on their own) is the engine's.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/water/water_tables.h"

namespace lake::test {

// A two-integrator filter: set() derives the coefficients and leaves ic1 and ic2 alone, so the
// cut-off can move every tick while the signal state carries on.
struct RefSvf {
    double a1 = 0, a2 = 0, a3 = 0, k = 1, ic1 = 0, ic2 = 0;
    void set(double cutoff, double rate, double q) {
        const double w = cutoff / rate;
        // The ratio is held between 5e-5 and 0.39, which is 2.4 Hz to 18720 Hz at 48 kHz. The
        // upper limit keeps the tangent away from its pole at 0.5; the fixed argument is pi times
        // 5e-5.
        const double g = w < 5e-5 ? std::tan(0.00015707963) : std::tan(3.14159265358979323846 * std::min(w, 0.39));
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double process(double x, bool bandPass) {
        const double d = x - ic2;
        const double bp = a1 * ic1 + a2 * d;
        const double lp = ic2 + a2 * ic1 + a3 * d;
        // Both outputs need the old ic1 and ic2, so the states move only after bp and lp are
        // worked out.
        ic1 = 2.0 * bp - ic1;
        ic2 = 2.0 * lp - ic2;
        return bandPass ? bp : lp;
    }
};

// configure() sets up a tick of N samples, then process() runs once per sample. Levels, gains,
// phases and filter states live on between ticks.
struct RefWaterLayers {
    struct Layer {
        TableCursor cursor{};
        RefSvf f1, f2;
        double gain = 0, gainStep = 0, level = 0;
        // Phases and their increments are stored as float, as the layer holds them: their
        // rounding is part of what the layer plays.
        float phA = 0.0f, phB = 0.13f, phC = 0.72f, incA = 0.0f, incB = 0.0f, incC = 0.0f;
        double sA = 0, sB = 0, sC = 0, sD = 0;
    };
    Layer layers[5];
    bool first = true, anyActive = false;
    double lakeGain = 1, morph = 0.5, tone = 0.5, pan = 0;

    static double clamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

    // Interpolates within each of four tables, then blends by morph and by octave. A wrapped tiny
    // negative phase can round to exactly 1.0; the index then stays at 1023 with f = 1, so t[1024]
    // must exist.
    static double tbl(const TableCursor& c, double phase) {
        const double x = phase * 1024.0;
        const int i = std::min(static_cast<int>(x), 1023);
        const double f = x - i;
        auto at = [&](const float* t) { return t[i] + f * (static_cast<double>(t[i + 1]) - t[i]); };
        const double s0 = at(c.t0), s1 = at(c.t1), s2 = at(c.t2), s3 = at(c.t3);
        const double lowMix = s0 + c.morphFraction * (s1 - s0);
        const double highMix = s2 + c.morphFraction * (s3 - s2);
        return lowMix + c.octaveFraction * (highMix - lowMix);
    }
    // Interpolates between float-rounded sines rather than calling sin on the phase. Entry 1024 is
    // forced to 0 because the float sine of a full turn is not exactly zero.
    static double sine(double phase) {
        auto entry = [](int i) {
            return i == 1024 ? 0.0 : static_cast<double>(std::sin(static_cast<float>(i) * 6.2831855f * (1.0f / 1024.0f)));
        };
        const double x = phase * 1024.0;
        const int i = std::min(static_cast<int>(x), 1023);
        return entry(i) + (x - i) * (entry(i + 1) - entry(i));
    }
    // A single subtraction wraps the phase only while the increment stays below 1, which the caps
    // in configure() ensure.
    static void advance(float& phase, float inc) {
        phase += inc;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    double configure(int water, double depth, double morphTarget, double toneTarget, double f, double sr, int N,
                     double br, double dd, double B, double Gl, double C, double panIn, double decay,
                     bool pathVoice, double amp) {
        const double pi = 3.14159265358979323846;
        // The first tick jumps straight to its targets; later ones cover a fraction, 0.037 for 48
        // samples at 48 kHz.
        const double q = first ? 1.0 : clamp01(37.0 * N / sr);
        morph += q * (morphTarget - morph);
        tone += q * (toneTarget - tone);
        pan += q * (panIn - pan);
        const double d = water != 0 ? depth : 0.0;
        // Cosine here and sine for the layer's target keep the settled squares summing to 1: depth
        // 0.5 gives about 0.707 for both.
        lakeGain += q * (std::cos(pi / 2.0 * d) - lakeGain);
        if (d == 0.0 && lakeGain > 0.99999)
            lakeGain = 1.0;
        const double inc = f / sr < 0.455 ? f / sr : 0.455;
        // Fades the layers in from 9 Hz to 24 Hz, so 16.5 Hz gives 0.5. The next line fades them
        // out between 0.3975 and 0.46 of the sample rate.
        const double low = clamp01((f - 9.0) / 15.0);
        const double high = clamp01(16.0 * (0.46 - f / sr));
        const double u = 0.09 + 0.91 * decay;
        const double e[6] = {0.0,
                             pathVoice ? u : 0.69 + 0.31 * decay,
                             pathVoice ? u : 0.78 + 0.08 * decay,
                             pathVoice ? u : 0.22 + 0.78 * decay,
                             pathVoice ? u : 0.69 + 0.31 * decay,
                             pathVoice ? u : 0.91 - 0.17 * decay};
        const double M = morph, T = tone;
        const WaterTables& tables = waterTables();
        anyActive = false;
        for (int i = 1; i <= 5; ++i) {
            Layer& L = layers[i - 1];
            const double target = i == water ? std::sin(pi / 2.0 * d) : 0.0;
            L.level += q * (target - L.level);
            // The smoothing only approaches zero, so a faded layer is cut off here. The reset sets
            // level to exactly 0, which process() tests for, and restores the starting phases and
            // clear filters. From level 1 at q = 0.037 this takes 306 ticks.
            if (target == 0.0 && L.level < 1e-5) {
                if (!(L.level == 0.0 && L.gain == 0.0))
                    L = Layer{};
                continue;
            }
            anyActive = true;
            double G = L.level * amp * high * low;
            L.incA = static_cast<float>(inc);
            tables.select(L.cursor, i, static_cast<float>(morph), static_cast<float>(1.015 * inc));
            switch (i) {
            case 1:
                L.incB = static_cast<float>(inc / 2.0);
                L.f1.set((1.6 * M + 0.92 + 2.7 * br + 6.0 * T * decay) * f, sr, 1.37 * T + 0.64);
                L.sA = 0.73 - 0.4 * B;
                L.sB = 0.48 + 1.6 * T;
                L.sC = 0.2 * (1.0 - M) + 0.91 + 0.66 * B;
                G *= 0.84 * e[1];
                break;
            case 2: {
                const double E = 0.0011 + 0.008 * T + 0.0028 * C + 0.0014 * dd;
                L.incB = static_cast<float>((1.0 - E) * inc);
                L.incC = static_cast<float>((1.0 + 1.13 * E) * inc);
                L.f1.set((7.0 * M + 2.0 + 14.0 * br) * f, sr, 0.68);
                L.f2.set((7.0 * M + 2.0 + 14.0 * br) * f, sr, 0.68);
                L.sD = 0.33 + 0.45 * T;
                G *= 0.89 * e[2];
                break;
            }
            case 3: {
                const double I = 2.001 * M + 1.414214 + 0.006 * Gl;
                L.incB = static_cast<float>(std::min(I * inc, 0.45));
                // The first factor shrinks the modulation index for high notes and reaches 0 once
                // inc is 0.43. At 2500 Hz and 48 kHz with M = 1 and Gl = 0 it is about 0.42.
                const double H = clamp01((0.43 / inc - 1.0) / (5.0 * I)) * (0.36 * T + 0.07 + 0.09 * Gl) *
                                 (0.22 + 0.78 * decay) * (0.55 + 0.45 * br);
                L.sB = H;
                // Selects again for the modulated phase, which can move at up to (2 pi H I + 1)
                // times inc; H must be known first. With H = 0 and I = 2 the rate passed is 3.2
                // inc.
                tables.select(L.cursor, 3, static_cast<float>(morph), static_cast<float>(((7.0 * H + 1.1) * I + 1.0) * inc));
                G *= 1.28 * e[3];
                break;
            }
            case 4:
                L.f1.set((6.0 * M + 7.0 * decay * T + 1.4 + 9.0 * br) * f, sr, 2.8 * T + 0.68);
                L.sB = 1.36 * T + 0.85;
                L.sC = clamp01(0.5 - 4.0 * inc);
                G *= 0.585 * e[4];
                break;
            case 5: {
                static const double F1tab[5] = {310, 480, 810, 530, 310};
                static const double F2tab[5] = {820, 960, 1260, 1860, 2350};
                L.incB = static_cast<float>((1.0036 + 0.0035 * dd + 0.003 * C) * inc);
                L.incC = static_cast<float>((0.9976 - 0.001 * T) * inc);
                // The slightly detuned phases C and A drift apart, giving a slow sway, read once
                // per tick. A wrap shifts their difference by a whole turn and leaves the sine
                // practically unchanged.
                const double v = M - (0.16 * T + 0.12) * decay + 0.04 * std::sin(6.283185 * (L.phC - L.phA));
                const double p = 4.0 * clamp01(v);
                // Capping j at 3 lets v = 1 reach the last vowel with t = 1. For v = 0.6, p = 2.4,
                // j = 2 and t = 0.4 give formants of 698 and 1500 before scaling.
                const int j = std::min(static_cast<int>(p), 3);
                const double t = p - j;
                const double s = std::min(2.1, std::max(0.71, std::pow(f / 170.0, 0.23))) * (0.9 + 0.23 * br);
                L.f1.set((F1tab[j] + t * (F1tab[j + 1] - F1tab[j])) * s, sr, 5.1 * T + 2.4);
                L.f2.set((F2tab[j] + t * (F2tab[j + 1] - F2tab[j])) * s, sr, 6.0 * T + 3.0);
                L.sA = 0.52 + 0.53 * br + 0.16 * Gl;
                L.sB = 0.34 - 0.22 * T;
                G *= 0.81 * e[5];
                break;
            }
            }
            // A straight ramp from the current gain, which reaches G after exactly N calls of
            // process().
            L.gainStep = (G - L.gain) / N;
        }
        first = false;
        return lakeGain;
    }

    void process(double& mid, double& side) {
        for (int i = 1; i <= 5; ++i) {
            Layer& L = layers[i - 1];
            if (L.level == 0.0)
                continue;
            advance(L.phA, L.incA);
            double w = 0.0, s = 0.0;
            switch (i) {
            case 1: {
                advance(L.phB, L.incB);
                const double y = L.f1.process(tbl(L.cursor, L.phA), false);
                const double z = L.sB * y;
                // z / sqrt(z * z + 1) bends the signal smoothly and stays within -1 and 1: z =
                // 0.75 gives 0.6.
                w = L.sA * z / std::sqrt(z * z + 1.0) + L.sC * sine(L.phB);
                break;
            }
            case 2: {
                advance(L.phB, L.incB);
                advance(L.phC, L.incC);
                const double tA = tbl(L.cursor, L.phA), tB = tbl(L.cursor, L.phB), tC = tbl(L.cursor, L.phC);
                w = L.f1.process(0.61 * tA + 0.45 * (tB + tC), false);
                // f2 has the same settings as f1 but needs its own state, since it filters the
                // difference of the outer oscillators.
                s = L.sD * L.f2.process(0.45 * (tC - tB), false);
                break;
            }
            case 3: {
                advance(L.phB, L.incB);
                double m = sine(L.phB) * L.sB + L.phA; // (the modulated phase is not stored)
                // floor also wraps negative phases: 0.1 with a swing of -0.3 becomes 0.8.
                m -= std::floor(m);
                w = 0.84 * tbl(L.cursor, m) + 0.28 * sine(L.phA);
                break;
            }
            case 4: {
                const double y = L.f1.process(tbl(L.cursor, L.phA), false);
                const double z = L.sB * y;
                // Blends the plain filtered signal with its shaped form. sC is at most 0.5 and
                // falls to 0 at inc 0.125, 6 kHz at 48 kHz, leaving 0.73 y.
                w = 0.73 * y + L.sC * (1.26 * z / std::sqrt(z * z + 1.0) - 0.73 * y);
                break;
            }
            case 5: {
                advance(L.phB, L.incB);
                advance(L.phC, L.incC);
                const double x = 0.8 * tbl(L.cursor, L.phA) + 0.42 * tbl(L.cursor, L.phB) + 0.36 * tbl(L.cursor, L.phC);
                const double b1 = L.f1.process(x, true), b2 = L.f2.process(x, true);
                const double v = 0.52 * L.sA * b2 + 0.67 * b1 + L.sB * x;
                w = v / std::sqrt(v * v + 1.0);
                s = 0.092 * (b2 - b1);
                break;
            }
            }
            L.gain += L.gainStep;
            mid += L.gain * w;
            // Centred, the side gets only the layer's own s; at full pan s vanishes and w enters
            // with the sign of pan.
            side += L.gain * (w * pan + (1.0 - std::fabs(pan)) * s);
        }
    }
};

} // namespace lake::test
