// The built-in tapes' sounds, in double precision; sines take their argument in cycles.
// Sines of steadily growing phases and exponentials of time run as recurrences (a rotation
// or a factor per sample), evaluated exactly every 256 samples, so they stay within 1e-13
// of the direct formulas while a tape costs a few transcendental calls per sample instead
// of about a hundred.
#include <algorithm>
#include <cmath>

#include "engine/radio/builtin_tapes_recipes.h"
#include "engine/radio/tape_math.h"

namespace lake::recipes {
namespace {

using tapemath::expBatch;
using tapemath::expd;
using tapemath::sinBatch;
using tapemath::sinCosCycles;
using tapemath::sinCycles;
using tapemath::tanhd;

// Samples between exact evaluations of the recurrences; also the block of the recipes that
// evaluate their sines over whole arrays.
constexpr int kBlock = 256;

inline bool syncAt(int i) { return i % kBlock == 0; }

// sin and cos of 2 pi x a phase that grows by a fixed step per sample.
struct Rotor {
    double s = 0.0, c = 1.0;   // the current value
    double ds = 0.0, dc = 1.0; // the rotation per sample
    explicit Rotor(double step = 0.0) { sinCosCycles(step, ds, dc); }
    // Exact at a sync sample (phase in cycles), one rotation further otherwise.
    void next(bool sync, double phase) {
        if (sync) {
            sinCosCycles(phase, s, c);
        } else {
            const double n = c * dc - s * ds;
            s = s * dc + c * ds;
            c = n;
        }
    }
};

// exp(-rate x time) for a time that grows by 1 / 48000 per sample.
struct Decay {
    double rate;
    double factor; // per sample
    double value = 1.0;
    explicit Decay(double r = 0.0) : rate(r), factor(expd(-r / 48000.0)) {}
    // Exact at a sync sample, one factor further otherwise.
    void next(bool sync, double time) { value = sync ? expd(-rate * time) : value * factor; }
};

constexpr double kSampleTime = 1.0 / 48000.0;

} // namespace

// Ten decaying, slightly inharmonic partials and a breath of noise.
void brass(const RecipeInput& in, double* h) {
    static const double kRatio[10] = {1, 1.0037, 2.01, 2.69, 3.98, 5.42, 7.23, 9.24, 11.58, 14.2};
    static const double kAmp[10] = {0.66, 0.35, 0.21, 0.31, 0.16, 0.13, 0.115, 0.08, 0.046, 0.039};
    Rotor partial[10];
    Decay decay[10];
    for (int k = 0; k < 10; ++k) {
        partial[k] = Rotor(kRatio[k] * in.step);
        decay[k] = Decay(0.64 + 0.054 * k * k);
    }
    Decay breath(87.0);
    double phi = 0.0;
    for (int i = 0; i < in.count; ++i) {
        const double t = i / 48000.0;
        const bool sync = syncAt(i);
        phi += in.step;
        double sum = 0.0;
        for (int k = 0; k < 10; ++k) {
            partial[k].next(sync, kRatio[k] * phi);
            decay[k].next(sync, t);
            sum += kAmp[k] * decay[k].value * partial[k].s;
        }
        breath.next(sync, t);
        h[i] = sum + 0.29 * breath.value * in.noise[i];
    }
}

// Twenty harmonics with vibrato, shaped by four formants that glide between vowels.
void vowel(const RecipeInput& in, double* h) {
    constexpr int J = 20;
    const double f0 = in.f0;
    const double w1 = 142.0, w2 = 203.0, w3 = 373.0; // formant widths; F4 = 3560 (420) is fixed
    double fixed[J + 1];
    double weight[J + 1];
    for (int j = 1; j <= J; ++j) {
        const double x = static_cast<double>(static_cast<float>(j) * static_cast<float>(f0));
        const double d4 = (x - 3560.0) / 420.0;
        fixed[j] = 0.27 / j + 0.041 * std::exp(-d4 * d4);
        weight[j] = std::pow(static_cast<double>(j), -0.25);
    }
    // exp(-((j f0 - F) / w)^2) over j by its ratio recurrence: G(j+1) = G(j) R(j),
    // R(j+1) = R(j) Q with Q = exp(-2 (f0 / w)^2).
    const double step1 = f0 / w1, step2 = f0 / w2, step3 = f0 / w3;
    const double q1 = std::exp(-2.0 * step1 * step1);
    const double q2 = std::exp(-2.0 * step2 * step2);
    const double q3 = std::exp(-2.0 * step3 * step3);

    // The vowel sweep uses 6.28318 rad per unit, not the full 2 pi.
    const double sweep = 6.28318 / tapemath::kTwoPi;
    Rotor vibratoFast(4.87 * kSampleTime);
    Rotor vibratoSlow(0.61 * kSampleTime);
    Rotor vowelSweep(sweep * 0.37 * kSampleTime);
    Rotor swell(0.71 * kSampleTime);
    Decay onset(10.0);

    // One block at a time, with the harmonic sum running over all its samples at once.
    double g1[kBlock], r1[kBlock], g2[kBlock], r2[kBlock], g3[kBlock], r3[kBlock];
    double zr[kBlock], zi[kBlock], pr[kBlock], pi[kBlock], v[kBlock], level[kBlock], phase[kBlock];
    double phi = 0.0;
    for (int i0 = 0; i0 < in.count; i0 += kBlock) {
        const int len = std::min(kBlock, in.count - i0);
        for (int b = 0; b < len; ++b) {
            const double t = (i0 + b) / 48000.0;
            const bool sync = b == 0;
            vibratoFast.next(sync, 4.87 * t);
            vibratoSlow.next(sync, 0.61 * t);
            vowelSweep.next(sync, sweep * (0.37 * t + 0.12));
            swell.next(sync, 0.71 * t);
            onset.next(sync, t);
            phi += in.step * (1.0 + 0.0037 * vibratoFast.s + 0.0023 * vibratoSlow.s);
            phase[b] = phi + 0.046;
            level[b] = (0.8 + 0.15 * swell.s) * (1.0 - onset.value);
            const double m = 0.5 - 0.5 * vowelSweep.c;
            const double d1 = (f0 - (360.0 + 442.0 * m)) / w1;
            const double d2 = (f0 - (760.0 + 570.0 * m)) / w2;
            const double d3 = (f0 - (2710.0 - 320.0 * m)) / w3;
            g1[b] = -d1 * d1;
            r1[b] = -2.0 * d1 * step1 - step1 * step1;
            g2[b] = -d2 * d2;
            r2[b] = -2.0 * d2 * step2 - step2 * step2;
            g3[b] = -d3 * d3;
            r3[b] = -2.0 * d3 * step3 - step3 * step3;
        }
        for (double* e : {g1, r1, g2, r2, g3, r3})
            expBatch(e, e, len);
        for (int b = 0; b < len; ++b) {
            zr[b] = tapemath::cosCycles(phase[b]);
            zi[b] = tapemath::sinCycles(phase[b]);
            pr[b] = zr[b]; // exp(i 2 pi j (phi + 0.046)) for j = 1
            pi[b] = zi[b];
            v[b] = 0.0;
        }
        for (int j = 1; j <= J; ++j) {
            const double fj = fixed[j];
            const double wj = weight[j];
            for (int b = 0; b < len; ++b) {
                const double a = fj + 0.61 * g1[b] + 0.28 * g2[b] + 0.143 * g3[b];
                v[b] += a * pi[b] * wj;
                g1[b] *= r1[b]; r1[b] *= q1;
                g2[b] *= r2[b]; r2[b] *= q2;
                g3[b] *= r3[b]; r3[b] *= q3;
                const double nr = pr[b] * zr[b] - pi[b] * zi[b];
                pi[b] = pr[b] * zi[b] + pi[b] * zr[b];
                pr[b] = nr;
            }
        }
        for (int b = 0; b < len; ++b)
            h[i0 + b] = level[b] * (v[b] + 0.019 * in.noise[i0 + b]);
    }
}

// A plucked stiff string of 32 partials, saturated.
void wire(const RecipeInput& in, double* h) {
    constexpr int K = 32;
    // Partial k + 1 in lane k: its stretched ratio, its rotor (sin, cos and their rotation
    // per sample) and its amplitude x exp(-(0.24 k + 0.73) t) with the factor per sample.
    double stretch[K], ps[K], pc[K], rs[K], rc[K], amp[K], rate[K], level[K], factor[K];
    for (int k = 0; k < K; ++k) {
        const double n = k + 1;
        stretch[k] = n * std::sqrt(1.0 + 0.000036 * n * n);
        rs[k] = sinCycles(stretch[k] * in.step);
        rc[k] = tapemath::cosCycles(stretch[k] * in.step);
        amp[k] = std::sin(0.46 * n) * std::cos(0.133 * n) / std::pow(n, 0.62);
        rate[k] = 0.24 * n + 0.73;
        factor[k] = expd(-rate[k] / 48000.0);
    }
    Decay pluck(76.0);
    Decay bendDecay(48.0);
    double drive[kBlock];
    double phi = 0.0;
    for (int i0 = 0; i0 < in.count; i0 += kBlock) {
        const int len = std::min(kBlock, in.count - i0);
        for (int b = 0; b < len; ++b) {
            const double t = (i0 + b) / 48000.0;
            const bool sync = b == 0;
            phi += in.step;
            bendDecay.next(sync, t);
            pluck.next(sync, t);
            if (sync) {
                for (int k = 0; k < K; ++k) {
                    ps[k] = sinCycles(stretch[k] * phi);
                    pc[k] = tapemath::cosCycles(stretch[k] * phi);
                    level[k] = amp[k] * expd(-rate[k] * t);
                }
            } else {
                for (int k = 0; k < K; ++k) {
                    const double n = pc[k] * rc[k] - ps[k] * rs[k];
                    ps[k] = ps[k] * rc[k] + pc[k] * rs[k];
                    pc[k] = n;
                    level[k] *= factor[k];
                }
            }
            // The pluck bends partial k by 0.116 k exp(-48 t) cycles: sin(a + k b) through
            // the powers of exp(i 2 pi b), in four interleaved chains. After 0.84 s the bend
            // is below 1e-17 cycles and is left out.
            const double bend = 0.116 * bendDecay.value;
            double part[4] = {0.0, 0.0, 0.0, 0.0}; // four sums, so the additions overlap
            if (bend * K > 1e-17) {
                double cr[4], ci[4]; // exp(i 2 pi n bend) for n = 1..4, then stepped by 4
                for (int c = 0; c < 4; ++c) {
                    cr[c] = tapemath::cosCycles((c + 1) * bend);
                    ci[c] = sinCycles((c + 1) * bend);
                }
                const double sr = cr[3], si = ci[3];
                for (int k = 0; k < K; k += 4) {
                    for (int c = 0; c < 4; ++c) {
                        part[c] += level[k + c] * (ps[k + c] * cr[c] + pc[k + c] * ci[c]);
                        const double nr = cr[c] * sr - ci[c] * si;
                        ci[c] = cr[c] * si + ci[c] * sr;
                        cr[c] = nr;
                    }
                }
            } else {
                for (int k = 0; k < K; k += 4)
                    for (int c = 0; c < 4; ++c)
                        part[c] += level[k + c] * ps[k + c];
            }
            const double sum = (part[0] + part[1]) + (part[2] + part[3]);
            drive[b] = 2.6 * (0.38 * in.noise[i0 + b] * pluck.value + sum);
        }
        for (int b = 0; b < len; ++b)
            h[i0 + b] = tanhd(drive[b]);
    }
}

// A drifting whistle over a fading carrier.
void shortwave(const RecipeInput& in, double* h) {
    Rotor drift1(0.71 * kSampleTime), drift2(0.19 * kSampleTime), drift3(3.77 * kSampleTime);
    Rotor fadeWobble(0.92 * kSampleTime), carrierWobble(1.37 * kSampleTime);
    Rotor sixth(6.02 * in.step);
    double phiA[kBlock], whistle[kBlock], fadeArg[kBlock], carrierArg[kBlock], sixthS[kBlock];
    double s[kBlock], fading[kBlock], carrier[kBlock], tone1[kBlock], tone2[kBlock];
    double phi = 0.0;
    double psi = 0.0;
    for (int i0 = 0; i0 < in.count; i0 += kBlock) {
        const int len = std::min(kBlock, in.count - i0);
        for (int b = 0; b < len; ++b) {
            const double t = (i0 + b) / 48000.0;
            const bool sync = b == 0;
            phi += in.step;
            drift1.next(sync, 0.71 * t);
            drift2.next(sync, 0.19 * t);
            drift3.next(sync, 3.77 * t);
            fadeWobble.next(sync, 0.92 * t);
            carrierWobble.next(sync, 1.37 * t);
            sixth.next(sync, 6.02 * phi);
            psi += (410.0 + 250.0 * drift1.s + 277.0 * drift2.s + 68.0 * drift3.s) / 48000.0;
            phiA[b] = phi;
            whistle[b] = psi;
            fadeArg[b] = 2.41 * t + 0.31 * fadeWobble.s;
            carrierArg[b] = 0.47 * t + 0.26 * carrierWobble.s;
            sixthS[b] = sixth.s;
        }
        sinBatch(whistle, s, len);
        sinBatch(fadeArg, fading, len);
        sinBatch(carrierArg, carrier, len);
        for (int b = 0; b < len; ++b) {
            tone1[b] = phiA[b] + 0.15 * s[b];
            tone2[b] = 3.005 * phiA[b] + 0.32 * s[b];
        }
        sinBatch(tone1, tone1, len);
        sinBatch(tone2, tone2, len);
        for (int b = 0; b < len; ++b) {
            const int i = i0 + b;
            const double r = 0.5 + 0.5 * tanhd(5.0 * fading[b]);
            const double c = 0.52 + 0.44 * carrier[b];
            h[i] = 0.085 * (r + 0.21) * in.noise[i] + (0.56 * r + 0.2) * in.slow[i] + 0.37 * r * s[b] +
                   0.47 * c * tone1[b] + 0.21 * tone2[b] + 0.12 * r * sixthS[b];
        }
    }
}

// Five strikes of a wooden bar, each ringing for a second.
void wood(const RecipeInput& in, double* h) {
    static const double kTime[5] = {0.0, 0.38, 0.76, 1.52, 2.28};
    static const double kWeight[5] = {0.8, 0.9790911830566341, 0.7640522035074069, 0.8704472600306963,
                                      0.697891589157184};
    const double f0 = in.f0;
    struct Strike {
        Rotor modes[3];
        Decay body{4.0}; // exp(-4 u); the modes decay as its 2nd, 4th and 9th power
        Decay click{240.0};
        bool started = false;
    } strikes[5];
    for (Strike& s : strikes) {
        s.modes[0] = Rotor(f0 * kSampleTime);
        s.modes[1] = Rotor(2.76 * f0 * kSampleTime);
        s.modes[2] = Rotor(4.1 * f0 * kSampleTime);
    }
    for (int i = 0; i < in.count; ++i) {
        const double t = i / 48000.0;
        double sum = 0.0;
        for (int k = 0; k < 5; ++k) {
            const double u = t - kTime[k];
            if (!(u >= 0.0 && u <= 1.0))
                continue;
            Strike& s = strikes[k];
            const bool sync = syncAt(i) || !s.started;
            s.started = true;
            s.modes[0].next(sync, f0 * u);
            s.modes[1].next(sync, 2.76 * f0 * u);
            s.modes[2].next(sync, 4.1 * f0 * u);
            s.body.next(sync, u);
            s.click.next(sync, u);
            const double e4 = s.body.value;
            const double e8 = e4 * e4;
            const double e16 = e8 * e8;
            const double e36 = e16 * e16 * e4;
            const double onset = 1800.0 * u < 1.0 ? 1800.0 * u : 1.0;
            sum += onset * kWeight[k] *
                   (e8 * s.modes[0].s + 0.42 * e16 * s.modes[1].s + 0.25 * e36 * s.modes[2].s +
                    0.82 * in.noise[i] * s.click.value);
        }
        h[i] = sum;
    }
}

// A bed of noise and low tones under four streams of drops.
void rain(const RecipeInput& in, double* h) {
    static const double kPeriod[4] = {0.115, 0.172, 0.229, 0.286};
    static const double kOffset[4] = {0.0, 0.43, 0.86, 1.29};
    static const double kBase[4] = {3.0, 4.0, 5.0, 6.0};
    const double f0 = in.f0;
    struct Stream {
        double drop = -1.0; // number of the current drop
        double delay = 0.0; // its start, 0..80 ms into the period
        double pitch = 0.0; // in units of f0
        bool started = false;
        Decay ring{53.0};
        Decay chirp{64.0};
    } streams[4];
    Rotor bed1(in.step), bed2(2.002 * in.step);
    double amp[kBlock], arg[kBlock];
    double phi = 0.0;
    for (int i0 = 0; i0 < in.count; i0 += kBlock) {
        const int len = std::min(kBlock, in.count - i0);
        for (int b = 0; b < len; ++b) {
            const int i = i0 + b;
            phi += in.step;
            bed1.next(b == 0, phi);
            bed2.next(b == 0, 2.002 * phi);
            h[i] = 0.22 * in.noise[i] + 0.31 * in.slow[i] + 0.06 * bed1.s + 0.065 * bed2.s;
        }
        for (int d = 0; d < 4; ++d) {
            Stream& s = streams[d];
            for (int b = 0; b < len; ++b) {
                const double t = (i0 + b) / 48000.0;
                const double m = std::floor(t / kPeriod[d]);
                if (m != s.drop) {
                    s.drop = m;
                    s.delay = 0.04 * (1.0 + sinCycles(7.31 * m + kOffset[d]));
                    s.pitch = kBase[d] + 2.0 * sinCycles(0.14 * m);
                    s.started = false;
                }
                const double u = t - m * kPeriod[d] - s.delay;
                amp[b] = 0.0;
                arg[b] = 0.0;
                if (u > 0.0) {
                    const bool exact = b == 0 || !s.started;
                    s.started = true;
                    s.ring.next(exact, u);
                    s.chirp.next(exact, u);
                    amp[b] = 0.39 * s.ring.value;
                    arg[b] = u * f0 * (s.pitch + 0.27 * s.chirp.value);
                }
            }
            sinBatch(arg, arg, len);
            for (int b = 0; b < len; ++b)
                h[i0 + b] += amp[b] * arg[b];
        }
    }
}

} // namespace lake::recipes
