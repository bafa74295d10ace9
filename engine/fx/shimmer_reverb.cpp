#include "engine/fx/shimmer_reverb.h"
#include "engine/fx/fx_lines.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_SHIMMER_SSE 1
#endif

namespace lake {

namespace {


// A one-pole coefficient for w = 2 pi f / rate without expf: w / (1 + w/2 + w^2/12)
// follows 1 - exp(-w) within 0.6 % up to w = 1.7, the largest used.
float onePole(float w) { return w / (1.0f + 0.5f * w + w * w * (1.0f / 12.0f)); }

std::int32_t oddLength(float seconds, float rate) {
    return static_cast<std::int32_t>(seconds * rate) | 1;
}

std::int32_t shifterWindow(float fraction, float rate) {
    std::int32_t v = static_cast<std::int32_t>(fraction * 0.5f * rate);
    return v < 5 ? 5 : (v | 1);
}

void zero(std::vector<float>& v) {
    if (!v.empty())
        std::memset(v.data(), 0, v.size() * sizeof(float));
}

// Window fractions of the two shifters and the diffuser and line lengths in seconds.
constexpr float kShifterWindow[2] = {0.2897f, 0.3381f};
constexpr float kAllpassSeconds[6] = {0.00431f, 0.00617f, 0.01183f, 0.01451f, 0.02059f, 0.01829f};
constexpr float kLineSeconds[8] = {0.0431f, 0.0487f, 0.0533f, 0.0599f, 0.0683f, 0.0757f, 0.0823f, 0.0937f};
constexpr float kAllpassGain = 0.58f;

} // namespace

void ShimmerReverb::setSampleRate(float rate) {
    if (!std::isfinite(rate))
        rate = 48000.0f;
    rate = rate < 8000.0f ? 8000.0f : (rate > 768000.0f ? 768000.0f : rate);

    const std::int32_t spare = static_cast<std::int32_t>(0.013f * rate) + 2;
    for (int s = 0; s < 2; ++s) {
        PitchShifter& sh = shifters[s];
        std::int32_t m = shifterWindow(kShifterWindow[s], rate);
        std::vector<float>(static_cast<std::size_t>(2 * m + spare), 0.0f).swap(sh.buffer);
        std::vector<float>(static_cast<std::size_t>(m)).swap(sh.window);
        for (std::int32_t k = 0; k < m; ++k)
            sh.window[static_cast<std::size_t>(k)] =
                static_cast<float>(0.5 - 0.5 * std::cos(3.141592653589793 * k / m));
    }
    for (int i = 0; i < 6; ++i)
        std::vector<float>(static_cast<std::size_t>(oddLength(kAllpassSeconds[i], rate)), 0.0f)
            .swap(allpasses[i].buffer);
    for (int i = 0; i < 8; ++i)
        std::vector<float>(static_cast<std::size_t>(oddLength(kLineSeconds[i], rate)), 0.0f)
            .swap(lines[i].buffer);

    radiansPerHz = 6.28318530717958647692f / rate;
    riseCoef = 1.0f - std::exp(-1.0f / (0.009f * rate));
    fallCoef = 1.0f - std::exp(-1.0f / (0.23f * rate));
    holdLength = static_cast<std::int32_t>(11.0f * rate);
    colourKnown = false;
    clear();
}

void ShimmerReverb::clear() {
    for (PitchShifter& sh : shifters) {
        zero(sh.buffer);
        for (float& f : sh.filters)
            f = 0.0f;
        sh.write = 0;
        sh.index = 0;
    }
    for (FeedbackLine& l : lines) {
        zero(l.buffer);
        l.position = 0;
    }
    for (float& d : damped)
        d = 0.0f;
    for (Allpass& a : allpasses) {
        zero(a.buffer);
        a.position = 0;
    }
    follower = 0.0f;
    hold = 0;
}

namespace {

// Band-limits the shifter's input (a high-pass at 68..115 Hz, two low-pass poles at
// 510..3460 Hz, by colour) and reads the octave-up output of the two cross-faded taps.
float shiftOctave(PitchShifter& sh, float s, float gA, float gB) {
    float* f = sh.filters;
    f[0] = flush(f[0] + (s - f[0]) * gA);
    f[1] = flush(f[1] + ((s - f[0]) - f[1]) * gB);
    float old = f[2];
    f[2] = flush(f[2] + (f[1] - f[2]) * gB);
    float* buf = sh.buffer.data();
    const std::int32_t n = static_cast<std::int32_t>(sh.buffer.size());
    const std::int32_t m = static_cast<std::int32_t>(sh.window.size());
    buf[sh.write] = (2.0f * old + f[3] + f[2]) * 0.25f;
    f[3] = old;

    std::int32_t i1 = sh.write + sh.index + 1;
    if (i1 >= n)
        i1 -= n;
    std::int32_t i2 = i1 + m;
    if (i2 >= n)
        i2 -= n;
    float w = sh.window[static_cast<std::size_t>(sh.index)];
    float out = buf[i1] * w + buf[i2] * (1.0f - w);
    sh.write = sh.write + 1 == n ? 0 : sh.write + 1;
    sh.index = sh.index + 1 == m ? 0 : sh.index + 1;
    return out;
}

// One shifter's state held in registers over a run.
struct ShifterRun {
    float f0, f1, f2, f3;
    float* buf;
    const float* window;
    std::int32_t n, m, write, index;
    // Where the taps of this run start, and how many samples the run may take before the
    // write, the window or a tap wraps (the taps move two a sample).
    float* to;
    const float* w;
    const float* tap1;
    const float* tap2;

    explicit ShifterRun(PitchShifter& sh)
        : f0(sh.filters[0]), f1(sh.filters[1]), f2(sh.filters[2]), f3(sh.filters[3]), buf(sh.buffer.data()),
          window(sh.window.data()), n(static_cast<std::int32_t>(sh.buffer.size())),
          m(static_cast<std::int32_t>(sh.window.size())), write(sh.write), index(sh.index) {}
    std::int32_t start(std::int32_t run) {
        std::int32_t i1 = write + index + 1;
        if (i1 >= n)
            i1 -= n;
        std::int32_t i2 = i1 + m;
        if (i2 >= n)
            i2 -= n;
        run = n - write < run ? n - write : run;
        run = m - index < run ? m - index : run;
        run = (n - i1 + 1) / 2 < run ? (n - i1 + 1) / 2 : run;
        run = (n - i2 + 1) / 2 < run ? (n - i2 + 1) / 2 : run;
        to = buf + write;
        w = window + index;
        tap1 = buf + i1;
        tap2 = buf + i2;
        return run;
    }
    // Sample k of the run: the operations of shiftOctave.
    float step(std::int32_t k, float s, float gA, float gB) {
        f0 = flush(f0 + (s - f0) * gA);
        f1 = flush(f1 + ((s - f0) - f1) * gB);
        const float old = f2;
        f2 = flush(f2 + (f1 - f2) * gB);
        to[k] = (2.0f * old + f3 + f2) * 0.25f;
        f3 = old;
        return tap1[2 * k] * w[k] + tap2[2 * k] * (1.0f - w[k]);
    }
    void finish(std::int32_t run) {
        write += run;
        if (write == n)
            write = 0;
        index += run;
        if (index == m)
            index = 0;
    }
    void store(PitchShifter& sh) const {
        sh.filters[0] = f0;
        sh.filters[1] = f1;
        sh.filters[2] = f2;
        sh.filters[3] = f3;
        sh.write = write;
        sh.index = index;
    }
};

// What runs beside the shifters' filters over a chunk: the input power follower and the
// damping of the feedback lines' reads. Neither depends on the shifters (the lines are
// longer than a chunk, so their reads for a chunk are all written before it), and three
// independent recursions in one loop overlap where three loops would run one after another.
struct BesideShifters {
    float* values;     // [8 len]: line k's read for sample j at 8 j + k, replaced by its damped value
    float* damped;     // the damping's state, 8 values
    const float* gd;
    const float* power; // 0.5 (L^2 + R^2) of each sample
    float* follower;   // the follower's state
    float* followed;   // its value after each sample
    float rise, fall;
};

// shiftOctave of both shifters on v0 and v1 in place, with gA[i] and gB[i]: their filter
// recursions side by side in one loop, with the recursions of beside.
void shiftBoth(PitchShifter* sh, float* v0, float* v1, const float* gA, const float* gB, const BesideShifters& beside,
               int len) {
    ShifterRun a(sh[0]), b(sh[1]);
    float follower = *beside.follower;
    const float rise = beside.rise, fall = beside.fall;
    // One follower step: the operations of followPower on the sample's power.
    auto follow = [&](int j) {
        const float pw = beside.power[j];
        follower = flush(follower + (pw - follower) * (pw <= follower ? fall : rise));
        beside.followed[j] = follower;
    };
#if LAKE_SHIMMER_SSE
    // The two shifters' filters in lanes 0 and 1, each lane with the operations of step.
    __m128 f0 = _mm_setr_ps(a.f0, b.f0, 0.0f, 0.0f), f1 = _mm_setr_ps(a.f1, b.f1, 0.0f, 0.0f);
    __m128 f2 = _mm_setr_ps(a.f2, b.f2, 0.0f, 0.0f), f3 = _mm_setr_ps(a.f3, b.f3, 0.0f, 0.0f);
    const __m128 two = _mm_set1_ps(2.0f), quarter = _mm_set1_ps(0.25f);
    // The damping with the lines as lanes, each lane with the operations of network.
    __m128 d0 = _mm_loadu_ps(beside.damped), d1 = _mm_loadu_ps(beside.damped + 4);
    float* const values = beside.values;
    for (int j = 0; j < len;) {
        std::int32_t run = b.start(a.start(len - j));
        for (std::int32_t k = 0; k < run; ++k, ++j) {
            const __m128 s = _mm_unpacklo_ps(_mm_load_ss(v0 + j), _mm_load_ss(v1 + j));
            const __m128 ga = _mm_set1_ps(gA[j]), gb = _mm_set1_ps(gB[j]);
            f0 = flush4(_mm_add_ps(f0, _mm_mul_ps(_mm_sub_ps(s, f0), ga)));
            f1 = flush4(_mm_add_ps(f1, _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(s, f0), f1), gb)));
            const __m128 old = f2;
            f2 = flush4(_mm_add_ps(f2, _mm_mul_ps(_mm_sub_ps(f1, f2), gb)));
            const __m128 to = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(two, old), f3), f2), quarter);
            f3 = old;
            a.to[k] = _mm_cvtss_f32(to);
            b.to[k] = _mm_cvtss_f32(_mm_shuffle_ps(to, to, 1));
            v0[j] = a.tap1[2 * k] * a.w[k] + a.tap2[2 * k] * (1.0f - a.w[k]);
            v1[j] = b.tap1[2 * k] * b.w[k] + b.tap2[2 * k] * (1.0f - b.w[k]);

            const __m128 g = _mm_set1_ps(beside.gd[j]);
            float* const e = values + 8 * j;
            d0 = flush4(_mm_add_ps(d0, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(e), d0), g)));
            d1 = flush4(_mm_add_ps(d1, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(e + 4), d1), g)));
            _mm_store_ps(e, d0);
            _mm_store_ps(e + 4, d1);
            follow(j);
        }
        a.finish(run);
        b.finish(run);
    }
    _mm_storeu_ps(beside.damped, d0);
    _mm_storeu_ps(beside.damped + 4, d1);
    alignas(16) float out[4][4];
    _mm_store_ps(out[0], f0);
    _mm_store_ps(out[1], f1);
    _mm_store_ps(out[2], f2);
    _mm_store_ps(out[3], f3);
    a.f0 = out[0][0], a.f1 = out[1][0], a.f2 = out[2][0], a.f3 = out[3][0];
    b.f0 = out[0][1], b.f1 = out[1][1], b.f2 = out[2][1], b.f3 = out[3][1];
#else
    for (int j = 0; j < len;) {
        std::int32_t run = b.start(a.start(len - j));
        for (std::int32_t k = 0; k < run; ++k, ++j) {
            v0[j] = a.step(k, v0[j], gA[j], gB[j]);
            v1[j] = b.step(k, v1[j], gA[j], gB[j]);
            float* const e = beside.values + 8 * j;
            for (int l = 0; l < 8; ++l)
                e[l] = beside.damped[l] = flush(beside.damped[l] + (e[l] - beside.damped[l]) * beside.gd[j]);
            follow(j);
        }
        a.finish(run);
        b.finish(run);
    }
#endif
    *beside.follower = follower;
    a.store(sh[0]);
    b.store(sh[1]);
}

// diffuse on v[0..len) in place, in runs in which the line does not wrap.
void diffuseRun(Allpass& a, float* v, int len) { allpassRun(a, kAllpassGain, v, v, len); }

float diffuse(Allpass& a, float in) {
    float* buf = a.buffer.data();
    float y = buf[a.position] - kAllpassGain * in;
    buf[a.position] = flush(in + kAllpassGain * y);
    a.position = a.position + 1 == static_cast<std::int32_t>(a.buffer.size()) ? 0 : a.position + 1;
    return y;
}

} // namespace

namespace {

// The hold: input with shimmer (re)arms it; without, the reverb runs while it lasts.
// False: this sample does nothing.
inline bool admit(ShimmerReverb& r, float L, float R, float x) {
    if (x > 0.0f && (L != 0.0f || R != 0.0f)) {
        r.hold = r.holdLength;
        return true;
    }
    if (r.hold < 1)
        return false;
    --r.hold;
    return true;
}

// One step of the input power follower.
inline float followPower(float follower, float L, float R, float rise, float fall) {
    float pw = 0.5f * (L * L + R * R);
    return flush(follower + (pw - follower) * (pw <= follower ? fall : rise));
}

// What colour and x give, formed again only when they moved.
inline void prepareShape(ShimmerReverb& r, float x, float colour);

// The input power follower and what colour and x give.
inline void prepare(ShimmerReverb& r, float L, float R, float x, float colour) {
    r.follower = followPower(r.follower, L, R, r.riseCoef, r.fallCoef);
    prepareShape(r, x, colour);
}

inline void prepareShape(ShimmerReverb& r, float x, float colour) {
    if (!r.colourKnown || colour != r.knownColour) {
        const float w = r.radiansPerHz;
        r.gA = onePole((47.0f * colour + 68.0f) * w);
        float bw = (2950.0f * colour * colour + 510.0f) * w;
        r.gB = onePole(bw < 1.6f ? bw : 1.6f);
        float dw = (4110.0f * colour + 1210.0f) * w;
        r.gd = onePole(dw < 1.7f ? dw : 1.7f);
        r.knownColour = colour;
        r.colourKnown = true;
    }
    if (!r.amountKnown || x != r.knownAmount) {
        r.inputGain = 8.0f * x < 1.0f ? 8.0f * x : 1.0f;
        float t = (x - 0.78f) / 0.22f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        r.rise = t * t * (3.0f - 2.0f * t);
        // 1/sqrt(8) normalises the Hadamard mix, so the loop gain is 0.771..0.919.
        r.loopGain = (0.045f * r.rise + 0.103f * x + 0.771f) * 0.35355338f;
        r.wetDrive = 2.04f * x + 1.14f * r.rise;
        r.dryGain = 1.0f - 0.105f * x - 0.108f * r.rise;
        r.knownAmount = x;
        r.amountKnown = true;
    }
}

// The 8-point Hadamard mix (Sylvester order) as a fast Walsh-Hadamard transform.
inline void hadamard8(const float* e, float* h) {
    for (int k = 0; k < 8; k += 2) {
        h[k] = e[k] + e[k + 1];
        h[k + 1] = e[k] - e[k + 1];
    }
    for (int k = 0; k < 8; k += 4) {
        float a0 = h[k], a1 = h[k + 1], a2 = h[k + 2], a3 = h[k + 3];
        h[k] = a0 + a2;
        h[k + 1] = a1 + a3;
        h[k + 2] = a0 - a2;
        h[k + 3] = a1 - a3;
    }
    for (int k = 0; k < 4; ++k) {
        float a = h[k], b = h[k + 4];
        h[k] = a + b;
        h[k + 4] = a - b;
    }
}

// One step of the feedback network: the damped reads go to e, the diffused pair and the
// Hadamard mix of the reads are written back.
template <class Lines>
inline void network(ShimmerReverb& r, const Lines& lines, float dL, float dR, float gd, float s, float* e) {
    float* damped = r.damped;
#if LAKE_SHIMMER_SSE
    // The eight lines four at a time, each lane with the scalar operations: the reads, the
    // damping, the Hadamard mix and the flushed write-back values.
    const __m128 gdv = _mm_set1_ps(gd);
    const __m128 d0 = flush4(_mm_add_ps(_mm_load_ps(damped), _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(lines.read(0), lines.read(1), lines.read(2), lines.read(3)), _mm_load_ps(damped)), gdv)));
    const __m128 d1 = flush4(_mm_add_ps(_mm_load_ps(damped + 4), _mm_mul_ps(_mm_sub_ps(_mm_setr_ps(lines.read(4), lines.read(5), lines.read(6), lines.read(7)), _mm_load_ps(damped + 4)), gdv)));
    _mm_store_ps(damped, d0);
    _mm_store_ps(damped + 4, d1);
    _mm_store_ps(e, d0);
    _mm_store_ps(e + 4, d1);

    // The butterflies of the transform below, four at a time: every output is the same
    // one sum or difference of the same two values.
    const __m128 ev = _mm_shuffle_ps(d0, d1, _MM_SHUFFLE(2, 0, 2, 0)); // e0 e2 e4 e6
    const __m128 od = _mm_shuffle_ps(d0, d1, _MM_SHUFFLE(3, 1, 3, 1)); // e1 e3 e5 e7
    const __m128 s1 = _mm_add_ps(ev, od);                              // h0 h2 h4 h6
    const __m128 t1 = _mm_sub_ps(ev, od);                              // h1 h3 h5 h7
    const __m128 u2 = _mm_shuffle_ps(s1, t1, _MM_SHUFFLE(2, 0, 2, 0)); // h0 h4 h1 h5
    const __m128 v2 = _mm_shuffle_ps(s1, t1, _MM_SHUFFLE(3, 1, 3, 1)); // h2 h6 h3 h7
    const __m128 p2 = _mm_add_ps(u2, v2);                              // h0 h4 h1 h5 after
    const __m128 q2 = _mm_sub_ps(u2, v2);                              // h2 h6 h3 h7 after
    const __m128 a3 = _mm_shuffle_ps(p2, q2, _MM_SHUFFLE(2, 0, 2, 0)); // h0 h1 h2 h3
    const __m128 b3 = _mm_shuffle_ps(p2, q2, _MM_SHUFFLE(3, 1, 3, 1)); // h4 h5 h6 h7
    const __m128 sv = _mm_set1_ps(s);
    const __m128 plusLo = _mm_mul_ps(_mm_setr_ps(0.4f, 0.4f, -0.4f, 0.4f), _mm_setr_ps(dL, dR, dR, dL));
    const __m128 plusHi = _mm_mul_ps(_mm_setr_ps(0.4f, 0.4f, -0.4f, -0.4f), _mm_setr_ps(dR, dL, dL, dR));
    alignas(16) float w[8];
    _mm_store_ps(w, flush4(_mm_add_ps(_mm_mul_ps(sv, _mm_add_ps(a3, b3)), plusLo)));
    _mm_store_ps(w + 4, flush4(_mm_add_ps(_mm_mul_ps(sv, _mm_sub_ps(a3, b3)), plusHi)));
    for (int k = 0; k < 8; ++k)
        lines.write(k, w[k]);
#else
    for (int k = 0; k < 8; ++k) {
        damped[k] = flush(damped[k] + (lines.read(k) - damped[k]) * gd);
        e[k] = damped[k];
    }

    float h[8];
    hadamard8(e, h);
    const float plus[8] = {0.4f * dL, 0.4f * dR, -0.4f * dR, 0.4f * dL,
                           0.4f * dR, 0.4f * dL, -0.4f * dL, -0.4f * dR};
    for (int k = 0; k < 8; ++k)
        lines.write(k, flush(s * h[k] + plus[k]));
#endif
}

// The rest of network on one sample of a run in which no line wraps, from its damped
// reads e: the Hadamard mix written back and the taps' sums.
inline void mixOne(float* const* at, int i, const float* e, float dL, float dR, float s, float& sumL,
                   float& sumR) {
    float h[8];
    hadamard8(e, h);
    const float plus[8] = {0.4f * dL, 0.4f * dR, -0.4f * dR, 0.4f * dL,
                           0.4f * dR, 0.4f * dL, -0.4f * dL, -0.4f * dR};
    for (int k = 0; k < 8; ++k)
        at[k][i] = flush(s * h[k] + plus[k]);
    sumL = e[6] + e[0] - e[2] + e[5];
    sumR = e[7] + e[1] + e[3] - e[4];
}

#if LAKE_SHIMMER_SSE
// mixOne on four samples i..i+3 with the samples as lanes, each lane with the scalar
// operations in their order.
inline void mixFour(float* const* at, int i, const float* values, const float* dL, const float* dR,
                    const float* loop, float* sumL, float* sumR) {
    __m128 e0 = _mm_load_ps(values), e4 = _mm_load_ps(values + 4);
    __m128 e1 = _mm_load_ps(values + 8), e5 = _mm_load_ps(values + 12);
    __m128 e2 = _mm_load_ps(values + 16), e6 = _mm_load_ps(values + 20);
    __m128 e3 = _mm_load_ps(values + 24), e7 = _mm_load_ps(values + 28);
    // One vector per line, four samples each.
    _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
    _MM_TRANSPOSE4_PS(e4, e5, e6, e7);
    // The transform's butterflies in the order of the scalar path.
    const __m128 h0 = _mm_add_ps(e0, e1), h1 = _mm_sub_ps(e0, e1);
    const __m128 h2 = _mm_add_ps(e2, e3), h3 = _mm_sub_ps(e2, e3);
    const __m128 h4 = _mm_add_ps(e4, e5), h5 = _mm_sub_ps(e4, e5);
    const __m128 h6 = _mm_add_ps(e6, e7), h7 = _mm_sub_ps(e6, e7);
    const __m128 k0 = _mm_add_ps(h0, h2), k1 = _mm_add_ps(h1, h3);
    const __m128 k2 = _mm_sub_ps(h0, h2), k3 = _mm_sub_ps(h1, h3);
    const __m128 k4 = _mm_add_ps(h4, h6), k5 = _mm_add_ps(h5, h7);
    const __m128 k6 = _mm_sub_ps(h4, h6), k7 = _mm_sub_ps(h5, h7);
    const __m128 mixed[8] = {_mm_add_ps(k0, k4), _mm_add_ps(k1, k5), _mm_add_ps(k2, k6), _mm_add_ps(k3, k7),
                             _mm_sub_ps(k0, k4), _mm_sub_ps(k1, k5), _mm_sub_ps(k2, k6), _mm_sub_ps(k3, k7)};
    const __m128 vL = _mm_loadu_ps(dL), vR = _mm_loadu_ps(dR);
    const __m128 up = _mm_set1_ps(0.4f), down = _mm_set1_ps(-0.4f);
    const __m128 lUp = _mm_mul_ps(up, vL), rUp = _mm_mul_ps(up, vR);
    const __m128 plus[8] = {lUp, rUp, _mm_mul_ps(down, vR), lUp, rUp, lUp, _mm_mul_ps(down, vL), _mm_mul_ps(down, vR)};
    const __m128 s = _mm_loadu_ps(loop);
    for (int k = 0; k < 8; ++k)
        _mm_storeu_ps(at[k] + i, flush4(_mm_add_ps(_mm_mul_ps(s, mixed[k]), plus[k])));
    _mm_storeu_ps(sumL, _mm_add_ps(_mm_sub_ps(_mm_add_ps(e6, e0), e2), e5));
    _mm_storeu_ps(sumR, _mm_sub_ps(_mm_add_ps(_mm_add_ps(e7, e1), e3), e4));
}
#endif

// The tail ducks while the input is loud: at most by 32 %; soft-clipped, it joins the dry
// sample.
inline float wetOut(float in, float follower, float wetDrive, float dry, float sum) {
    float z = wetDrive * (1.0f - 0.32f * follower / (follower + 0.005f));
    float w = z * 0.5f * sum;
    w = w / std::sqrt(2.0f * w * w + 1.0f);
    return in * dry + w;
}

} // namespace

void ShimmerReverb::process(float& left, float& right, float x, float colour) {
    if (holdLength == 0)
        return;
    const float L = left;
    const float R = right;
    if (!admit(*this, L, R, x))
        return;
    prepare(*this, L, R, x, colour);
    const float in = inputGain;

    float up0 = shiftOctave(shifters[0], (0.88f * L + 0.12f * R) * in, gA, gB);
    float up1 = shiftOctave(shifters[1], (0.88f * R + 0.12f * L) * in, gA, gB);

    float dL = diffuse(allpasses[4], diffuse(allpasses[2], diffuse(allpasses[0], up0)));
    float dR = diffuse(allpasses[5], diffuse(allpasses[3], diffuse(allpasses[1], up1)));

    alignas(16) float e[8];
    network(*this, LinesAtPositions{lines}, dL, dR, gd, loopGain, e);

    if (x > 0.0f) {
        left = wetOut(L, follower, wetDrive, dryGain, e[6] + e[0] - e[2] + e[5]);
        right = wetOut(R, follower, wetDrive, dryGain, e[7] + e[1] + e[3] - e[4]);
    }
}

void ShimmerReverb::processBlock(float* left, float* right, const float* amount, const float* colour, int count) {
    if (holdLength == 0)
        return;
    // Stage by stage over a chunk: each stage keeps its own state and only feeds the ones
    // after it, so every value meets the operations of process in the same order, and the
    // processor overlaps the samples of a stage.
    constexpr int kChunk = 64;
    std::int32_t at[kChunk];
    alignas(16) float gAs[kChunk], gBs[kChunk], gds[kChunk], loops[kChunk];
    alignas(16) float fol[kChunk], wet[kChunk], dry[kChunk], xs[kChunk], sumL[kChunk], sumR[kChunk];
    alignas(16) float a0[kChunk], a1[kChunk], power[kChunk];
    alignas(16) float values[8 * kChunk];
    for (int from = 0; from < count; from += kChunk) {
        const int len = count - from < kChunk ? count - from : kChunk;
        int m = 0;
        // The common chunk: every sample admitted (the hold cannot run out within it, or the
        // first sample arms it) with the amount, above 0, and the colour of its first. Then
        // what x and colour give is formed once and the samples are not gathered one by one.
        const float x0 = amount[from], c0 = colour[from];
        bool uniform = x0 > 0.0f && (hold >= len || left[from] != 0.0f || right[from] != 0.0f);
        for (int n = from + 1; uniform && n < from + len; ++n)
            uniform = amount[n] == x0 && colour[n] == c0;
        if (uniform) {
            prepareShape(*this, x0, c0);
            // The hold after the last sample that arms it, else after len without input.
            std::int32_t holding = hold - len;
            for (int n = from + len - 1; n >= from; --n)
                if (left[n] != 0.0f || right[n] != 0.0f) {
                    holding = holdLength - (from + len - 1 - n);
                    break;
                }
            hold = holding;
            const float in = inputGain, fa = gA, fb = gB, fd = gd, lg = loopGain, wd = wetDrive, dg = dryGain;
            for (int j = 0; j < len; ++j) {
                const float L = left[from + j], R = right[from + j];
                power[j] = 0.5f * (L * L + R * R);
                a0[j] = (0.88f * L + 0.12f * R) * in;
                a1[j] = (0.88f * R + 0.12f * L) * in;
            }
            for (int j = 0; j < len; ++j) {
                at[j] = from + j;
                gAs[j] = fa;
                gBs[j] = fb;
                gds[j] = fd;
                loops[j] = lg;
                wet[j] = wd;
                dry[j] = dg;
                xs[j] = x0;
            }
            m = len;
        }
        // The hold in a local: out of memory between samples.
        std::int32_t holding = hold;
        for (int n = from; !uniform && n < from + len; ++n) {
            const float L = left[n], R = right[n], x = amount[n];
            // admit
            if (x > 0.0f && (L != 0.0f || R != 0.0f))
                holding = holdLength;
            else if (holding < 1)
                continue;
            else
                --holding;
            power[m] = 0.5f * (L * L + R * R);
            prepareShape(*this, x, colour[n]);
            at[m] = n;
            a0[m] = (0.88f * L + 0.12f * R) * inputGain;
            a1[m] = (0.88f * R + 0.12f * L) * inputGain;
            gAs[m] = gA;
            gBs[m] = gB;
            gds[m] = gd;
            loops[m] = loopGain;
            wet[m] = wetDrive;
            dry[m] = dryGain;
            xs[m] = x;
            ++m;
        }
        if (!uniform)
            hold = holding;
        readLinesAhead(lines, values, m);
        shiftBoth(shifters, a0, a1, gAs, gBs,
                  BesideShifters{values, damped, gds, power, &follower, fol, riseCoef, fallCoef}, m);
        for (int stage = 0; stage < 6; stage += 2) {
            diffuseRun(allpasses[stage], a0, m);
            diffuseRun(allpasses[stage + 1], a1, m);
        }
        // The mix and write-back in runs in which no line wraps: no position to move per sample.
        for (int j = 0; j < m;) {
            float* starts[8];
            const int run = runWithoutWrap(lines, m - j, starts);
            int i = 0;
#if LAKE_SHIMMER_SSE
            for (; i + 4 <= run; i += 4, j += 4)
                mixFour(starts, i, values + 8 * j, a0 + j, a1 + j, loops + j, sumL + j, sumR + j);
#endif
            for (; i < run; ++i, ++j)
                mixOne(starts, i, values + 8 * j, a0[j], a1[j], loops[j], sumL[j], sumR[j]);
            moveOn(lines, run);
        }
        int j = 0;
#if LAKE_SHIMMER_SSE
        // Four samples at a time, a lane each, with the operations of wetOut.
        for (; j + 4 <= m; j += 4) {
            const __m128 f = _mm_load_ps(fol + j);
            const __m128 z = _mm_mul_ps(_mm_load_ps(wet + j),
                                        _mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_mul_ps(_mm_set1_ps(0.32f), f),
                                                                                  _mm_add_ps(f, _mm_set1_ps(0.005f)))));
            const __m128 zh = _mm_mul_ps(z, _mm_set1_ps(0.5f));
            const __m128 two = _mm_set1_ps(2.0f);
            const __m128 one = _mm_set1_ps(1.0f);
            __m128 wL = _mm_mul_ps(zh, _mm_load_ps(sumL + j));
            __m128 wR = _mm_mul_ps(zh, _mm_load_ps(sumR + j));
            wL = _mm_div_ps(wL, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(two, wL), wL), one)));
            wR = _mm_div_ps(wR, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(two, wR), wR), one)));
            const __m128 d = _mm_load_ps(dry + j);
            if (uniform) {
                // Every sample admitted with x above 0: the chunk's samples in their places.
                float* const l = left + from + j;
                float* const r = right + from + j;
                _mm_storeu_ps(l, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(l), d), wL));
                _mm_storeu_ps(r, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r), d), wR));
                continue;
            }
            const __m128 L = _mm_setr_ps(left[at[j]], left[at[j + 1]], left[at[j + 2]], left[at[j + 3]]);
            const __m128 R = _mm_setr_ps(right[at[j]], right[at[j + 1]], right[at[j + 2]], right[at[j + 3]]);
            alignas(16) float outL[4], outR[4];
            _mm_store_ps(outL, _mm_add_ps(_mm_mul_ps(L, d), wL));
            _mm_store_ps(outR, _mm_add_ps(_mm_mul_ps(R, d), wR));
            for (int k = 0; k < 4; ++k)
                if (xs[j + k] > 0.0f) {
                    left[at[j + k]] = outL[k];
                    right[at[j + k]] = outR[k];
                }
        }
#endif
        for (; j < m; ++j)
            if (xs[j] > 0.0f) {
                const int n = at[j];
                left[n] = wetOut(left[n], fol[j], wet[j], dry[j], sumL[j]);
                right[n] = wetOut(right[n], fol[j], wet[j], dry[j], sumR[j]);
            }
    }
}

} // namespace lake
