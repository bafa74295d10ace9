#include "engine/params.h"
#include "engine/voice/partial_bank.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "engine/voice/control_tick.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_math.h"
#include "engine/voice/voice_synthesis.h"

namespace lake {

namespace {

typedef Float4 F4;
typedef float F8 __attribute__((vector_size(32)));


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

// The object kind whose objects pull each partial's pan (0: none).
constexpr int kPartialKind[20] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 3, 3, 4, 0, 3, 3, 0};
// The setup spells the kinds out group by group; this keeps the two the same.
constexpr bool kindsAsGrouped() {
    constexpr int grouped[5][4] = {{0, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}, {1, 3, 3, 4}, {0, 3, 3, 0}};
    for (int j = 0; j < 20; ++j)
        if (grouped[j / 4][j % 4] != kPartialKind[j])
            return false;
    return true;
}
// Each partial's own stereo offset: 0.18 for 1..15, 0.48 for the shimmer, left for even j,
// none for the fundamental and the sub-octave.
constexpr float kPartialSpread[20] = {0.0f,   0.18f,  -0.18f, 0.18f,  -0.18f, 0.18f, -0.18f,
                                      0.18f,  -0.18f, 0.18f,  -0.18f, 0.18f,  0.0f,  0.18f,
                                      -0.18f, 0.18f,  -0.48f, 0.48f,  -0.48f, 0.48f};

// Per-partial constants of the harmonics j = 1..11, in the lanes of partials 0..11 so the
// groups of four line up with the bank's; lane 0 is a placeholder (the fundamental's own
// values replace what it gives).
struct HarmonicTable {
    float ratio[12];    // r
    float index[12];    // j
    float wobbleS[12];  // sin 1.72 j
    float wobbleC[12];  // cos 1.72 j
    float lift[12];     // 1 for the GLASS harmonics j = 2, 4, 7
    float pathLift[12]; // 1 for j = 1, 3
};
constexpr HarmonicTable makeHarmonics() {
    HarmonicTable t{};
    t.ratio[0] = 1.0f;
    t.wobbleC[0] = 1.0f;
    for (int j = 1; j < 12; ++j) {
        t.ratio[j] = kPartialRatios[j];
        t.index[j] = static_cast<float>(j);
        double s = 0.0, c = 0.0;
        sinCos(1.72f * static_cast<float>(j), s, c);
        t.wobbleS[j] = static_cast<float>(s);
        t.wobbleC[j] = static_cast<float>(c);
        t.lift[j] = (j == 2 || j == 4 || j == 7) ? 1.0f : 0.0f;
        t.pathLift[j] = (j == 1 || j == 3) ? 1.0f : 0.0f;
    }
    return t;
}
constexpr HarmonicTable kHarmonics = makeHarmonics();
static_assert(kPartialRatios[10] == 12.0f && kPartialRatios[11] == 15.0f, "the comb's multiples below");

// The age terms of this voice's age, worked out unless the voice before had the same age.
inline const AgeTerms& ageTerms(const TickContext& c, float age) {
    AgeTerms& m = c.ageTerms;
    const float spray = (*c.work)[ParamId::Spray];
    std::uint32_t ageBits, sprayBits;
    std::memcpy(&ageBits, &age, sizeof ageBits);
    std::memcpy(&sprayBits, &spray, sizeof sprayBits);
    if (m.valid && m.ageBits == ageBits && m.sprayBits == sprayBits)
        return m;
    const double earlyStep = exp2d(-0.54 * 1.4426950408889634 * static_cast<double>(age));
    double e = exp2d(-3.0 * 1.4426950408889634 * static_cast<double>(age));
    m.early[0] = 0.0f;
    for (int j = 1; j < 12; ++j) {
        e *= earlyStep;
        m.early[j] = static_cast<float>(e);
    }
    sinCos(static_cast<double>(0.87f + 0.19f * age), m.stepS, m.stepC);
    m.rise = 1.0f - fastExp(-(1.9f + 3.0f * spray) * age);
    m.ageBits = ageBits;
    m.sprayBits = sprayBits;
    m.valid = true;
    return m;
}

// The rotation's powers 2..8 from power 1 in re[0], im[0], as products of powers of two, so
// no chain is longer than three products. V is a vector of four or of eight lanes.
// (No lambda: it would not take the AVX2 caller's target.)
template <class V>
[[gnu::always_inline]] inline void powerProduct(V* re, V* im, int out, int a, int b) {
    re[out] = re[a] * re[b] - im[a] * im[b];
    im[out] = re[a] * im[b] + im[a] * re[b];
}
template <class V>
[[gnu::always_inline]] inline void rotationPowers(V* re, V* im) {
    powerProduct(re, im, 1, 0, 0); // r^2
    powerProduct(re, im, 2, 1, 0); // r^3
    powerProduct(re, im, 3, 1, 1); // r^4
    powerProduct(re, im, 4, 3, 0); // r^5
    powerProduct(re, im, 5, 3, 1); // r^6
    powerProduct(re, im, 6, 3, 2); // r^7
    powerProduct(re, im, 7, 3, 3); // r^8
}

// The rotation of each partial per sample and its powers 1..8 for the run up to the next
// tick (as products of powers of two, so no chain is longer than three products), turned
// from lanes of partials into rows of one partial. Every rotation is worked out before the
// powers, so the polynomials' chains of products overlap.
[[gnu::always_inline]] inline void rotations4(PartialRun& run, const F4 fj[5], float invSr, F4 s[5], F4 co[5]) {
#pragma GCC unroll 5
    for (int i = 0; i < 5; ++i) {
        const F4 fn = fj[i] * invSr;
        const F4 zero = splat(0.0f), most = splat(0.48f);
        const F4 fp = fn > zero ? fn : zero;
        const F4 fc = fp < most ? fp : most;
        sinCosHalfTurn(kTwoPi * fc, s[i], co[i]);
    }
    for (int i = 0; i < 5; ++i) {
        const int j = 4 * i;
        F4 pw[2][8];
        pw[0][0] = co[i];
        pw[1][0] = s[i];
        rotationPowers(pw[0], pw[1]);
        for (int h = 0; h < 2; ++h) {
            float(*table)[8] = h == 0 ? run.powRe : run.powIm;
            for (int e = 0; e < 8; e += 4) {
                F4 t[4];
                transpose4(pw[h] + e, t);
                for (int l = 0; l < 4; ++l)
                    store4(table[j + l] + e, t[l]);
            }
        }
        store4(run.stepRe + j, pw[0][7]);
        store4(run.stepIm + j, pw[1][7]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same eight partials at a time (the last group's upper four lanes are spares: rotation
// 1, nothing stored of them but the steps, which the caller sets again).
[[gnu::target("avx2")]] void rotations8(PartialRun& run, const F4 fj[5], float invSr, F4 s[5], F4 co[5]) {
    __m256 sv[3], cv[3];
    for (int i = 0; i < 3; ++i) {
        const __m128 lo = reinterpret_cast<const __m128&>(fj[2 * i]);
        const __m128 hi = i < 2 ? reinterpret_cast<const __m128&>(fj[2 * i + 1]) : _mm_setzero_ps();
        const __m256 fn = _mm256_mul_ps(_mm256_set_m128(hi, lo), _mm256_set1_ps(invSr));
        // The four-lane selections: fn above 0 (a NaN goes to 0), then below 0.48.
        const __m256 zero = _mm256_setzero_ps(), most = _mm256_set1_ps(0.48f);
        const __m256 fp = _mm256_blendv_ps(zero, fn, _mm256_cmp_ps(fn, zero, _CMP_GT_OQ));
        const __m256 fc = _mm256_blendv_ps(most, fp, _mm256_cmp_ps(fp, most, _CMP_LT_OQ));
        F8 w = reinterpret_cast<const F8&>(fc), sw, cw;
        sinCosHalfTurn(kTwoPi * w, sw, cw);
        sv[i] = reinterpret_cast<const __m256&>(sw);
        cv[i] = reinterpret_cast<const __m256&>(cw);
    }
    for (int i = 0; i < 3; ++i) {
        const int j = 8 * i;
        __m256 re[8], im[8];
        re[0] = cv[i];
        im[0] = sv[i];
        rotationPowers(re, im);
        const int rows = i < 2 ? 8 : 4;
        for (int h = 0; h < 2; ++h) {
            const __m256* x = h == 0 ? re : im;
            float(*table)[8] = h == 0 ? run.powRe : run.powIm;
            // 8 x 8 transpose: x[e] lane l to row l lane e.
            const __m256 a0 = _mm256_unpacklo_ps(x[0], x[1]), a1 = _mm256_unpackhi_ps(x[0], x[1]);
            const __m256 a2 = _mm256_unpacklo_ps(x[2], x[3]), a3 = _mm256_unpackhi_ps(x[2], x[3]);
            const __m256 a4 = _mm256_unpacklo_ps(x[4], x[5]), a5 = _mm256_unpackhi_ps(x[4], x[5]);
            const __m256 a6 = _mm256_unpacklo_ps(x[6], x[7]), a7 = _mm256_unpackhi_ps(x[6], x[7]);
            const __m256 b0 = _mm256_shuffle_ps(a0, a2, 0x44), b1 = _mm256_shuffle_ps(a0, a2, 0xee);
            const __m256 b2 = _mm256_shuffle_ps(a1, a3, 0x44), b3 = _mm256_shuffle_ps(a1, a3, 0xee);
            const __m256 b4 = _mm256_shuffle_ps(a4, a6, 0x44), b5 = _mm256_shuffle_ps(a4, a6, 0xee);
            const __m256 b6 = _mm256_shuffle_ps(a5, a7, 0x44), b7 = _mm256_shuffle_ps(a5, a7, 0xee);
            // b0..b3: rows 0..3 (low half: elements 0..3) and rows 4..7 (high half).
            _mm256_storeu_ps(table[j + 0], _mm256_permute2f128_ps(b0, b4, 0x20));
            _mm256_storeu_ps(table[j + 1], _mm256_permute2f128_ps(b1, b5, 0x20));
            _mm256_storeu_ps(table[j + 2], _mm256_permute2f128_ps(b2, b6, 0x20));
            _mm256_storeu_ps(table[j + 3], _mm256_permute2f128_ps(b3, b7, 0x20));
            if (rows == 8) {
                _mm256_storeu_ps(table[j + 4], _mm256_permute2f128_ps(b0, b4, 0x31));
                _mm256_storeu_ps(table[j + 5], _mm256_permute2f128_ps(b1, b5, 0x31));
                _mm256_storeu_ps(table[j + 6], _mm256_permute2f128_ps(b2, b6, 0x31));
                _mm256_storeu_ps(table[j + 7], _mm256_permute2f128_ps(b3, b7, 0x31));
            }
        }
        _mm256_storeu_ps(run.stepRe + j, re[7]);
        _mm256_storeu_ps(run.stepIm + j, im[7]);
    }
    for (int i = 0; i < 5; ++i) {
        const __m256 sx = sv[i / 2], cx = cv[i / 2];
        const __m128 sh = i % 2 == 0 ? _mm256_castps256_ps128(sx) : _mm256_extractf128_ps(sx, 1);
        const __m128 ch = i % 2 == 0 ? _mm256_castps256_ps128(cx) : _mm256_extractf128_ps(cx, 1);
        s[i] = reinterpret_cast<const F4&>(sh);
        co[i] = reinterpret_cast<const F4&>(ch);
    }
}
#endif

// Vectors of eight lanes are passed by reference only, and made or split only inside the
// AVX2 setup (these are inlined into it).
[[gnu::always_inline]] inline void pair8(const F4& lo, const F4& hi, F8& out) {
    out = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline void lowHalf(const F8& x, F4& out) { out = __builtin_shufflevector(x, x, 0, 1, 2, 3); }
[[gnu::always_inline]] inline void highHalf(const F8& x, F4& out) { out = __builtin_shufflevector(x, x, 4, 5, 6, 7); }
template <class V>
[[gnu::always_inline]] inline void loadLanes(const float* p, V& out) {
    std::memcpy(&out, p, sizeof out);
}

// The harmonics from lane k on (four or eight lanes): frequency with the GLASS stone's
// stretch and the slow drift, and the low-pass that follows it.
template <class V>
[[gnu::always_inline]] inline void harmonicFrequencies(int k, float f, float stretch, float drift, V& fr, V& lp) {
    V r, index;
    loadLanes(kHarmonics.ratio + k, r);
    loadLanes(kHarmonics.index + k, index);
    fr = f * r * (1.0f + stretch * (r * r - 1.0f) + drift * index);
    const V q = fr * (1.0f / 4450.0f);
    lp = 1.0f / (1.0f + q * q);
}

// The harmonics' gains from lane k on: comb, roll-off and wobble, the GLASS lift, the dot's
// tone, the path voice's lift, low-passed; and the GLASS stone's partials, low-passed.
struct HarmonicGainTerms {
    float ws, wc, body, lift, dotGain, dotCentre, pathLift;
};
template <class V>
[[gnu::always_inline]] inline void harmonicGains(int k, const HarmonicGainTerms& h, const V& cb, const V& roll,
                                                 const V& early, const V& lp, const V& extra, V& g, V& ex) {
    V r, wobbleS, wobbleC, lift, pathLift;
    loadLanes(kHarmonics.ratio + k, r);
    loadLanes(kHarmonics.wobbleS + k, wobbleS);
    loadLanes(kHarmonics.wobbleC + k, wobbleC);
    loadLanes(kHarmonics.lift + k, lift);
    loadLanes(kHarmonics.pathLift + k, pathLift);
    const V wobble = wobbleS * h.wc + wobbleC * h.ws;
    V gj = roll * cb * (0.84f + 0.16f * wobble) * h.body;
    gj += lift * ((0.65f * cb + 0.35f) * h.lift);
    const V dr = r - h.dotCentre;
    gj += h.dotGain / (1.0f + 2.0f * dr * dr);
    gj += pathLift * h.pathLift;
    gj *= lp * (0.66f + 0.34f * early);
    g = gj;
    ex = extra * lp;
}

// What the last step of the setup shares for every group of partials.
struct BankTargets {
    float amp, lake, invSr, invN, spreadScale;
};

// Targets, gain steps and pans of a group of partials (four or eight lanes of V, lane by
// lane the same), the run's bases and gains stored; re and im come back normalised, with
// the step and the clamped pan, for the caller to store partial by partial. (Vectors by
// reference only: eight lanes are passed so only inside the AVX2 setup.)
template <class V>
[[gnu::always_inline]] inline void groupTargets(PartialRun& run, const BankTargets& k, int j, const V& fv,
                                                const V& g, const V& ex, V& re, V& im, const V& gain,
                                                const V& kp, V& step, V& pan) {
    const V zero = V{} + 0.0f, one = zero + 1.0f;
    // clamp01 lane by lane (NaN to 0) of the fade's two ramps
    const V upper = 13.0f * (0.478f - fv * k.invSr), lower = (fv - 10.0f) * (1.0f / 14.0f);
    const V up = upper > zero ? upper : zero, lo = lower > zero ? lower : zero;
    const V fade = (up < one ? up : one) * (lo < one ? lo : one);
    const V target = fade * k.amp * (g * k.lake + ex);
    const V n = 1.5f - 0.5f * (re * re + im * im);
    re *= n;
    im *= n;
    step = (target - gain) * k.invN;
    std::memcpy(run.baseRe + j, &re, sizeof re);
    std::memcpy(run.baseIm + j, &im, sizeof im);
    std::memcpy(run.gainBase + j, &gain, sizeof gain);
    V spread;
    std::memcpy(&spread, kPartialSpread + j, sizeof spread);
    const V p = spread * k.spreadScale + kp;
    const V lowest = zero - 0.91f, highest = zero + 0.91f;
    pan = p < lowest ? lowest : (p > highest ? highest : p);
}

static_assert(sizeof(Partial) == 7 * sizeof(float) && offsetof(Partial, pan) == 6 * sizeof(float));

[[gnu::always_inline]] inline void bankTargets4(Voice& v, const BankTargets& k, int j, F4 fv, F4 g, F4 ex, F4 re,
                                                F4 im, F4 gain, F4 s, F4 co, F4 kp) {
    F4 step, pan;
    groupTargets(v.run, k, j, fv, g, ex, re, im, gain, kp, step, pan);
    // Partial by partial, as the struct lays them out: re im cos sin, then gain (as it
    // was), step and pan; the last one's three without the lane after them, which is the
    // next partial's (or past the bank): stored as sin gain step pan, over the sin just
    // stored, straight from the registers.
    const F4 head[4] = {re, im, co, s}, tail[4] = {gain, step, pan, splat(0.0f)};
    F4 h[4], q[4];
    transpose4(head, h);
    transpose4(tail, q);
    for (int l = 0; l < 4; ++l) {
        float* o = &v.partials[j + l].re;
        store4(o, h[l]);
        if (l < 3)
            store4(o + 4, q[l]);
        else
            store4(o + 3, __builtin_shuffle(h[l], q[l], I4{3, 4, 5, 6}));
    }
}

// Two groups, partials j .. j + 7, in the halves of eight lanes (inlined only into the
// AVX2 setup). The partial after them is stored later, by the next group, so every
// partial's tail is stored whole over the lane after it.
typedef int I8 __attribute__((vector_size(32)));
[[gnu::always_inline]] inline void bankTargets8(Voice& v, const BankTargets& k, int j, const F4* fv, const F4* g,
                                                const F4* ex, const F4* re, const F4* im, const F4* gain,
                                                const F4* s, const F4* co, const F4* kp) {
    const F8 fv8 = __builtin_shufflevector(fv[0], fv[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 g8 = __builtin_shufflevector(g[0], g[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 ex8 = __builtin_shufflevector(ex[0], ex[1], 0, 1, 2, 3, 4, 5, 6, 7);
    F8 re8 = __builtin_shufflevector(re[0], re[1], 0, 1, 2, 3, 4, 5, 6, 7);
    F8 im8 = __builtin_shufflevector(im[0], im[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 gain8 = __builtin_shufflevector(gain[0], gain[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 kp8 = __builtin_shufflevector(kp[0], kp[1], 0, 1, 2, 3, 4, 5, 6, 7);
    F8 step, pan;
    groupTargets(v.run, k, j, fv8, g8, ex8, re8, im8, gain8, kp8, step, pan);
    const F8 s8 = __builtin_shufflevector(s[0], s[1], 0, 1, 2, 3, 4, 5, 6, 7);
    const F8 co8 = __builtin_shufflevector(co[0], co[1], 0, 1, 2, 3, 4, 5, 6, 7);
    // transpose4 in each half: h[l] half u lane e = (re, im, co, s)[e] of partial j + 4u + l.
    const F8 a = __builtin_shuffle(re8, im8, I8{0, 8, 1, 9, 4, 12, 5, 13});
    const F8 b = __builtin_shuffle(re8, im8, I8{2, 10, 3, 11, 6, 14, 7, 15});
    const F8 c = __builtin_shuffle(co8, s8, I8{0, 8, 1, 9, 4, 12, 5, 13});
    const F8 d = __builtin_shuffle(co8, s8, I8{2, 10, 3, 11, 6, 14, 7, 15});
    const F8 zero = F8{};
    const F8 ta = __builtin_shuffle(gain8, step, I8{0, 8, 1, 9, 4, 12, 5, 13});
    const F8 tb = __builtin_shuffle(gain8, step, I8{2, 10, 3, 11, 6, 14, 7, 15});
    const F8 tc = __builtin_shuffle(pan, zero, I8{0, 8, 1, 9, 4, 12, 5, 13});
    const F8 td = __builtin_shuffle(pan, zero, I8{2, 10, 3, 11, 6, 14, 7, 15});
    const I8 first = {0, 1, 8, 9, 4, 5, 12, 13}, second = {2, 3, 10, 11, 6, 7, 14, 15};
    const F8 h[4] = {__builtin_shuffle(a, c, first), __builtin_shuffle(a, c, second), __builtin_shuffle(b, d, first),
                     __builtin_shuffle(b, d, second)};
    const F8 q[4] = {__builtin_shuffle(ta, tc, first), __builtin_shuffle(ta, tc, second),
                     __builtin_shuffle(tb, td, first), __builtin_shuffle(tb, td, second)};
    for (int l = 0; l < 4; ++l) {
        float* o = &v.partials[j + l].re;
        store4(o, __builtin_shufflevector(h[l], h[l], 0, 1, 2, 3));
        store4(o + 4, __builtin_shufflevector(q[l], q[l], 0, 1, 2, 3));
    }
    for (int l = 0; l < 4; ++l) {
        float* o = &v.partials[j + 4 + l].re;
        store4(o, __builtin_shufflevector(h[l], h[l], 4, 5, 6, 7));
        store4(o + 4, __builtin_shufflevector(q[l], q[l], 4, 5, 6, 7));
    }
}

// The bank's setup, built twice: for every x86-64 processor and with AVX2 (no fused
// products, so both give the same values).
template <bool Wide>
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
    PartialRun& run = v.run;

    // Where the partials stand: as the run left them when it rendered since the last
    // setup (the settle worked out in registers, from the run's rows, before the rotations
    // below overwrite the powers), else as they are.
    F4 RE[5], IM[5], GN[5];
    if (run.stale) {
        const int e = run.offset & 7; // into the run's groups of eight samples
        const F4 k = splat(static_cast<float>(run.offset));
        for (int i = 0; i < 5; ++i) {
            const int j = 4 * i;
            const F4 br = load4(run.baseRe + j), bi = load4(run.baseIm + j);
            if (e == 0) {
                RE[i] = br;
                IM[i] = bi;
            } else {
                const F4 pr = F4{run.powRe[j][e - 1], run.powRe[j + 1][e - 1], run.powRe[j + 2][e - 1],
                                 run.powRe[j + 3][e - 1]};
                const F4 pi = F4{run.powIm[j][e - 1], run.powIm[j + 1][e - 1], run.powIm[j + 2][e - 1],
                                 run.powIm[j + 3][e - 1]};
                RE[i] = br * pr - bi * pi;
                IM[i] = br * pi + bi * pr;
            }
            const F4 step = F4{v.partials[j].gainStep, v.partials[j + 1].gainStep, v.partials[j + 2].gainStep,
                               v.partials[j + 3].gainStep};
            GN[i] = load4(run.gainBase + j) + k * step;
        }
        run.stale = 0;
    } else {
        for (int i = 0; i < 5; ++i) {
            for (int l = 0; l < 4; ++l) {
                const Partial& q = v.partials[4 * i + l];
                RE[i][l] = q.re;
                IM[i][l] = q.im;
                GN[i][l] = q.gain;
            }
        }
    }

    // The frequencies first, and the rotations from them: their chains of products are the
    // longest here, and they overlap the water layers' configuration and the gains below.
    // Per-partial values go in groups of four (partials 4i..4i+3), each group written and
    // read whole: a vector read of lanes stored one by one would wait for the stores.
    F4 G[5], FJ[5], EX[5], LP[3];
    const AgeTerms& at = ageTerms(c, age);
    // Shimmer: sin(0.87 j + (0.55 + 0.19 (j - 16)) age + phi), evenly spaced phases for
    // j = 16..19.
    // (with the slow wobble of the harmonics, sin((0.35 + 1.7 drift) age + phi))
    F4 sh;
    double wobbleS, wobbleC;
    {
        double shS, shC, stS, stC;
        sinCos2(static_cast<double>(0.87f * 16.0f + 0.55f * age + phi),
                static_cast<double>((0.35f + 1.7f * dd) * age + phi), shS, shC, wobbleS, wobbleC);
        stS = at.stepS;
        stC = at.stepC;
        for (int j = 0; j < 4; ++j) {
            sh[j] = static_cast<float>(shS);
            const double ns = shS * stC + shC * stS;
            shC = shC * stC - shS * stS;
            shS = ns;
        }
    }
    {
        // Harmonics: the GLASS stone's stretch and the slow drift, and the low-pass that
        // follows the frequency.
        const float stretch = 0.00038f * Gl * (0.1f + 0.9f * br);
        const float drift = 0.00085f * dd * s1;
        int i = 0;
        if constexpr (Wide) {
            F8 fr, lp;
            harmonicFrequencies(0, f, stretch, drift, fr, lp);
            lowHalf(fr, FJ[0]);
            highHalf(fr, FJ[1]);
            lowHalf(lp, LP[0]);
            highHalf(lp, LP[1]);
            i = 2;
        }
        for (; i < 3; ++i)
            harmonicFrequencies(4 * i, f, stretch, drift, FJ[i], LP[i]);
    }
    // The fundamental in lane 0 of the first group: its own gain, no stretch, no extra.
    // (lane by lane in registers: a group read whole after a lane was stored alone would
    // wait for the store)
    const I4 lane0 = {4, 1, 2, 3};
    FJ[0] = __builtin_shuffle(FJ[0], splat(f), lane0);
    // Sub-octave (BASS), unison and octave (CORE), fifth (PULSE).
    FJ[3] = F4{0.5f * f, f * (1.0014f + 0.0035f * C + 0.002f * dd * s2), f * (1.995f - 0.007f * C - 0.003f * dd * s1),
               f * (1.5f + 0.005f * P * s2)};
    {
        // Shimmer partials: odd ones detuned up, even ones down.
        const F4 detune = F4{-0.0017f, 0.0017f, -0.0017f, 0.0017f}; // j even, odd
        FJ[4] = f * load4(kPartialRatios + 16) * (1.0f + 0.0027f * dd * sh + detune);
    }
    run.offset = 0;
    run.live = 1;
    F4 S[5], CO[5];
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (Wide)
        rotations8(run, FJ, invSr, S, CO);
    else
#endif
        rotations4(run, FJ, invSr, S, CO);
    for (int j = kPartialCount; j < kRunLanes; ++j) {
        run.stepRe[j] = 1.0f;
        run.stepIm[j] = 0.0f;
        run.baseRe[j] = run.baseIm[j] = 0.0f;
    }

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

    // Harmonics: a plucked-string comb that follows the pointer and the voice, a roll-off
    // set by the brightness, slow shimmer and the GLASS stone's lift. The sines of the
    // integer multiples and of the evenly spaced phases come from recurrences, the
    // per-harmonic decays from powers of one exponential.
    F4 comb[3], roll[3], early[3];
    {
        const float angle = kPi * (0.09f + 0.29f * p[ParamId::WaterX] + 0.05f * v.position.x);
        std::uint32_t angleBits;
        std::memcpy(&angleBits, &angle, sizeof angleBits);
        if (v.combMade && v.combAngleBits == angleBits) {
            for (int i = 0; i < 3; ++i)
                comb[i] = load4(v.comb + 4 * i);
        } else {
            double sp, cp;
            sinCos(static_cast<double>(angle), sp, cp);
            double m[16];
            m[0] = 0.0;
            m[1] = sp;
            for (int k = 1; k < 15; ++k)
                m[k + 1] = 2.0 * cp * m[k] - m[k - 1];
            auto f4 = [](double a, double b, double c, double d) {
                return F4{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c), static_cast<float>(d)};
            };
            // sin of each harmonic's ratio times the pick-up angle (lane 0: a placeholder).
            const F4 sm[3] = {f4(0.0, m[2], m[3], m[4]), f4(m[5], m[6], m[7], m[8]), f4(m[9], m[10], m[12], m[15])};
            for (int i = 0; i < 3; ++i) {
                const F4 zero = splat(0.0f);
                comb[i] = 0.23f + 0.77f * (sm[i] < zero ? -sm[i] : sm[i]);
                store4(v.comb + 4 * i, comb[i]);
            }
            v.combAngleBits = angleBits;
            v.combMade = 1;
        }
        const float rollStep = 0.31f + 0.5f * br + 0.11f * Gl;
        float rj[12]; // the roll-off of j = 1..11
        rj[0] = 0.0f;
        rj[1] = 0.69f * (0.23f + 0.91f * br) * env;
        for (int j = 2; j < 12; ++j)
            rj[j] = rj[j - 1] * rollStep;
        for (int i = 0; i < 3; ++i) {
            early[i] = load4(at.early + 4 * i);
            roll[i] = F4{rj[4 * i], rj[4 * i + 1], rj[4 * i + 2], rj[4 * i + 3]};
        }
    }
    {
        // The GLASS stone's partials, low-passed with their harmonics.
        const float e1 = (0.2f + 0.19f * yG) * Gp, e2 = (0.38f - 0.16f * yG) * Gp;
        const float e4 = (0.365f - 0.29f * yG) * Gp, e7 = (0.258f - 0.19f * yG) * Gp;
        const float e10 = (0.45f + 0.55f * aG) * (0.153f - 0.12f * yG) * Gp;
        const F4 extraH[3] = {F4{0.0f, e1, e2, 0.0f}, F4{e4, 0.0f, 0.0f, e7}, F4{0.0f, 0.0f, e10, 0.0f}};
        HarmonicGainTerms h;
        h.ws = static_cast<float>(wobbleS);
        h.wc = static_cast<float>(wobbleC);
        h.body = 0.29f + 0.71f * decay + 0.19f * wm;
        h.lift = 0.22f * Gl * br * decay;
        h.dotGain = v.dotInfluence * env * (0.055f + 0.57f * t.dotTone);
        h.dotCentre = 2.0f + 4.0f * v.dotPosition.x;
        h.pathLift = t.pathVoice ? 0.19f * decay : 0.0f;
        int i = 0;
        if constexpr (Wide) {
            F8 cb, roll8, early8, lp, extra, g, ex;
            pair8(comb[0], comb[1], cb);
            pair8(roll[0], roll[1], roll8);
            pair8(early[0], early[1], early8);
            pair8(LP[0], LP[1], lp);
            pair8(extraH[0], extraH[1], extra);
            harmonicGains(0, h, cb, roll8, early8, lp, extra, g, ex);
            lowHalf(g, G[0]);
            highHalf(g, G[1]);
            lowHalf(ex, EX[0]);
            highHalf(ex, EX[1]);
            i = 2;
        }
        for (; i < 3; ++i)
            harmonicGains(4 * i, h, comb[i], roll[i], early[i], LP[i], extraH[i], G[i], EX[i]);
    }
    G[0] = __builtin_shuffle(G[0], splat(env * (1.0f - 0.32f * br + 0.11f * B)), lane0);
    EX[0] = __builtin_shuffle(EX[0], splat(0.0f), lane0);

    G[3] = F4{env * (0.89f * B + 0.1f * (1.0f - br)), env * (0.16f + 0.3f * C + 0.09f * dd),
              env * (0.09f + 0.22f * C + 0.1f * P) * (0.2f + 0.8f * br), env * (0.26f * P + 0.087f * C)};
    EX[3] = F4{subGain, 0.18f * Cp, 0.16f * Cp, 0.0f};

    // Shimmer partials, rising after the attack.
    {
        const float rise = at.rise;
        const float amount = clamp01(0.41f * P + 0.88f * C + 0.74f * p[ParamId::Attack]);
        const F4 weight = {0.45f * (1.0f - 0.57f * br), 0.24f, 0.26f * (0.34f + 0.66f * br), 0.17f * br};
        G[4] = rise * (0.78f + 0.22f * sh) * amount * (0.72f + 0.28f * wm) * weight;
    }
    EX[4] = F4{0.0f, 0.26f * Cp, 0.12f * Cp, 0.0f};

    // Pans: each partial between its own offset, the voice's pan and the objects of its kind.
    float kindPan[5];
    kindPan[0] = v.pan;
    for (int k = 1; k < 5; ++k) {
        const float w = clamp01(1.7f * t.total[k]) * (k == 1 ? 0.9f : 0.67f - 0.36f * B);
        kindPan[k] = (1.0f - w) * v.pan + 0.88f * w * v.kindPan[k];
    }
    const float spreadScale = 1.0f - 0.55f * B;
    // Each group's pans of its kinds, built in registers (an index into a table of the
    // five would go through memory and wait for the stores of its values).
    static_assert(kindsAsGrouped(), "the groups of kinds below");
    const F4 kindPans[5] = {F4{kindPan[0], kindPan[2], kindPan[2], kindPan[2]}, splat(kindPan[2]), splat(kindPan[2]),
                            F4{kindPan[1], kindPan[3], kindPan[3], kindPan[4]},
                            F4{kindPan[0], kindPan[3], kindPan[3], kindPan[0]}};

    // Targets and gain steps, four partials at a time (with AVX2 eight, two groups in the
    // halves of one vector, and the last group of four alone).
    const BankTargets k{t.amp, lake, invSr, invN, spreadScale};
    int j = 0;
    if constexpr (Wide) {
        for (; j + 8 <= kPartialCount; j += 8) {
            const int i = j / 4;
            bankTargets8(v, k, j, FJ + i, G + i, EX + i, RE + i, IM + i, GN + i, S + i, CO + i, kindPans + i);
        }
    }
    for (; j < kPartialCount; j += 4) {
        const int i = j / 4;
        bankTargets4(v, k, j, FJ[i], G[i], EX[i], RE[i], IM[i], GN[i], S[i], CO[i], kindPans[i]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void setupBankAvx2(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    setupBank<true>(v, t, c);
}
#define LAKE_BANK_AVX2 1
#endif
void setupBankBase(Voice& v, const VoiceTickValues& t, const TickContext& c) { setupBank<false>(v, t, c); }

} // namespace

void setupPartialBank(Voice& v, const VoiceTickValues& t, const TickContext& c) {
#ifdef LAKE_BANK_AVX2
    if (voiceKernel() == VoiceKernel::Avx2) {
        setupBankAvx2(v, t, c);
        return;
    }
#endif
    setupBankBase(v, t, c);
}

} // namespace lake
