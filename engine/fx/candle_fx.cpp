#include "engine/fx/candle_fx.h"
#include "engine/fx/fx_lines.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_DRIVE_SSE 1
#endif
#if LAKE_DRIVE_SSE && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define LAKE_DRIVE_AVX2 1
#endif

namespace lake {

namespace {

// The power followers live in squared units, where 1e-19 would still be an audible
// -190 dB signal's power; they are only kept above the float's normal range.
constexpr float kPowerFlush = 1e-30f;


float onePole(float hz, float rate) {
    return 1.0f - std::exp(-6.28318530717958647692f * hz / rate);
}

// Four lanes of float for the four sub-samples of the shaper: one SSE square root and
// division stand for four, with the same IEEE results as one at a time (the drive runs
// about a third faster).
#if LAKE_DRIVE_SSE
struct F4 {
    __m128 v;
};
F4 splat(float x) { return F4{_mm_set1_ps(x)}; }
F4 operator+(F4 a, F4 b) { return F4{_mm_add_ps(a.v, b.v)}; }
F4 operator-(F4 a, F4 b) { return F4{_mm_sub_ps(a.v, b.v)}; }
F4 operator*(F4 a, F4 b) { return F4{_mm_mul_ps(a.v, b.v)}; }
F4 operator/(F4 a, F4 b) { return F4{_mm_div_ps(a.v, b.v)}; }
F4 sqrt4(F4 a) { return F4{_mm_sqrt_ps(a.v)}; }
F4 load4(const float* in) { return F4{_mm_loadu_ps(in)}; }
void store4(float* out, F4 a) { _mm_storeu_ps(out, a.v); }
float sum4(F4 a) {
    __m128 t = _mm_add_ps(a.v, _mm_movehl_ps(a.v, a.v));
    return _mm_cvtss_f32(_mm_add_ss(t, _mm_shuffle_ps(t, t, 1)));
}
F4 set4(float a, float b, float c, float d) { return F4{_mm_setr_ps(a, b, c, d)}; }
#else
struct F4 {
    float v[4];
};
F4 splat(float x) { return F4{{x, x, x, x}}; }
template <class Op>
F4 lanes(F4 a, F4 b, Op op) {
    return F4{{op(a.v[0], b.v[0]), op(a.v[1], b.v[1]), op(a.v[2], b.v[2]), op(a.v[3], b.v[3])}};
}
F4 operator+(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x + y; }); }
F4 operator-(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x - y; }); }
F4 operator*(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x * y; }); }
F4 operator/(F4 a, F4 b) { return lanes(a, b, [](float x, float y) { return x / y; }); }
F4 sqrt4(F4 a) { return F4{{std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2]), std::sqrt(a.v[3])}}; }
F4 load4(const float* in) {
    F4 a;
    std::memcpy(a.v, in, sizeof(a.v));
    return a;
}
void store4(float* out, F4 a) { std::memcpy(out, a.v, sizeof(a.v)); }
float sum4(F4 a) { return (a.v[0] + a.v[2]) + (a.v[1] + a.v[3]); }
F4 set4(float a, float b, float c, float d) { return F4{{a, b, c, d}}; }
#endif

// v moves toward t by k and lands on t once within 0.00003 of it.
void follow(float& v, float t, float k) {
    v += (t - v) * k;
    if (std::fabs(v - t) < 0.00003f)
        v = t;
}

// The step of follow leaves v as it is, to the bit: then every later step does too.
bool followKeeps(float v, float t, float k) {
    float w = v;
    follow(w, t, k);
    return std::bit_cast<std::uint32_t>(w) == std::bit_cast<std::uint32_t>(v);
}

} // namespace

namespace {

// The three input poles; returns the band values b0 (low) and b1 (high minus low).
inline void driveBands(DriveStage& st, float x, const DriveCoefficients& c, float& b0, float& b1) {
    st.low = flush(st.low + (x - st.low) * c.c215);
    st.high1 = flush(st.high1 + (x - st.high1) * c.c5350);
    st.high2 = flush(st.high2 + (st.high1 - st.high2) * c.c5350);
    b0 = st.low;
    b1 = st.high2 - st.low;
}

// History shifts by four; back at the sample rate through a 15-tap low-pass over the
// oldest 15 values (unity gain at DC). The newest waits for the next sample. Then the
// dry bands are mixed back in.
inline float driveFinish(DriveStage& st, float x, F4 z, const DriveCoefficients& c, const DriveShape& k, float low,
                         float high1) {
    float* history = st.history;
    const F4 h0 = load4(history + 4);
    const F4 h1 = load4(history + 8);
    const F4 h2 = load4(history + 12);
    store4(history, h0);
    store4(history + 4, h1);
    store4(history + 8, h2);
    store4(history + 12, z);
    const float y = sum4(set4(-0.000631994f, -0.001656671f, 0.00189168f, 0.020443367f) * h0 +
                         set4(0.06340699f, 0.12634818f, 0.18533994f, 0.20971699f) * h1 +
                         set4(0.18533994f, 0.12634818f, 0.06340699f, 0.020443367f) * h2 +
                         set4(0.00189168f, -0.001656671f, -0.000631994f, 0.0f) * z);

    st.dc = flush(st.dc + (y - st.dc) * c.c14);
    st.shaped = flush(st.shaped + ((y - st.dc) - st.shaped) * c.c2800);
    st.mid2350 = flush(st.mid2350 + (x - st.mid2350) * c.c2350);
    st.mid665 = flush(st.mid665 + (x - st.mid665) * c.c665);

    const float lm = st.mid665 - low;
    const float mb = st.mid2350 - st.mid665;
    const float hb = x - high1;
    float out = x + k.v * st.shaped + k.lowMix * low + k.lowMidMix * lm + k.highMix * hb + k.midMix * mb;
    if (k.hard > 0.0f)
        out += k.hardTilt * (0.76f * (x - st.mid2350) + (st.mid2350 - low));
    return out;
}

// The shaper on one channel's four sub-samples, interpolated from the previous band values
// base0, base1 to b0, b1: the shaper runs at four times the rate so that its harmonics fold
// back far less.
inline F4 shapeChannel(float base0, float base1, float b0, float b1, const DriveShape& k) {
    const F4 alpha = set4(0.25f, 0.5f, 0.75f, 1.0f);
    const F4 one = splat(1.0f);
    const F4 u0 = splat(base0) + alpha * splat(b0 - base0);
    const F4 u1 = splat(base1) + alpha * splat(b1 - base1);
    const F4 u = u0 + u1;
    // With S(z, k) = 1 / sqrt(1 + (k z)^2), z S saturates softly toward +-1/k.
    // A = z S - z + K k z^2 S^2, formed as p - z + K p^2 with p = z S.
    const F4 ru0 = splat(k.r) * u0;
    const F4 su1 = splat(k.s) * u1;
    const F4 ru = splat(k.k1r) * u;
    const F4 p0 = u0 / sqrt4(one + ru0 * ru0);
    const F4 p1 = u1 / sqrt4(one + su1 * su1);
    const F4 p2 = u / sqrt4(one + ru * ru);
    const F4 a1 = p0 - u0 + splat(k.k2r) * p0 * p0;
    const F4 a2 = p1 - u1 + splat(k.k3s) * p1 * p1;
    const F4 y1 = splat(0.79f) * a1 + splat(0.86f) * a2;
    const F4 y2 = p2 - u + splat(k.k4k1r) * p2 * p2;
    F4 z = y1 + splat(k.m) * (y2 - y1);
    if (k.hard > 0.0f) {
        const F4 t = splat(k.hardDrive) * (splat(k.k5) * u1 + u0);
        const F4 tt = t / sqrt4(t * t + one);
        z = z + splat(k.hardGain) * tt * (one + splat(k.k6) * tt);
    }
    return z;
}

// driveFinish over a segment with the channel's state in locals: stored to the stage only
// once at the end, it stays out of memory between samples (where the compiler would keep
// it, since the stage might alias the sample arrays).
struct FinishRun {
    F4 h0, h1, h2, h3; // history 0..15
    float dc, shaped, mid2350, mid665;
    float c14, c2800, c2350, c665;

    FinishRun(const DriveStage& st, const DriveCoefficients& c)
        : h0(load4(st.history)), h1(load4(st.history + 4)), h2(load4(st.history + 8)), h3(load4(st.history + 12)),
          dc(st.dc), shaped(st.shaped), mid2350(st.mid2350), mid665(st.mid665), c14(c.c14), c2800(c.c2800),
          c2350(c.c2350), c665(c.c665) {}
    // The operations of driveFinish.
    float step(float x, F4 z, const DriveShape& k, float low, float high1) {
        h0 = h1;
        h1 = h2;
        h2 = h3;
        h3 = z;
        const float y = sum4(set4(-0.000631994f, -0.001656671f, 0.00189168f, 0.020443367f) * h0 +
                             set4(0.06340699f, 0.12634818f, 0.18533994f, 0.20971699f) * h1 +
                             set4(0.18533994f, 0.12634818f, 0.06340699f, 0.020443367f) * h2 +
                             set4(0.00189168f, -0.001656671f, -0.000631994f, 0.0f) * z);
        dc = flush(dc + (y - dc) * c14);
        shaped = flush(shaped + ((y - dc) - shaped) * c2800);
        mid2350 = flush(mid2350 + (x - mid2350) * c2350);
        mid665 = flush(mid665 + (x - mid665) * c665);

        const float lm = mid665 - low;
        const float mb = mid2350 - mid665;
        const float hb = x - high1;
        float out = x + k.v * shaped + k.lowMix * low + k.lowMidMix * lm + k.highMix * hb + k.midMix * mb;
        if (k.hard > 0.0f)
            out += k.hardTilt * (0.76f * (x - mid2350) + (mid2350 - low));
        return out;
    }
    void store(DriveStage& st) const {
        store4(st.history, h0);
        store4(st.history + 4, h1);
        store4(st.history + 8, h2);
        store4(st.history + 12, h3);
        st.dc = dc;
        st.shaped = shaped;
        st.mid2350 = mid2350;
        st.mid665 = mid665;
    }
};

#if LAKE_DRIVE_SSE
// The filters and the mix of the dry bands of FinishRun on both channels at once, the
// channels in lanes 0 and 1, each lane with the operations of driveFinish; the histories'
// sums come in ready.
struct FinishPair {
    __m128 dc, shaped, mid2350, mid665;
    __m128 c14, c2800, c2350, c665;

    FinishPair(const DriveStage* st, const DriveCoefficients& c)
        : dc(_mm_setr_ps(st[0].dc, st[1].dc, 0.0f, 0.0f)), shaped(_mm_setr_ps(st[0].shaped, st[1].shaped, 0.0f, 0.0f)),
          mid2350(_mm_setr_ps(st[0].mid2350, st[1].mid2350, 0.0f, 0.0f)),
          mid665(_mm_setr_ps(st[0].mid665, st[1].mid665, 0.0f, 0.0f)), c14(_mm_set1_ps(c.c14)),
          c2800(_mm_set1_ps(c.c2800)), c2350(_mm_set1_ps(c.c2350)), c665(_mm_set1_ps(c.c665)) {}
    // y: the sums of left and right in lanes 0 and 1; x likewise the inputs; lowHigh: low
    // and high1 of left and right. Returns the outputs in lanes 0 and 1.
    __m128 step(__m128 x, __m128 y, const DriveShape& k, const float* lowHigh) {
        const __m128 lh = _mm_load_ps(lowHigh);
        const __m128 low = lh;
        const __m128 high1 = _mm_movehl_ps(lh, lh);
        dc = flush4(_mm_add_ps(dc, _mm_mul_ps(_mm_sub_ps(y, dc), c14)));
        shaped = flush4(_mm_add_ps(shaped, _mm_mul_ps(_mm_sub_ps(_mm_sub_ps(y, dc), shaped), c2800)));
        mid2350 = flush4(_mm_add_ps(mid2350, _mm_mul_ps(_mm_sub_ps(x, mid2350), c2350)));
        mid665 = flush4(_mm_add_ps(mid665, _mm_mul_ps(_mm_sub_ps(x, mid665), c665)));
        const __m128 lm = _mm_sub_ps(mid665, low);
        const __m128 mb = _mm_sub_ps(mid2350, mid665);
        const __m128 hb = _mm_sub_ps(x, high1);
        __m128 out = _mm_add_ps(x, _mm_mul_ps(_mm_set1_ps(k.v), shaped));
        out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(k.lowMix), low));
        out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(k.lowMidMix), lm));
        out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(k.highMix), hb));
        out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(k.midMix), mb));
        if (k.hard > 0.0f)
            out = _mm_add_ps(out, _mm_mul_ps(_mm_set1_ps(k.hardTilt),
                                             _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.76f), _mm_sub_ps(x, mid2350)),
                                                        _mm_sub_ps(mid2350, low))));
        return out;
    }
    void store(DriveStage* st) const {
        alignas(16) float v[4][4];
        _mm_store_ps(v[0], dc);
        _mm_store_ps(v[1], shaped);
        _mm_store_ps(v[2], mid2350);
        _mm_store_ps(v[3], mid665);
        for (int ch = 0; ch < 2; ++ch) {
            st[ch].dc = v[0][ch];
            st[ch].shaped = v[1][ch];
            st[ch].mid2350 = v[2][ch];
            st[ch].mid665 = v[3][ch];
        }
    }
};
#endif

} // namespace

float DriveStage::process(float x, const DriveCoefficients& c, const DriveShape& k) {
    float b0, b1;
    driveBands(*this, x, c, b0, b1);
    const F4 z = shapeChannel(base[0], base[1], b0, b1, k);
    base[0] = b0;
    base[1] = b1;
    return driveFinish(*this, x, z, c, k, low, high1);
}

#if LAKE_DRIVE_AVX2
namespace {

[[gnu::target("avx2")]] inline __m256 two(float l, float r) {
    return _mm256_setr_m128(_mm_set1_ps(l), _mm_set1_ps(r));
}
[[gnu::target("avx2")]] inline __m256 all(float v) { return _mm256_set1_ps(v); }

// Both channels' shapers in one pass: the left's four sub-samples in the low half of
// each 8-lane value, the right's in the high half, every lane with the operations of
// DriveStage::process (no fused multiply-add), so the results are the same to the bit.
// base: the previous band values of left and right, b: the new ones (low, high each).
[[gnu::target("avx2")]] inline __m256 shapeBothAvx2(const float* base, const float* b, const DriveShape& k) {
    const __m256 alpha = _mm256_setr_ps(0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f);
    const __m256 one = all(1.0f);
    const __m256 u0 = _mm256_add_ps(two(base[0], base[2]), _mm256_mul_ps(alpha, two(b[0] - base[0], b[2] - base[2])));
    const __m256 u1 = _mm256_add_ps(two(base[1], base[3]), _mm256_mul_ps(alpha, two(b[1] - base[1], b[3] - base[3])));
    const __m256 u = _mm256_add_ps(u0, u1);
    const __m256 ru0 = _mm256_mul_ps(all(k.r), u0);
    const __m256 su1 = _mm256_mul_ps(all(k.s), u1);
    const __m256 ru = _mm256_mul_ps(all(k.k1r), u);
    const __m256 p0 = _mm256_div_ps(u0, _mm256_sqrt_ps(_mm256_add_ps(one, _mm256_mul_ps(ru0, ru0))));
    const __m256 p1 = _mm256_div_ps(u1, _mm256_sqrt_ps(_mm256_add_ps(one, _mm256_mul_ps(su1, su1))));
    const __m256 p2 = _mm256_div_ps(u, _mm256_sqrt_ps(_mm256_add_ps(one, _mm256_mul_ps(ru, ru))));
    const __m256 a1 = _mm256_add_ps(_mm256_sub_ps(p0, u0), _mm256_mul_ps(_mm256_mul_ps(all(k.k2r), p0), p0));
    const __m256 a2 = _mm256_add_ps(_mm256_sub_ps(p1, u1), _mm256_mul_ps(_mm256_mul_ps(all(k.k3s), p1), p1));
    const __m256 y1 = _mm256_add_ps(_mm256_mul_ps(all(0.79f), a1), _mm256_mul_ps(all(0.86f), a2));
    const __m256 y2 = _mm256_add_ps(_mm256_sub_ps(p2, u), _mm256_mul_ps(_mm256_mul_ps(all(k.k4k1r), p2), p2));
    __m256 z = _mm256_add_ps(y1, _mm256_mul_ps(all(k.m), _mm256_sub_ps(y2, y1)));
    if (k.hard > 0.0f) {
        const __m256 t = _mm256_mul_ps(all(k.hardDrive), _mm256_add_ps(_mm256_mul_ps(all(k.k5), u1), u0));
        const __m256 tt = _mm256_div_ps(t, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(t, t), one)));
        z = _mm256_add_ps(z, _mm256_mul_ps(_mm256_mul_ps(all(k.hardGain), tt),
                                           _mm256_add_ps(one, _mm256_mul_ps(all(k.k6), tt))));
    }
    return z;
}

[[gnu::target("avx2")]] void driveBothAvx2(DriveStage* st, float xL, float xR, const DriveCoefficients& c,
                                           const DriveShape& k, float& yL, float& yR) {
    float b[4];
    driveBands(st[0], xL, c, b[0], b[1]);
    driveBands(st[1], xR, c, b[2], b[3]);
    const float base[4] = {st[0].base[0], st[0].base[1], st[1].base[0], st[1].base[1]};
    const __m256 z = shapeBothAvx2(base, b, k);
    st[0].base[0] = b[0];
    st[0].base[1] = b[1];
    st[1].base[0] = b[2];
    st[1].base[1] = b[3];
    yL = driveFinish(st[0], xL, F4{_mm256_castps256_ps128(z)}, c, k, st[0].low, st[0].high1);
    yR = driveFinish(st[1], xR, F4{_mm256_extractf128_ps(z, 1)}, c, k, st[1].low, st[1].high1);
}

// The shapers of a run of samples: bands holds four values a sample (left low, left high,
// right low, right high) from the values before the run on; z gets eight a sample.
[[gnu::target("avx2")]] void shapeRunAvx2(const float* bands, const DriveShape* k, float* z, int len) {
    for (int j = 0; j < len; ++j)
        _mm256_storeu_ps(z + 8 * j, shapeBothAvx2(bands + 4 * j, bands + 4 * j + 4, k[j]));
}

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

// Chosen once during static initialisation, never on the audio thread.
bool gDriveAvx2 = cpuHasAvx2();

} // namespace

bool driveAvx2Available() { return cpuHasAvx2(); }
bool setDriveAvx2(bool on) {
    if (on && !cpuHasAvx2())
        return false;
    gDriveAvx2 = on;
    return true;
}
#else
bool driveAvx2Available() { return false; }
bool setDriveAvx2(bool on) { return !on; }
#endif

namespace {

// The part of driveShape that depends only on d and the colour: the whole shape but for the
// level terms, and the factors the level terms are formed with.
struct ShapeBase {
    DriveShape k;
    float rd, sd, hd, h56; // the factors of r, s, hardDrive and hardGain
    float c1, c2, c3, c4;  // the colour's factors of k1r, k2r, k3s, k4k1r
};

inline void shapeBase(ShapeBase& b, float d, float colour) {
    DriveShape& k = b.k;
    k.colour = colour;
    b.rd = (2.35f * d + 1.65f) * d + 0.24f;
    b.sd = (0.24f * colour + 1.0f) * ((5.2f * d * d + 2.5f) * d + 0.25f);
    k.v = (1.14f - 0.14f * d) * d;
    float h = (d - 0.72f) / 0.28f;
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    k.hard = (3.0f - 2.0f * h) * h * h;
    b.hd = 2.25f * k.hard + 3.6f;
    b.h56 = 0.56f * k.hard;
    const float c = colour;
    b.c1 = 1.5f + 0.45f * c;
    b.c2 = 0.61f - 0.11f * c;
    b.c3 = 0.32f - 0.12f * c;
    b.c4 = 0.48f - 0.13f * c;
    k.k5 = 0.83f + 0.21f * c;
    k.k6 = 0.46f - 0.14f * c;
    k.v3 = k.v * k.v * k.v;
    k.m = 0.57f * k.v3;
    k.lowMix = k.v * (0.24f - 0.16f * c);
    k.lowMidMix = k.v * (0.21f + 0.12f * c) + k.v3 * (0.43f - 0.19f * c);
    k.highMix = k.v * (0.42f * c - 0.15f);
    k.midMix = k.v3 * (0.28f + 0.24f * c);
    k.hardTilt = 0.31f * k.hard * c * c * c;
}

// The level terms on top of the base, but for the hard term's gain, from the input level a,
// o = 1.5 a + 0.06 and io = 1 / o; returns that gain's dividend (0 without the hard term),
// its divisor being a + 0.018.
inline float shapeLevelTerms(DriveShape& k, const ShapeBase& b, float a, float o, float io) {
    k = b.k;
    k.r = b.rd * io;
    k.s = b.sd * io;
    float dividend = 0.0f;
    if (k.hard > 0.0f) {
        k.hardDrive = b.hd * io;
        dividend = b.h56 * o * a;
    } else {
        k.hardDrive = 0.0f;
        k.hardGain = 0.0f;
    }
    k.k1r = b.c1 * k.r;
    k.k2r = b.c2 * k.r;
    k.k3s = b.c3 * k.s;
    k.k4k1r = b.c4 * k.k1r;
    return dividend;
}

// The level terms on top of the base.
inline void shapeLevel(DriveShape& k, const ShapeBase& b, float a) {
    // Louder input drives less: the shaper works on the signal relative to its level.
    const float o = 1.5f * a + 0.06f;
    const float io = 1.0f / o;
    const float dividend = shapeLevelTerms(k, b, a, o, io);
    if (k.hard > 0.0f)
        k.hardGain = dividend / (a + 0.018f);
}

} // namespace

DriveShape driveShape(float d, float colour, float a) {
    ShapeBase b{};
    shapeBase(b, d, colour);
    DriveShape k;
    shapeLevel(k, b, a);
    return k;
}

void CandleFx::setSampleRate(float rate) {
    if (!std::isfinite(rate))
        rate = 48000.0f;
    rate = rate < 8000.0f ? 8000.0f : (rate > 768000.0f ? 768000.0f : rate);
    coef.c9 = onePole(9.0f, rate);
    coef.c1_25 = onePole(1.25f, rate);
    coef.c2_6 = onePole(2.6f, rate);
    coef.c215 = onePole(215.0f, rate);
    coef.c5350 = onePole(5350.0f, rate);
    coef.c14 = onePole(14.0f, rate);
    coef.c665 = onePole(665.0f, rate);
    coef.c2800 = onePole(2800.0f, rate);
    coef.c2350 = onePole(2350.0f, rate);
    smoothing = 1.0f - std::exp(-51.0f / rate);
    drainLength = static_cast<std::int32_t>(12.0f * rate);
    zeroDrive();
}

void CandleFx::zeroDrive() {
    stages[0] = DriveStage{};
    stages[1] = DriveStage{};
    inputPower = 0.0f;
    outputPower = 0.0f;
    gain = 1.0f;
}

void CandleFx::reset(const Params& p) {
    position = {p[ParamId::FxDrive], p[ParamId::FxY]};
    colour = p[ParamId::FxColor];
    bool lit = decodeToggle(p[ParamId::FxOn]) && !decodeToggle(p[ParamId::FxBypass]);
    mix = lit ? p[ParamId::FxMix] : 0.0f;
    drainLeft = 0;
    zeroDrive();
    shimmer.clear();
    meter = 0.0f;
    glow = 0.0f;
}

void CandleFx::process(float& left, float& right, const Params& p, bool followPath, PointXY path) {
    const bool lit = decodeToggle(p[ParamId::FxOn]) && !decodeToggle(p[ParamId::FxBypass]);
    const float target = lit ? p[ParamId::FxMix] : 0.0f;

    if (mix == 0.0f && target == 0.0f) {
        // Silent. The shimmer reverb is drained with silence, its output thrown away, so
        // a candle lit later does not replay an old tail.
        if (drainLeft >= 1) {
            float l = 0.0f, r = 0.0f;
            shimmer.process(l, r, 0.0f, colour);
            if (--drainLeft == 0)
                zeroDrive();
        }
        return;
    }

    const PointXY to = followPath ? path : PointXY{p[ParamId::FxDrive], p[ParamId::FxY]};
    if (mix == 0.0f) { // waking: start where the candle stands, fade the mix in from 0
        position = to;
        colour = p[ParamId::FxColor];
        zeroDrive();
    }
    const float k = smoothing;
    follow(position.x, to.x, k);
    follow(position.y, to.y, k);
    follow(colour, p[ParamId::FxColor], k);
    follow(mix, target, k);

    float wetL = left;
    float wetR = right;
    drive(wetL, wetR, position.x, colour);
    shimmer.process(wetL, wetR, 1.0f - position.y, colour);
    if (position.y < 1.0f)
        drainLeft = drainLength;

    left += (wetL - left) * mix;
    right += (wetR - right) * mix;
}

void CandleFx::processBlock(float* left, float* right, int count, const Params& p, bool followPath, PointXY path,
                            float* mixAt, float* xAt, float* yAt) {
    const bool lit = decodeToggle(p[ParamId::FxOn]) && !decodeToggle(p[ParamId::FxBypass]);
    const float target = lit ? p[ParamId::FxMix] : 0.0f;
    const PointXY to = followPath ? path : PointXY{p[ParamId::FxDrive], p[ParamId::FxY]};
    const float toColour = p[ParamId::FxColor];
    const float k = smoothing;
    // The drive and the followers sample by sample as in process; the shimmer reverb's
    // calls are gathered and run as one block after (it reads nothing the drive writes),
    // then the mix.
    constexpr int kChunk = 64;
    // What a call does to the drive, in call order: nothing (a drain), drive, or the drive
    // zeroed first (waking) or after (the end of the drain).
    enum : std::uint8_t { kNoDrive, kDrive, kZeroThenDrive, kZeroAfter };
    std::int32_t at[kChunk]; // the sample a call belongs to, -1 for a drain
    std::uint8_t ops[kChunk];
    alignas(16) float wetL[kChunk], wetR[kChunk], amounts[kChunk], colours[kChunk], mixes[kChunk], drives[kChunk];
    for (int from = 0; from < count; from += kChunk) {
        const int len = count - from < kChunk ? count - from : kChunk;
        // Lit with every smoother where its step leaves it (to the bit): so it stays for the
        // whole chunk, and the steps are left out.
        const bool settled = mix != 0.0f && followKeeps(position.x, to.x, k) && followKeeps(position.y, to.y, k) &&
                             followKeeps(colour, toColour, k) && followKeeps(mix, target, k);
        int m = 0;
        for (int n = from; n < from + len; ++n) {
            if (mix == 0.0f && target == 0.0f) {
                if (drainLeft >= 1) {
                    at[m] = -1;
                    wetL[m] = wetR[m] = 0.0f;
                    amounts[m] = 0.0f;
                    colours[m] = colour;
                    ops[m] = --drainLeft == 0 ? kZeroAfter : kNoDrive;
                    ++m;
                }
            } else {
                ops[m] = kDrive;
                if (mix == 0.0f) { // waking
                    position = to;
                    colour = toColour;
                    ops[m] = kZeroThenDrive;
                }
                if (!settled) {
                    follow(position.x, to.x, k);
                    follow(position.y, to.y, k);
                    follow(colour, toColour, k);
                    follow(mix, target, k);
                }
                at[m] = n;
                wetL[m] = left[n];
                wetR[m] = right[n];
                drives[m] = position.x;
                amounts[m] = 1.0f - position.y;
                colours[m] = colour;
                mixes[m] = mix;
                ++m;
                if (position.y < 1.0f)
                    drainLeft = drainLength;
            }
            mixAt[n] = mix;
            xAt[n] = position.x;
            yAt[n] = position.y;
        }
        // The drive over the calls in order, in runs between the zeroings.
        for (int j = 0; j < m;) {
            if (ops[j] == kNoDrive || ops[j] == kZeroAfter) {
                if (ops[j] == kZeroAfter)
                    zeroDrive();
                ++j;
                continue;
            }
            if (ops[j] == kZeroThenDrive)
                zeroDrive();
            int end = j + 1;
            while (end < m && ops[end] == kDrive)
                ++end;
            driveRun(wetL + j, wetR + j, drives + j, colours + j, end - j);
            j = end;
        }
        shimmer.processBlock(wetL, wetR, amounts, colours, m);
        for (int j = 0; j < m; ++j) {
            const int n = at[j];
            if (n < 0)
                continue;
            left[n] += (wetL[j] - left[n]) * mixes[j];
            right[n] += (wetR[j] - right[n]) * mixes[j];
        }
    }
}

bool CandleFx::atRest() const {
    // The shimmer reverb does nothing without input once its hold has run out.
    if (!(shimmer.holdLength == 0 || shimmer.hold < 1))
        return false;
    // Silent or waking, the drive's followers are not read (waking zeroes them); lit, the
    // drive passes a zero input through unchanged while they are below 1e-22.
    return mix == 0.0f || (inputPower < 1e-22f && outputPower < 1e-22f);
}

void CandleFx::skipSilence(int n, const Params& p, bool followPath, PointXY path) {
    const bool lit = decodeToggle(p[ParamId::FxOn]) && !decodeToggle(p[ParamId::FxBypass]);
    const float target = lit ? p[ParamId::FxMix] : 0.0f;
    const PointXY to = followPath ? path : PointXY{p[ParamId::FxDrive], p[ParamId::FxY]};
    const float toColour = p[ParamId::FxColor];
    const float k = smoothing;
    for (int i = 0; i < n; ++i) {
        if (mix == 0.0f && target == 0.0f) {
            // Silent: the run-out shimmer reverb's drain only counts down, and nothing
            // else changes for the rest of the run.
            if (drainLeft >= 1) {
                const int left = n - i;
                drainLeft = drainLeft > left ? drainLeft - left : 0;
                if (drainLeft == 0)
                    zeroDrive();
            }
            return;
        }
        if (mix == 0.0f) { // waking
            position = to;
            colour = toColour;
            zeroDrive();
        }
        follow(position.x, to.x, k);
        follow(position.y, to.y, k);
        follow(colour, toColour, k);
        follow(mix, target, k);
        // The drive on a zero pair.
        if (position.x > 0.0f) {
            if (inputPower != 0.0f || outputPower != 0.0f)
                zeroDrive();
            gain = 1.0f;
        } else if (inputPower != 0.0f || outputPower != 0.0f) {
            zeroDrive();
        }
        if (position.y < 1.0f)
            drainLeft = drainLength;
    }
}

void CandleFx::drive(float& left, float& right, float amount, float colourValue) {
    const float d = amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f;
    if (d <= 0.0f) {
        if (inputPower != 0.0f || outputPower != 0.0f)
            zeroDrive();
        return;
    }
    const double e = 0.5 * (static_cast<double>(left) * left + static_cast<double>(right) * right);
    if (e == 0.0 && inputPower < 1e-22f && outputPower < 1e-22f) {
        if (inputPower != 0.0f || outputPower != 0.0f)
            zeroDrive();
        gain = 1.0f;
        return;
    }

    const float cPrime = colourValue < 0.0f ? -1.0f : 2.0f * (colourValue < 1.0f ? colourValue : 1.0f) - 1.0f;
    const float follow = e > inputPower ? coef.c9 : coef.c1_25;
    inputPower = static_cast<float>(inputPower + (e - inputPower) * follow);
    if (inputPower < kPowerFlush)
        inputPower = 0.0f;
    const float a = std::sqrt(inputPower);

    const DriveShape k = driveShape(d, cPrime, a);

    float yL, yR;
#if LAKE_DRIVE_AVX2
    if (gDriveAvx2) {
        driveBothAvx2(stages, left, right, coef, k, yL, yR);
    } else
#endif
    {
        yL = stages[0].process(left, coef, k);
        yR = stages[1].process(right, coef, k);
    }

    const double e2 = 0.5 * (static_cast<double>(yL) * yL + static_cast<double>(yR) * yR);
    outputPower = static_cast<float>(outputPower + (e2 - outputPower) * follow);
    if (outputPower < kPowerFlush)
        outputPower = 0.0f;

    // Level compensation: the driven signal is brought back toward the input's power,
    // within -2.5 dB (-4.2 dB at full hard drive) and +4.5 dB.
    float g = std::sqrt((inputPower + 0.00001f) / (outputPower + 0.00001f));
    const float lowest = 0.75f - 0.135f * k.hard;
    g = g < lowest ? lowest : (g < 1.67f ? g : 1.67f);
    gain += (g - gain) * (gain > g ? coef.c2_6 : coef.c1_25);

    float w = 1.0f + 0.58f * d * d / (1.0f + 4.0f * inputPower);
    if (k.hard > 0.0f)
        w += 0.08f * k.hard / (9.0f * inputPower + 1.0f);
    const float scale = (k.v * (gain - 1.0f) + 1.0f) * w;
    left = yL * scale;
    right = yR * scale;
}

namespace {

// The amount as drive clamps it.
inline float driveAmount(float amount) { return amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f; }

// The input power of a pair as drive forms it.
inline double pairPower(float left, float right) {
    return 0.5 * (static_cast<double>(left) * left + static_cast<double>(right) * right);
}

} // namespace

void CandleFx::driveRun(float* left, float* right, const float* amount, const float* colourValue, int count) {
    // Samples with drive and input take every step of drive; they are staged over segments.
    // The others (no drive, or silence that may end at rest) go through drive one by one.
    constexpr int kSegment = 32;
    for (int i = 0; i < count;) {
        if (!(driveAmount(amount[i]) > 0.0f) || pairPower(left[i], right[i]) == 0.0) {
            drive(left[i], right[i], amount[i], colourValue[i]);
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && end - i < kSegment && driveAmount(amount[end]) > 0.0f &&
               pairPower(left[end], right[end]) != 0.0)
            ++end;
        driveSegment(left + i, right + i, amount + i, colourValue + i, end - i);
        i = end;
    }
}

void CandleFx::driveSegment(float* left, float* right, const float* amount, const float* colourValue, int count) {
    // The steps of drive one after another over the segment, each over every sample: a
    // step keeps its own state and feeds only the later ones, so every value meets the same
    // operations in the same order, and the processor overlaps the samples of a step.
    constexpr int kSegment = 32;
    DriveShape k[kSegment];
    // The shaper outputs, eight a sample, after the last three samples' from the histories.
    alignas(32) float zx[8 * (kSegment + 3)];
    float* const z = zx + 24;
    alignas(16) float bands[4 * (kSegment + 1)];
    alignas(16) float d[kSegment], powers[kSegment];
    float follows[kSegment];
    alignas(16) float lowHigh[kSegment][4]; // low and high1 of left and right

    // The input follower and the band poles of both channels side by side (driveBands on
    // each): independent recursions in one loop, held in locals over the segment, out of
    // memory between samples.
    float input = inputPower;
    {
        const float c215 = coef.c215, c5350 = coef.c5350, c9 = coef.c9, c1_25 = coef.c1_25;
        float lowL = stages[0].low, high1L = stages[0].high1, high2L = stages[0].high2;
        float lowR = stages[1].low, high1R = stages[1].high1, high2R = stages[1].high2;
        bands[0] = stages[0].base[0];
        bands[1] = stages[0].base[1];
        bands[2] = stages[1].base[0];
        bands[3] = stages[1].base[1];
#if LAKE_DRIVE_SSE
        const __m128 cBand = _mm_setr_ps(c215, c215, c5350, c5350), cHigh = _mm_set1_ps(c5350);
        __m128 lh = _mm_setr_ps(lowL, lowR, high1L, high1R);
        __m128 h2 = _mm_setr_ps(high2L, high2R, 0.0f, 0.0f);
#endif
        for (int j = 0; j < count; ++j) {
            const float xL = left[j], xR = right[j];
            const double e = pairPower(xL, xR);
            const float follow = e > input ? c9 : c1_25;
            input = static_cast<float>(input + (e - input) * follow);
            if (input < kPowerFlush)
                input = 0.0f;
            follows[j] = follow;
            powers[j] = input;

#if LAKE_DRIVE_SSE
            // Low and high1 of both channels in four lanes, high2 in two.
            const __m128 x2 = _mm_unpacklo_ps(_mm_set_ss(xL), _mm_set_ss(xR));
            lh = flush4(_mm_add_ps(lh, _mm_mul_ps(_mm_sub_ps(_mm_movelh_ps(x2, x2), lh), cBand)));
            h2 = flush4(_mm_add_ps(h2, _mm_mul_ps(_mm_sub_ps(_mm_movehl_ps(lh, lh), h2), cHigh)));
            _mm_storeu_ps(bands + 4 * (j + 1), _mm_unpacklo_ps(lh, _mm_sub_ps(h2, lh)));
            _mm_store_ps(lowHigh[j], lh);
#else
            lowL = flush(lowL + (xL - lowL) * c215);
            lowR = flush(lowR + (xR - lowR) * c215);
            high1L = flush(high1L + (xL - high1L) * c5350);
            high1R = flush(high1R + (xR - high1R) * c5350);
            high2L = flush(high2L + (high1L - high2L) * c5350);
            high2R = flush(high2R + (high1R - high2R) * c5350);
            float* const b = bands + 4 * (j + 1);
            b[0] = lowL;
            b[1] = high2L - lowL;
            b[2] = lowR;
            b[3] = high2R - lowR;
            lowHigh[j][0] = lowL;
            lowHigh[j][1] = lowR;
            lowHigh[j][2] = high1L;
            lowHigh[j][3] = high1R;
#endif
        }
#if LAKE_DRIVE_SSE
        alignas(16) float v[2][4];
        _mm_store_ps(v[0], lh);
        _mm_store_ps(v[1], h2);
        lowL = v[0][0], lowR = v[0][1], high1L = v[0][2], high1R = v[0][3];
        high2L = v[1][0], high2R = v[1][1];
#endif
        stages[0].low = lowL;
        stages[0].high1 = high1L;
        stages[0].high2 = high2L;
        stages[1].low = lowR;
        stages[1].high1 = high1R;
        stages[1].high2 = high2R;
        for (int ch = 0; ch < 2; ++ch) {
            stages[ch].base[0] = bands[4 * count + 2 * ch];
            stages[ch].base[1] = bands[4 * count + 2 * ch + 1];
        }
    }
    inputPower = input;
    // The shapes: amount and colour are smoothed values that settle, so their part is formed
    // again only when one of them moved. The level terms' square roots and divisions four
    // samples at a time (the lanes past the segment's end on zeros, unused).
    const int count4 = (count + 3) & ~3;
    for (int j = count; j < count4; ++j)
        powers[j] = 0.0f;
    alignas(16) float levels[kSegment], offsets[kSegment], inverses[kSegment], dividends[kSegment],
        hards[kSegment];
    for (int j = 0; j < count4; j += 4) {
        const F4 a = sqrt4(load4(powers + j));
        const F4 o = splat(1.5f) * a + splat(0.06f);
        store4(levels + j, a);
        store4(offsets + j, o);
        store4(inverses + j, splat(1.0f) / o);
    }
    {
        ShapeBase base{};
        float baseAmount = 0.0f, baseColour = 0.0f;
        for (int j = 0; j < count; ++j) {
            const float c = colourValue[j];
            const float cPrime = c < 0.0f ? -1.0f : 2.0f * (c < 1.0f ? c : 1.0f) - 1.0f;
            d[j] = driveAmount(amount[j]);
            if (j == 0 || std::bit_cast<std::uint32_t>(d[j]) != std::bit_cast<std::uint32_t>(baseAmount) ||
                std::bit_cast<std::uint32_t>(cPrime) != std::bit_cast<std::uint32_t>(baseColour)) {
                shapeBase(base, d[j], cPrime);
                baseAmount = d[j];
                baseColour = cPrime;
            }
            dividends[j] = shapeLevelTerms(k[j], base, levels[j], offsets[j], inverses[j]);
            hards[j] = k[j].hard;
        }
    }
    for (int j = count; j < count4; ++j)
        d[j] = dividends[j] = hards[j] = 0.0f;
    for (int j = 0; j < count4; j += 4)
        store4(dividends + j, load4(dividends + j) / (load4(levels + j) + splat(0.018f)));
    for (int j = 0; j < count; ++j)
        if (k[j].hard > 0.0f)
            k[j].hardGain = dividends[j];
    // The shapers.
#if LAKE_DRIVE_AVX2
    if (gDriveAvx2) {
        shapeRunAvx2(bands, k, z, count);
    } else
#endif
    {
        for (int j = 0; j < count; ++j)
            for (int ch = 0; ch < 2; ++ch) {
                const float* base = bands + 4 * j + 2 * ch;
                store4(z + 8 * j + 4 * ch, shapeChannel(base[0], base[1], base[4], base[5], k[j]));
            }
    }
    // Back at the sample rate, then the output follower, then the level compensation: each
    // step over the whole segment before the next, so that the long chain of one sample
    // (sums, filters, follower, division, square root, gain) does not hold up the next
    // sample's; only the short recursions are left in a row.
#if LAKE_DRIVE_SSE
    alignas(16) float y[2 * kSegment];
    {
        // The histories' sums: sample j's reads the shaper outputs of j - 3 .. j.
        for (int ch = 0; ch < 2; ++ch)
            for (int q = 0; q < 3; ++q)
                store4(zx + 8 * q + 4 * ch, load4(stages[ch].history + 4 * (q + 1)));
        const F4 w0 = set4(-0.000631994f, -0.001656671f, 0.00189168f, 0.020443367f);
        const F4 w1 = set4(0.06340699f, 0.12634818f, 0.18533994f, 0.20971699f);
        const F4 w2 = set4(0.18533994f, 0.12634818f, 0.06340699f, 0.020443367f);
        const F4 w3 = set4(0.00189168f, -0.001656671f, -0.000631994f, 0.0f);
        for (int j = 0; j < count; ++j)
            for (int ch = 0; ch < 2; ++ch) {
                const float* h = zx + 8 * j + 4 * ch;
                y[2 * j + ch] = sum4(w0 * load4(h) + w1 * load4(h + 8) + w2 * load4(h + 16) + w3 * load4(h + 24));
            }
        for (int ch = 0; ch < 2; ++ch)
            for (int q = 0; q < 4; ++q)
                store4(stages[ch].history + 4 * q, load4(zx + 8 * (count - 1 + q) + 4 * ch));
        FinishPair fin(stages, coef);
        for (int j = 0; j < count; ++j) {
            const __m128 x = _mm_unpacklo_ps(_mm_set_ss(left[j]), _mm_set_ss(right[j]));
            const __m128 yj = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(y + 2 * j)));
            _mm_storel_pi(reinterpret_cast<__m64*>(y + 2 * j), fin.step(x, yj, k[j], lowHigh[j]));
        }
        fin.store(stages);
    }
#else
    float y[2 * kSegment];
    {
        FinishRun finL(stages[0], coef), finR(stages[1], coef);
        for (int j = 0; j < count; ++j) {
            const float* const lhj = lowHigh[j];
            y[2 * j] = finL.step(left[j], load4(z + 8 * j), k[j], lhj[0], lhj[2]);
            y[2 * j + 1] = finR.step(right[j], load4(z + 8 * j + 4), k[j], lhj[1], lhj[3]);
        }
        finL.store(stages[0]);
        finR.store(stages[1]);
    }
#endif
    alignas(16) float outputs[kSegment];
    float output = outputPower;
    for (int j = 0; j < count; ++j) {
        const double e2 = pairPower(y[2 * j], y[2 * j + 1]);
        output = static_cast<float>(output + (e2 - output) * follows[j]);
        if (output < kPowerFlush)
            output = 0.0f;
        outputs[j] = output;
    }
    // The level compensation's square roots and divisions four samples at a time.
    for (int j = count; j < count4; ++j)
        outputs[j] = 0.0f;
    alignas(16) float ratios[kSegment], widths[kSegment], hardWidths[kSegment];
    for (int j = 0; j < count4; j += 4) {
        const F4 power = load4(powers + j);
        const F4 dj = load4(d + j);
        store4(ratios + j, sqrt4((power + splat(0.00001f)) / (load4(outputs + j) + splat(0.00001f))));
        store4(widths + j, splat(1.0f) + splat(0.58f) * dj * dj / (splat(1.0f) + splat(4.0f) * power));
        store4(hardWidths + j, splat(0.08f) * load4(hards + j) / (splat(9.0f) * power + splat(1.0f)));
    }
    float level = gain;
    const float c2_6 = coef.c2_6, c1_25 = coef.c1_25;
    for (int j = 0; j < count; ++j) {
        float g = ratios[j];
        const float lowest = 0.75f - 0.135f * k[j].hard;
        g = g < lowest ? lowest : (g < 1.67f ? g : 1.67f);
        level += (g - level) * (level > g ? c2_6 : c1_25);

        float w = widths[j];
        if (k[j].hard > 0.0f)
            w += hardWidths[j];
        const float scale = (k[j].v * (level - 1.0f) + 1.0f) * w;
        left[j] = y[2 * j] * scale;
        right[j] = y[2 * j + 1] * scale;
    }
    outputPower = output;
    gain = level;
}

float CandleFx::updateGlow(const Params& p) {
    float m = 9.0f * meter;
    float g = std::sqrt(m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m));
    glow += (g - glow) * (g > glow ? 0.29f : 0.052f);
    if (glow < 0.00001f || !decodeToggle(p[ParamId::FxOn]) || decodeToggle(p[ParamId::FxBypass]) ||
        !(p[ParamId::FxMix] > 0.0f))
        glow = 0.0f;
    meter = 0.0f;
    return glow;
}

} // namespace lake
