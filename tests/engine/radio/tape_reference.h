// Direct, slow evaluations of the tape recipes and of the frame analysis, written the plain
// way (libm sines and exponentials, sums in order), against which the engine's fast code is
// checked.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/radio/tape.h"

namespace lake::test {

inline constexpr double kPi2 = 6.283185307179586476925286766559;

struct ReferenceSample {
    int index;
    double value; // E(t) x h, before the tape's gain
};

// E x h of built-in tape `source` at every stride-th sample.
inline std::vector<ReferenceSample> referenceBuiltin(int source, int stride) {
    static const float kPitch[6] = {293.6648f, 220.0f, 110.0f, 220.0f, 196.0f, 220.0f};
    const double f0 = kPitch[source];
    // The quotient is taken in float and only then widened. A step computed in double would differ
    // slightly, and the phase adds it up over as many as 144000 samples, so the gap would grow
    // along the tape.
    const double step = static_cast<double>(kPitch[source] / 48000.0f);
    std::vector<ReferenceSample> out;
    std::uint32_t state = 907u;
    // Running states: two one-pole low-passes of the noise and two phases counted in cycles. They
    // carry over from sample to sample, so a later sample cannot be evaluated without all the
    // earlier ones.
    double slow = 0.0, fast = 0.0, phi = 0.0, psi = 0.0;
    for (int i = 0; i < 144000; ++i) {
        const double t = i / 48000.0;
        state = state * 1664525u + 1013904223u;
        const double u = static_cast<double>(state >> 8) * std::ldexp(1.0, -23) - 1.0;
        slow += 0.11 * (u - slow);
        fast += 0.57 * (u - fast);
        const double n = fast - slow;
        if (source == 1)
            phi += step * (1.0 + 0.0037 * std::sin(kPi2 * 4.87 * t) + 0.0023 * std::sin(kPi2 * 0.61 * t));
        else
            phi += step;
        if (source == 3)
            psi += (410.0 + 250.0 * std::sin(kPi2 * 0.71 * t) + 277.0 * std::sin(kPi2 * 0.19 * t) +
                    68.0 * std::sin(kPi2 * 3.77 * t)) / 48000.0;
        // Skipping comes after the noise, filter and phase updates; skipping earlier would make
        // the values depend on the stride.
        if (i % stride != 0)
            continue;

        double h = 0.0;
        if (source == 0) {
            const double r[10] = {1, 1.0037, 2.01, 2.69, 3.98, 5.42, 7.23, 9.24, 11.58, 14.2};
            const double a[10] = {0.66, 0.35, 0.21, 0.31, 0.16, 0.13, 0.115, 0.08, 0.046, 0.039};
            for (int k = 0; k < 10; ++k)
                h += a[k] * std::exp(-(0.64 + 0.054 * k * k) * t) * std::sin(kPi2 * r[k] * phi);
            h += 0.29 * std::exp(-87.0 * t) * n;
        } else if (source == 1) {
            const double m = 0.5 - 0.5 * std::cos(6.28318 * (0.37 * t + 0.12));
            const double F[4] = {360 + 442 * m, 760 + 570 * m, 2710 - 320 * m, 3560};
            const double W[4] = {142, 203, 373, 420};
            const double g[4] = {0.61, 0.28, 0.143, 0.041};
            double v = 0.0;
            for (int j = 1; j <= 20; ++j) {
                const double x = static_cast<double>(static_cast<float>(j) * static_cast<float>(f0));
                double A = 0.27 / j;
                for (int k = 0; k < 4; ++k)
                    A += g[k] * std::exp(-((x - F[k]) / W[k]) * ((x - F[k]) / W[k]));
                v += A * std::sin(kPi2 * j * (phi + 0.046)) / std::pow(j, 0.25);
            }
            h = (0.8 + 0.15 * std::sin(kPi2 * 0.71 * t)) * (v + 0.019 * n) * (1.0 - std::exp(-10.0 * t));
        } else if (source == 2) {
            double sum = 0.38 * n * std::exp(-76.0 * t);
            for (int k = 1; k <= 32; ++k)
                sum += std::sin(0.46 * k) * std::cos(0.133 * k) * std::exp(-(0.24 * k + 0.73) * t) *
                       std::sin(kPi2 * (k * std::sqrt(1.0 + 0.000036 * k * k) * phi + 0.116 * k * std::exp(-48.0 * t))) /
                       std::pow(k, 0.62);
            h = std::tanh(2.6 * sum);
        } else if (source == 3) {
            const double s = std::sin(kPi2 * psi);
            // The steep tanh turns the sine into a gate that rests near 0 or 1 with soft edges.
            const double r = 0.5 + 0.5 * std::tanh(5.0 * std::sin(kPi2 * (2.41 * t + 0.31 * std::sin(kPi2 * 0.92 * t))));
            const double c = 0.52 + 0.44 * std::sin(kPi2 * (0.47 * t + 0.26 * std::sin(kPi2 * 1.37 * t)));
            h = 0.085 * (r + 0.21) * n + (0.56 * r + 0.2) * slow + 0.37 * r * s +
                0.47 * c * std::sin(kPi2 * (phi + 0.15 * s)) + 0.21 * std::sin(kPi2 * (3.005 * phi + 0.32 * s)) +
                0.12 * r * std::sin(kPi2 * 6.02 * phi);
        } else if (source == 4) {
            const double tau[5] = {0, 0.38, 0.76, 1.52, 2.28};
            const double w[5] = {0.8, 0.9790911830566341, 0.7640522035074069, 0.8704472600306963, 0.697891589157184};
            for (int s = 0; s < 5; ++s) {
                const double v = t - tau[s];
                if (v < 0.0 || v > 1.0)
                    continue;
                // Each strike runs its partials on its own time v rather than on phi, so it begins
                // at phase zero. The ramp reaches full level after 1/1800 s, about 27 samples.
                // Strikes overlap: at t = 0.9 those at 0, 0.38 and 0.76 all sound.
                h += std::min(1800.0 * v, 1.0) * w[s] *
                     (std::exp(-8 * v) * std::sin(kPi2 * f0 * v) + 0.42 * std::exp(-16 * v) * std::sin(kPi2 * 2.76 * f0 * v) +
                      0.25 * std::exp(-36 * v) * std::sin(kPi2 * 4.1 * f0 * v) + 0.82 * n * std::exp(-240 * v));
            }
        } else {
            const double P[4] = {0.115, 0.172, 0.229, 0.286};
            const double o[4] = {0, 0.43, 0.86, 1.29};
            const double kd[4] = {3, 4, 5, 6};
            h = 0.22 * n + 0.31 * slow + 0.06 * std::sin(kPi2 * phi) + 0.065 * std::sin(kPi2 * 2.002 * phi);
            for (int d = 0; d < 4; ++d) {
                const double m = std::floor(t / P[d]);
                // Each period of P[d] seconds holds one pulse, delayed by 0 to 0.08 s. For d = 0
                // and t = 0.2, m is 1, the delay about 0.077 and v about 0.008, so the pulse has
                // just begun. A negative v means it is still to come.
                const double v = t - m * P[d] - 0.04 * (1.0 + std::sin(kPi2 * (7.31 * m + o[d])));
                if (v > 0.0)
                    h += 0.39 * std::exp(-53 * v) *
                         std::sin(kPi2 * v * f0 * (kd[d] + 2 * std::sin(kPi2 * 0.14 * m) + 0.27 * std::exp(-64 * v)));
            }
        }
        // Fades in over the first 1/800 s (60 samples) and out over the last 1/6 s, so sample 0 is
        // exactly 0.
        const double env = std::min(6.0 * (3.0 - t), 1.0) * std::min(800.0 * t, 1.0);
        out.push_back({i, env * h});
    }
    return out;
}

// The 40 harmonic amplitudes of frame i, straight from the definition.
inline void referenceAmplitudes(const Tape& tape, int frame, double amp[40]) {
    const int n = static_cast<int>(tape.samples.size());
    const double c = frame / 31.0;
    // Starts are truncated to whole samples. The squared c puts frames 0 and 1 only 65 samples
    // apart but frames 30 and 31 4022 apart. A custom tape of at most 2304 samples starts every
    // frame at 0.
    int start;
    if (tape.custom)
        start = static_cast<int>(c * (n > 2304 ? n - 2304 : 0));
    else if (tape.kind == 0 || tape.kind == 2)
        start = static_cast<int>(1.32 * c * c * 48000.0);
    else
        start = static_cast<int>((2.67 * c + 0.028) * 48000.0);
    for (int h = 0; h < 40; ++h)
        amp[h] = 0.0;
    // A window that starts past the end keeps the zeros set above.
    if (n - start < 1)
        return;
    const int len = std::min(n - start, 2304);
    for (int h = 1; h <= 40; ++h) {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < len; ++j) {
            const double w = 0.5 - 0.5 * std::cos(kPi2 * j / len);
            const double x = w * tape.samples[static_cast<std::size_t>(start + j)];
            const double a = kPi2 * h * tape.basePitch * j / 48000.0;
            re += x * std::cos(a);
            im += x * std::sin(a);
        }
        // The magnitude drops the phase and is not divided by len; the norm in referenceTableValue
        // cancels that scale.
        amp[h - 1] = std::sqrt(re * re + im * im);
        if (tape.custom && h * static_cast<double>(tape.basePitch) > 22000.0)
            amp[h - 1] = 0.0;
    }
}

// Entry q of band b of a frame with these amplitudes.
inline double referenceTableValue(const double amp[40], int band, int q) {
    // All 40 harmonics enter the norm whatever the band, so a narrower band loses its upper
    // partials without the rest being made louder.
    double energy = 0.0;
    for (int h = 0; h < 40; ++h)
        energy += amp[h] * amp[h];
    // The norm never falls below 0.01, so silence gives 0 instead of 0 / 0.
    const double norm = std::sqrt(std::max(energy, 0.0001));
    // Each band halves the harmonics: 40, 20, 10, 5 for bands 0 to 3. Their phases come from the
    // fixed sin(0.88 h) term, not from the analysis. A frame with a single strong harmonic gives a
    // sine of peak 0.48.
    double sum = 0.0;
    for (int h = 1; h <= (40 >> band); ++h)
        sum += amp[h - 1] * std::sin(0.39 * std::sin(0.88 * h) + kPi2 * h * q / 1024.0);
    return 0.48 / norm * sum;
}

} // namespace lake::test
