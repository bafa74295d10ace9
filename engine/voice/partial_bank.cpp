#include "engine/params.h"
#include "engine/voice/partial_bank.h"

#include <cstring>

#include "engine/voice/control_tick.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_math.h"
#include "engine/voice/voice_synthesis.h"

namespace lake {

namespace {

typedef Float4 F4;


inline F4 splat(float x) { return F4{x, x, x, x}; }
inline F4 load4(const float* p) {
    F4 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
inline void store4(float* p, F4 x) { std::memcpy(p, &x, sizeof x); }
typedef int I4 __attribute__((vector_size(16)));
// Lanes to rows: out[l][u] = in[u][l].
inline void transpose4(const F4 in[4], F4 out[4]) {
    const F4 a = __builtin_shuffle(in[0], in[1], I4{0, 4, 1, 5}); // 00 10 01 11
    const F4 b = __builtin_shuffle(in[0], in[1], I4{2, 6, 3, 7}); // 02 12 03 13
    const F4 c = __builtin_shuffle(in[2], in[3], I4{0, 4, 1, 5}); // 20 30 21 31
    const F4 d = __builtin_shuffle(in[2], in[3], I4{2, 6, 3, 7}); // 22 32 23 33
    out[0] = __builtin_shuffle(a, c, I4{0, 1, 4, 5});
    out[1] = __builtin_shuffle(a, c, I4{2, 3, 6, 7});
    out[2] = __builtin_shuffle(b, d, I4{0, 1, 4, 5});
    out[3] = __builtin_shuffle(b, d, I4{2, 3, 6, 7});
}
inline F4 clampUnit4(F4 x) {
    const F4 zero = splat(0.0f), one = splat(1.0f);
    F4 a = x > zero ? x : zero; // NaN to 0, as clamp01
    return a < one ? a : one;
}

// The object kind whose objects pull each partial's pan (0: none).
constexpr int kPartialKind[20] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 3, 4, 0, 3, 3, 0};
// Each partial's own stereo offset: 0.18 for 1..15, 0.48 for the shimmer, left for even j,
// none for the fundamental and the sub-octave.
constexpr float kPartialSpread[20] = {0.0f,   0.18f,  -0.18f, 0.18f,  -0.18f, 0.18f, -0.18f,
                                      0.18f,  -0.18f, 0.18f,  -0.18f, 0.18f,  0.0f,  0.18f,
                                      -0.18f, 0.18f,  -0.48f, 0.48f,  -0.48f, 0.48f};

// Per-harmonic constants of j = 1..11 in three groups of four (j = 12 is a spare lane).
struct HarmonicTable {
    float ratio[12];   // r
    float index[12];   // j
    float wobbleS[12]; // sin 1.72 j
    float wobbleC[12]; // cos 1.72 j
    float lift[12];    // 1 for the GLASS harmonics j = 2, 4, 7
    float pathLift[12]; // 1 for j = 1, 3
    int multiple[12];  // r as an integer
};
constexpr HarmonicTable makeHarmonics() {
    HarmonicTable t{};
    for (int k = 0; k < 12; ++k) {
        int j = k + 1;
        float r = j <= 11 ? kPartialRatios[j] : 1.0f;
        t.ratio[k] = r;
        t.index[k] = static_cast<float>(j);
        double s = 0.0, c = 0.0;
        sinCos(1.72f * static_cast<float>(j), s, c);
        t.wobbleS[k] = static_cast<float>(s);
        t.wobbleC[k] = static_cast<float>(c);
        t.lift[k] = (j == 2 || j == 4 || j == 7) ? 1.0f : 0.0f;
        t.pathLift[k] = (j == 1 || j == 3) ? 1.0f : 0.0f;
        t.multiple[k] = static_cast<int>(r);
    }
    return t;
}
constexpr HarmonicTable kHarmonics = makeHarmonics();

// The bank's setup, built twice: for every x86-64 processor and with AVX2 (no fused
// products, so both give the same values).
[[gnu::always_inline]] inline void setupBank(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    const Params& p = *c.work;
    const float sr = c.sampleRate;
    // Per-tick reciprocals: every partial divides by the rate and the tick length.
    const float invSr = 1.0f / c.sampleRate;
    const float invN = 1.0f / static_cast<float>(c.interval);
    const float B = v.bass, Gl = v.glass, C = v.core, P = v.pulse;
    const float br = v.brightness, dd = v.driftDepth, wm = v.waterMotion, ps = v.pressureSmoothed;
    const float yB = v.kindY[1], yG = v.kindY[2];
    const float aB = v.kindActivity[1], aG = v.kindActivity[2], aC = v.kindActivity[3];
    const float f = t.f, env = t.env, decay = v.decay, age = v.age, phi = v.phase;
    const float s1 = t.s1, s2 = t.s2;

    // Water layer: morph follows the dot (or the pointer) across the lake, tone its depth.
    const float X = c.dotMoved ? c.dot.x : p[ParamId::WaterX];
    float hh = t.hV + t.hP;
    hh = hh < -1.0f ? -1.0f : (hh > 1.0f ? 1.0f : hh);
    const float morphTarget =
        clamp01(p[ParamId::Shape] + 0.94f * (X - 0.5f) + 0.23f * v.swirl.y + 0.14f * dd * s1 +
                  Gl * (0.32f - 0.3f * yG) - B * (0.05f + 0.2f * yB) + 0.21f * C * s1 + 0.26f * ps +
                  0.18f * C * aC * s1 + 0.2f * Gl * aG - 0.16f * B * aB + 0.16f * hh);
    const float toneTarget =
        clamp01(p[ParamId::Pull] + 0.18f * wm + 0.19f * P + 0.22f * v.swirl.x + 0.18f * p[ParamId::Modulation] +
                  0.62f * (0.5f - p[ParamId::WaterY]) + 0.12f * Gl - 0.1f * B + 0.3f * ps);
    const float lake = v.layers.configure(c.water, p[ParamId::Depth], morphTarget, toneTarget, f, sr, c.interval,
                                          br, dd, B, Gl, C, v.pan, decay, t.pathVoice, t.amp);
    const float DS = v.layers.layers[0].level;

    // The objects' extra partials.
    const float base = t.pathVoice ? env : 0.78f + 0.22f * decay;
    const float subGain = (1.0f - 0.53f * lake) * base * B * (0.46f + 0.34f * yB + 0.2f * aB) * (1.0f - DS);
    const float Gp = (1.0f - 0.18f * B) * (0.91f + 0.75f * aG) * base * Gl;
    const float Cp = (1.0f + 0.73f * DS) * (1.0f - 0.3f * lake) * base * C * (0.76f + 0.43f * aC);
    alignas(16) float extra[20] = {};
    extra[1] = (0.2f + 0.19f * yG) * Gp;
    extra[2] = (0.38f - 0.16f * yG) * Gp;
    extra[4] = (0.365f - 0.29f * yG) * Gp;
    extra[7] = (0.258f - 0.19f * yG) * Gp;
    extra[10] = (0.45f + 0.55f * aG) * (0.153f - 0.12f * yG) * Gp;
    extra[12] = subGain;
    extra[13] = 0.18f * Cp;
    extra[14] = 0.16f * Cp;
    extra[17] = 0.26f * Cp;
    extra[18] = 0.12f * Cp;

    alignas(16) float g[20], fj[20];
    g[0] = env * (1.0f - 0.32f * br + 0.11f * B);
    fj[0] = f;

    // Harmonics: a plucked-string comb that follows the pointer and the voice, a roll-off
    // set by the brightness, slow shimmer and the GLASS stone's lift and stretch. The sines
    // of the integer multiples and of the evenly spaced phases come from recurrences, the
    // per-harmonic decays from powers of one exponential.
    alignas(16) float comb[12], roll[12], early[12];
    {
        double sp, cp;
        sinCos(static_cast<double>(kPi * (0.09f + 0.29f * p[ParamId::WaterX] + 0.05f * v.position.x)), sp, cp);
        double multiples[16];
        multiples[0] = 0.0;
        multiples[1] = sp;
        for (int m = 1; m < 15; ++m)
            multiples[m + 1] = 2.0 * cp * multiples[m] - multiples[m - 1];
        const double earlyStep = exp2d(-0.54 * 1.4426950408889634 * static_cast<double>(age));
        double earlyJ = exp2d(-3.0 * 1.4426950408889634 * static_cast<double>(age));
        const float rollStep = 0.31f + 0.5f * br + 0.11f * Gl;
        float r = 0.69f * (0.23f + 0.91f * br) * env;
        for (int k = 0; k < 12; ++k) {
            earlyJ *= earlyStep; // exp(-(3 + 0.54 j) age)
            early[k] = static_cast<float>(earlyJ);
            float s = static_cast<float>(multiples[kHarmonics.multiple[k]]);
            comb[k] = 0.23f + 0.77f * (s < 0.0f ? -s : s);
            roll[k] = r;
            r *= rollStep;
        }
    }
    double wobbleS, wobbleC;
    sinCos(static_cast<double>((0.35f + 1.7f * dd) * age + phi), wobbleS, wobbleC);
    {
        const F4 ws = splat(static_cast<float>(wobbleS)), wc = splat(static_cast<float>(wobbleC));
        const F4 body = splat(0.29f + 0.71f * decay + 0.19f * wm);
        const F4 lift = splat(0.22f * Gl * br * decay);
        const F4 dotGain = splat(v.dotInfluence * env * (0.055f + 0.57f * t.dotTone));
        const F4 dotCentre = splat(2.0f + 4.0f * v.dotPosition.x);
        const F4 pathLift = splat(t.pathVoice ? 0.19f * decay : 0.0f);
        const F4 stretch = splat(0.00038f * Gl * (0.1f + 0.9f * br));
        const F4 drift = splat(0.00085f * dd * s1);
        alignas(16) float gh[12], fh[12];
        for (int k = 0; k < 12; k += 4) {
            const F4 r = load4(kHarmonics.ratio + k);
            const F4 cb = load4(comb + k);
            const F4 wobble = load4(kHarmonics.wobbleS + k) * wc + load4(kHarmonics.wobbleC + k) * ws;
            F4 gj = load4(roll + k) * cb * (0.84f + 0.16f * wobble) * body;
            gj += load4(kHarmonics.lift + k) * ((0.65f * cb + 0.35f) * lift);
            const F4 dr = r - dotCentre;
            gj += dotGain / (1.0f + 2.0f * dr * dr);
            gj += load4(kHarmonics.pathLift + k) * pathLift;
            const F4 fr = f * r * (1.0f + stretch * (r * r - 1.0f) + drift * load4(kHarmonics.index + k));
            const F4 q = fr * (1.0f / 4450.0f);
            const F4 lp = 1.0f / (1.0f + q * q);
            gj *= lp * (0.66f + 0.34f * load4(early + k));
            store4(gh + k, gj);
            store4(fh + k, fr);
            F4 e = load4(extra + 1 + k) * lp;
            store4(extra + 1 + k, e);
        }
        for (int k = 0; k < 11; ++k) {
            g[k + 1] = gh[k];
            fj[k + 1] = fh[k];
        }
    }
    // The spare lane multiplied extra[12] by its own low-pass; the sub-octave has none.
    extra[12] = subGain;

    // Sub-octave (BASS), unison and octave (CORE), fifth (PULSE).
    g[12] = env * (0.89f * B + 0.1f * (1.0f - br));
    fj[12] = 0.5f * f;
    g[13] = env * (0.16f + 0.3f * C + 0.09f * dd);
    fj[13] = f * (1.0014f + 0.0035f * C + 0.002f * dd * s2);
    g[14] = env * (0.09f + 0.22f * C + 0.1f * P) * (0.2f + 0.8f * br);
    fj[14] = f * (1.995f - 0.007f * C - 0.003f * dd * s1);
    g[15] = env * (0.26f * P + 0.087f * C);
    fj[15] = f * (1.5f + 0.005f * P * s2);

    // Shimmer partials, rising after the attack; odd ones detuned up, even ones down.
    const float rise = 1.0f - fastExp(-(1.9f + 3.0f * p[ParamId::Spray]) * age);
    const float amount = clamp01(0.41f * P + 0.88f * C + 0.74f * p[ParamId::Attack]);
    const float shimmerWeight[4] = {0.45f * (1.0f - 0.57f * br), 0.24f, 0.26f * (0.34f + 0.66f * br), 0.17f * br};
    // sin(0.87 j + (0.55 + 0.19 (j - 16)) age + phi): evenly spaced phases for j = 16..19.
    double shS, shC, stS, stC;
    sinCos(static_cast<double>(0.87f * 16.0f + 0.55f * age + phi), shS, shC);
    sinCos(static_cast<double>(0.87f + 0.19f * age), stS, stC);
    for (int j = 16; j < 20; ++j) {
        const float s = static_cast<float>(shS);
        g[j] = rise * (0.78f + 0.22f * s) * amount * (0.72f + 0.28f * wm) * shimmerWeight[j - 16];
        fj[j] = f * kPartialRatios[j] * (1.0f + 0.0027f * dd * s + ((j & 1) ? 0.0017f : -0.0017f));
        const double ns = shS * stC + shC * stS;
        shC = shC * stC - shS * stS;
        shS = ns;
    }

    // Pans: each partial between its own offset, the voice's pan and the objects of its kind.
    float kindPan[5];
    kindPan[0] = v.pan;
    for (int k = 1; k < 5; ++k) {
        const float w = clamp01(1.7f * t.total[k]) * (k == 1 ? 0.9f : 0.67f - 0.36f * B);
        kindPan[k] = (1.0f - w) * v.pan + 0.88f * w * v.kindPan[k];
    }
    const float spreadScale = 1.0f - 0.55f * B;

    // Targets, rotations and gain steps, four partials at a time.
    const F4 amp = splat(t.amp), lakeGain = splat(lake);
    PartialRun& run = v.run;
    for (int j = kPartialCount; j < kRunLanes; ++j) {
        run.stepRe[j] = 1.0f;
        run.stepIm[j] = 0.0f;
        run.baseRe[j] = run.baseIm[j] = 0.0f;
    }
    run.offset = 0;
    run.live = 1;
    for (int j = 0; j < kPartialCount; j += 4) {
        const F4 fv = load4(fj + j);
        const F4 fn = fv * invSr;
        const F4 fade = clampUnit4(13.0f * (0.478f - fn)) * clampUnit4((fv - 10.0f) * (1.0f / 14.0f));
        const F4 target = fade * amp * (load4(g + j) * lakeGain + load4(extra + j));
        F4 re, im, gain;
        for (int l = 0; l < 4; ++l) {
            re[l] = v.partials[j + l].re;
            im[l] = v.partials[j + l].im;
            gain[l] = v.partials[j + l].gain;
        }
        const F4 k = 1.5f - 0.5f * (re * re + im * im);
        re *= k;
        im *= k;
        const F4 zero = splat(0.0f), most = splat(0.48f);
        const F4 fp = fn > zero ? fn : zero;
        const F4 fc = fp < most ? fp : most;
        F4 s, co;
        sinCosHalfTurn(kTwoPi * fc, s, co);
        const F4 step = (target - gain) * invN;
        // The rotation's powers for the run up to the next tick (as products of powers of
        // two, so no chain is longer than three products), turned from lanes of partials
        // into rows of one partial.
        F4 pw[2][8];
        pw[0][0] = co;
        pw[1][0] = s;
        auto mul = [&pw](int out, int a, int b) {
            pw[0][out] = pw[0][a] * pw[0][b] - pw[1][a] * pw[1][b];
            pw[1][out] = pw[0][a] * pw[1][b] + pw[1][a] * pw[0][b];
        };
        mul(1, 0, 0); // r^2
        mul(2, 1, 0); // r^3
        mul(3, 1, 1); // r^4
        mul(4, 3, 0); // r^5
        mul(5, 3, 1); // r^6
        mul(6, 3, 2); // r^7
        mul(7, 3, 3); // r^8
        for (int h = 0; h < 2; ++h) {
            float(*table)[8] = h == 0 ? run.powRe : run.powIm;
            for (int e = 0; e < 8; e += 4) {
                F4 t[4];
                transpose4(pw[h] + e, t);
                for (int l = 0; l < 4; ++l)
                    store4(table[j + l] + e, t[l]);
            }
        }
        const F4 pr = pw[0][7], pi = pw[1][7];
        store4(run.stepRe + j, pr);
        store4(run.stepIm + j, pi);
        store4(run.baseRe + j, re);
        store4(run.baseIm + j, im);
        store4(run.gainBase + j, gain);
        for (int l = 0; l < 4; ++l) {
            Partial& o = v.partials[j + l];
            o.re = re[l];
            o.im = im[l];
            o.cos = co[l];
            o.sin = s[l];
            o.gainStep = step[l];
            float pan = kPartialSpread[j + l] * spreadScale + kindPan[kPartialKind[j + l]];
            o.pan = pan < -0.91f ? -0.91f : (pan > 0.91f ? 0.91f : pan);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void setupBankAvx2(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    setupBank(v, t, c);
}
#define LAKE_BANK_AVX2 1
#endif
void setupBankBase(Voice& v, const VoiceTickValues& t, const TickContext& c) { setupBank(v, t, c); }

} // namespace

void setupPartialBank(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    settlePartialBank(v);
#ifdef LAKE_BANK_AVX2
    if (voiceKernel() == VoiceKernel::Avx2) {
        setupBankAvx2(v, t, c);
        return;
    }
#endif
    setupBankBase(v, t, c);
}

} // namespace lake
