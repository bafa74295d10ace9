// The partial bank's per-tick targets written the plain way, in double precision: morph and
// tone targets of the water layers, and each partial's frequency, gain target and pan. The
// LAKE weight and the DEEP SEA level, which the water layers decide, are inputs.
#pragma once

#include <algorithm>
#include <cmath>

namespace lake::test {

// Everything the formulas need for one voice at one tick. The caller has to fill in lake, DS and
// sampleRate as well, since a sample rate of 0 would be divided by.
struct PartialInputs {
    // parameters
    double shape, pull, modulation, waterX, waterY, spray, attack;
    bool dotMoved;
    double dotX;
    // tick values
    double f, amp, env, s1, s2, hV, hP, dotTone;
    double total[5];
    bool pathVoice;
    // voice fields
    double br, B, Gl, C, P, decay, driftDepth, waterMotion, pressure, swirlX, swirlY;
    // These arrays and total are indexed by the kind numbers 1 to 4 listed further down. Index 0
    // has no influence on the result.
    double kindY[5], kindActivity[5], kindPan[5];
    double pan, dotInfluence, dotPositionX, phase, age, positionX;
    // from the water layers
    double lake, DS;
    double sampleRate;
};

struct PartialTargets {
    double morphTarget, toneTarget;
    double target[20], hz[20], pan[20];
};

inline double refClamp01(double x) { return std::min(1.0, std::max(0.0, x)); }

// Works on two gains per partial: g, which the LAKE weight scales, and extra, the objects' share,
// which is added without that final scaling. Both meet in the last loop, where fades, frequency
// limit and pan are applied.
inline PartialTargets referencePartials(const PartialInputs& in) {
    const double pi = 3.14159265358979323846;
    PartialTargets out{};
    const double B = in.B, Gl = in.Gl, C = in.C, P = in.P, br = in.br, env = in.env, f = in.f;
    const double dd = in.driftDepth, s1 = in.s1, s2 = in.s2;
    // A moved dot replaces the water position in the morph target alone; the comb below still
    // reads waterX.
    const double X = in.dotMoved ? in.dotX : in.waterX;
    const double hh = std::min(1.0, std::max(-1.0, in.hV + in.hP));
    // With the plain inputs of the test: 0.4 + 0.094 - 0.023 + 0.0084 + 0.008 = 0.4874, the object
    // and pressure terms being 0.
    out.morphTarget = refClamp01(in.shape + 0.94 * (X - 0.5) + 0.23 * in.swirlY + 0.14 * dd * s1 +
                                 Gl * (0.32 - 0.3 * in.kindY[2]) - B * (0.05 + 0.2 * in.kindY[1]) + 0.21 * C * s1 +
                                 0.26 * in.pressure + 0.18 * C * in.kindActivity[3] * s1 +
                                 0.2 * Gl * in.kindActivity[2] - 0.16 * B * in.kindActivity[1] + 0.16 * hh);
    out.toneTarget = refClamp01(in.pull + 0.18 * in.waterMotion + 0.19 * P + 0.22 * in.swirlX + 0.18 * in.modulation +
                                0.62 * (0.5 - in.waterY) + 0.12 * Gl - 0.1 * B + 0.3 * in.pressure);
    const double lake = in.lake, DS = in.DS;
    const double base = in.pathVoice ? env : 0.78 + 0.22 * in.decay;
    // Drops to 0 when DS reaches 1. A LAKE weight falling from 1 to 0 raises the first factor from
    // 0.47 to 1.
    const double subGain = (1.0 - 0.53 * lake) * base * B * (0.46 + 0.34 * in.kindY[1] + 0.2 * in.kindActivity[1]) * (1.0 - DS);
    const double Gp = (1.0 - 0.18 * B) * (0.91 + 0.75 * in.kindActivity[2]) * base * Gl;
    const double Cp = (1.0 + 0.73 * DS) * (1.0 - 0.3 * lake) * base * C * (0.76 + 0.43 * in.kindActivity[3]);
    const double yG = in.kindY[2], aG = in.kindActivity[2];
    double extra[20] = {};
    extra[1] = (0.2 + 0.19 * yG) * Gp;
    extra[2] = (0.38 - 0.16 * yG) * Gp;
    extra[4] = (0.365 - 0.29 * yG) * Gp;
    extra[7] = (0.258 - 0.19 * yG) * Gp;
    extra[10] = (0.45 + 0.55 * aG) * (0.153 - 0.12 * yG) * Gp;
    extra[12] = subGain;
    extra[13] = 0.18 * Cp;
    extra[14] = 0.16 * Cp;
    extra[17] = 0.26 * Cp;
    extra[18] = 0.12 * Cp;

    // Entries 13 to 15 are placeholders: those frequencies are written out directly below.
    const double ratio[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 15, 0.5, 0, 0, 0, 0.5, 1.5, 2, 4};
    double g[20], fj[20];
    g[0] = env * (1.0 - 0.32 * br + 0.11 * B);
    fj[0] = f;
    // A running product, so the loop must go upwards: partial j carries j - 1 factors. With br 0.4
    // and Gl 0 the factor is 0.51, which leaves partial 3 with 0.26 of the start value.
    double roll = 0.69 * (0.23 + 0.91 * br) * env;
    for (int j = 1; j <= 11; ++j) {
        const double r = ratio[j];
        if (j > 1)
            roll *= 0.31 + 0.5 * br + 0.11 * Gl;
        // Never falls below 0.23, so a partial at a null of the comb stays audible.
        const double comb = 0.23 + 0.77 * std::fabs(std::sin(pi * r * (0.09 + 0.29 * in.waterX + 0.05 * in.positionX)));
        double gj = roll * comb * (0.84 + 0.16 * std::sin(1.72 * j + (0.35 + 1.7 * dd) * in.age + in.phase)) *
                    (0.29 + 0.71 * in.decay + 0.19 * in.waterMotion);
        if (j == 2 || j == 4 || j == 7)
            gj += (0.65 * comb + 0.35) * 0.22 * Gl * br * in.decay;
        // The resonance peaks at ratio 2 + 4 x dotPositionX. At 0.8 that is 5.2: ratio 5 is
        // divided by 1.08 and ratio 6 by 2.28.
        const double q = r - 2.0 - 4.0 * in.dotPositionX;
        gj += in.dotInfluence * env * (0.055 + 0.57 * in.dotTone) / (1.0 + 2.0 * q * q);
        if (in.pathVoice && (j == 1 || j == 3))
            gj += 0.19 * in.decay;
        fj[j] = f * r * (1.0 + 0.00038 * Gl * (0.1 + 0.9 * br) * (r * r - 1.0) + 0.00085 * dd * s1 * j);
        const double lp = 1.0 / (1.0 + (fj[j] / 4450.0) * (fj[j] / 4450.0));
        g[j] = gj * lp * (0.66 + 0.34 * std::exp(-(3.0 + 0.54 * j) * in.age));
        // The low-pass has to reach the object gains of these partials too, and its value is known
        // just inside this loop. Extras from 12 up stay unfiltered.
        extra[j] *= lp;
    }
    g[12] = env * (0.89 * B + 0.1 * (1.0 - br));
    fj[12] = 0.5 * f;
    g[13] = env * (0.16 + 0.3 * C + 0.09 * dd);
    fj[13] = f * (1.0014 + 0.0035 * C + 0.002 * dd * s2);
    g[14] = env * (0.09 + 0.22 * C + 0.1 * P) * (0.2 + 0.8 * br);
    fj[14] = f * (1.995 - 0.007 * C - 0.003 * dd * s1);
    g[15] = env * (0.26 * P + 0.087 * C);
    fj[15] = f * (1.5 + 0.005 * P * s2);
    // Zero at age 0, so partials 16 to 19 fade in after the start, faster with more spray.
    const double rise = 1.0 - std::exp(-(1.9 + 3.0 * in.spray) * in.age);
    const double amount = refClamp01(0.41 * P + 0.88 * C + 0.74 * in.attack);
    const double k[4] = {0.45 * (1.0 - 0.57 * br), 0.24, 0.26 * (0.34 + 0.66 * br), 0.17 * br};
    for (int j = 16; j <= 19; ++j) {
        const double s = std::sin(0.87 * j + (0.55 + 0.19 * (j - 16)) * in.age + in.phase);
        g[j] = rise * (0.78 + 0.22 * s) * amount * (0.72 + 0.28 * in.waterMotion) * k[j - 16];
        fj[j] = f * ratio[j] * (1.0 + 0.0027 * dd * s + (j % 2 ? 0.0017 : -0.0017));
    }
    // kind followed by each partial: 0 none, 1 BASS, 2 GLASS, 3 CORE, 4 PULSE
    int kind[20] = {};
    // Partials 1 to 11 lean towards GLASS even where they get no extra gain. Partials 0, 16 and 19
    // follow no kind.
    for (int j = 1; j <= 11; ++j)
        kind[j] = 2;
    kind[12] = 1;
    kind[13] = kind[14] = kind[17] = kind[18] = 3;
    kind[15] = 4;
    for (int j = 0; j < 20; ++j) {
        const double fn = fj[j] / in.sampleRate;
        // Full gain lies between 24 Hz and about 0.401 of the sample rate, with silence below 10
        // Hz and above 0.478. A 15 Hz note keeps 0.357 of partial 0 and loses partial 12, at 7.5
        // Hz.
        const double fade = refClamp01(13.0 * (0.478 - fn)) * refClamp01((fj[j] - 10.0) / 14.0);
        out.target[j] = fade * in.amp * (g[j] * lake + extra[j]);
        // The cap lies above the point where the fade reaches 0, so a partial held at it is
        // already silent.
        out.hz[j] = std::min(fn, 0.48) * in.sampleRate;
        double alt = 0.0;
        if (j != 0 && j != 12) {
            alt = (j >= 16 ? 0.48 : 0.18) * (1.0 - 0.55 * B);
            if (j % 2 == 0)
                alt = -alt;
        }
        // The share of the pan taken over by the object. For a BASS total of 0.7, 1.7 x 0.7 is
        // limited to 1 and w is 0.9, so a tenth of the voice's own pan remains.
        double w = 0.0;
        if (kind[j] != 0)
            w = refClamp01(1.7 * in.total[kind[j]]) * (kind[j] == 1 ? 0.9 : 0.67 - 0.36 * B);
        out.pan[j] = std::min(0.91, std::max(-0.91, alt + (1.0 - w) * in.pan + 0.88 * w * in.kindPan[kind[j]]));
    }
    return out;
}

} // namespace lake::test
