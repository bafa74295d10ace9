#include "engine/radio/radio_voice.h"

#include <cmath>
#include <cstddef>

#include "engine/radio/tape.h"

#include "engine/sse_table_reads.h"

#if defined(__SSE2__)
#define LAKE_RADIO_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "engine/voice/voice_synthesis.h"
#define LAKE_RADIO_AVX2 1
#endif

namespace lake {

const RadioKind kRadioKinds[4] = {
    // sweep  depth  scatter          rise  decay mix   length rjit   width octave speed dry
    {0.093f, 0.009f, 0.28f, 0.021f, 2.1f, 0.82f, 1.52f, 0.178f, 0.011f, 0.09f, 0.77f, 1.0f, 0.21f},
    {0.057f, 0.013f, 0.78f, 0.075f, 2.1f, 0.67f, 1.07f, 0.152f, 0.005f, 0.09f, 0.77f, 1.0f, 0.21f},
    {0.27f, 0.104f, 0.37f, 0.02f, 7.0f, 3.5f, 1.22f, 0.095f, 0.011f, 0.09f, 0.91f, 2.0f, 0.58f},
    {0.135f, 0.047f, 0.78f, 0.075f, 2.1f, 0.67f, 1.04f, 0.092f, 0.011f, 0.16f, 0.77f, 1.0f, 0.21f},
};

namespace {

const RadioKind& kindOf(const Tape& tape) {
    int k = tape.kind;
    return kRadioKinds[k < 0 ? 0 : (k > 3 ? 3 : k)];
}

// Per-tick smoothing of a control towards its target, snapping when close.
float smooth(float old, float target) {
    float d = target - old;
    return std::fabs(d) < 3e-5f ? target : old + 0.095f * d;
}

// A value in -1..1 from the top 24 bits of a 32-bit state.
float unit(std::uint32_t x) { return static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f; }

// Truncation toward zero into 32 bits, wrapping as the seed arithmetic does.
std::uint32_t truncWrap(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// Linear interpolation in a 1025-entry cycle table at x in 0..1.
float readCycle(const float* table, float x) {
    float f = static_cast<float>(kTapeTableSize) * x;
    int i = static_cast<int>(f);
    if (i > kTapeTableSize - 1)
        i = kTapeTableSize - 1;
    return table[i] + (f - static_cast<float>(i)) * (table[i + 1] - table[i]);
}

// A sample array with the scale of the positions read from it and the last position that
// still has a right-hand neighbour (negative when there is none).
struct SampleView {
    const float* a;
    double scale;
    double limit;
};

// What an array too short to read stands for: the four-lane step reads its first pair
// before it masks the value out.
constexpr float kSilentPair[2] = {0.0f, 0.0f};

// The array read at rate r: a custom tape read fast uses the decimated copy that keeps r
// below 3.2 there, so fast playback does not alias.
inline SampleView viewAt(const Tape& tape, float r) {
    const std::vector<float>* array = &tape.samples;
    double scale = 1.0;
    if (tape.custom && r >= 1.6f) {
        int c = 0;
        float scaled = r;
        while (c < kTapeLevels - 1 && scaled >= 3.2f) {
            scaled *= 0.5f;
            ++c;
        }
        array = &tape.levels[c];
        scale = 1.0 / static_cast<double>(2 << c);
    }
    const std::size_t n = array->size();
    if (n < 2)
        return {kSilentPair, scale, -1.0};
    return {array->data(), scale, static_cast<double>(n - 1)};
}

// Linear interpolation at p (0 outside the array). Scaling by a power of two is exact, so
// the plain array reads its positions unchanged.
inline float readView(const SampleView& v, double p) {
    p *= v.scale;
    if (!(p >= 0.0 && p < v.limit))
        return 0.0f;
    const std::int64_t i = static_cast<std::int64_t>(p);
    const float* a = v.a + i;
    return a[0] + static_cast<float>(p - static_cast<double>(i)) * (a[1] - a[0]);
}

// x - floor(x) for x >= 0 (below 2^31): truncation is the floor there.
inline float fracPositive(float x) { return x - static_cast<float>(static_cast<std::int32_t>(x)); }

// x - floor(x) for |x| below 2^31.
inline float fracAny(float x) {
    float t = static_cast<float>(static_cast<std::int32_t>(x));
    t -= t > x ? 1.0f : 0.0f;
    return x - t;
}

#ifdef LAKE_RADIO_SSE2
// The cycle-table position of x in 0..1, four lanes: the whole part, clamped as in
// readCycle, and the index.
inline __m128 cycleIndex4(__m128 x, __m128& fx, std::int32_t* at) { return tableWhole4(x, kTapeTableSize, fx, at); }

// readCycle in four lanes.
inline __m128 readCycle4(const float* table, __m128 x) {
    __m128 fx;
    alignas(16) std::int32_t i[4];
    const __m128 whole = cycleIndex4(x, fx, i);
    __m128 c0, c1;
    pairs4(table + i[0], table + i[1], table + i[2], table + i[3], c0, c1);
    return _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(fx, whole), _mm_sub_ps(c1, c0)));
}

// readCycle of two tables at the same four positions.
inline void readCycle4Pair(const float* t0, const float* t1, __m128 x, __m128& r0, __m128& r1) {
    __m128 fx;
    alignas(16) std::int32_t i[4];
    const __m128 whole = cycleIndex4(x, fx, i);
    const __m128 t = _mm_sub_ps(fx, whole);
    __m128 a0, a1, b0, b1;
    pairs4(t0 + i[0], t0 + i[1], t0 + i[2], t0 + i[3], a0, a1);
    pairs4(t1 + i[0], t1 + i[1], t1 + i[2], t1 + i[3], b0, b1);
    r0 = _mm_add_ps(a0, _mm_mul_ps(t, _mm_sub_ps(a1, a0)));
    r1 = _mm_add_ps(b0, _mm_mul_ps(t, _mm_sub_ps(b1, b0)));
}

// readView at four positions of one array; outside it a lane reads the first pair and is
// masked to 0.
inline __m128 readView4(const SampleView& v, const double* p) {
    const __m128d scale = _mm_set1_pd(v.scale);
    const __m128d limit = _mm_set1_pd(v.limit);
    __m128 frac, in;
    alignas(16) std::int32_t at[4];
    sampleReads4(_mm_mul_pd(_mm_load_pd(p), scale), _mm_mul_pd(_mm_load_pd(p + 2), scale), limit, limit, frac, in,
                 at);
    const float* a = v.a;
    __m128 lo, hi;
    pairs4(a + at[0], a + at[1], a + at[2], a + at[3], lo, hi);
    return _mm_and_ps(_mm_add_ps(lo, _mm_mul_ps(frac, _mm_sub_ps(hi, lo))), in);
}

// The Hann window of four grains from the sine table at phase + 0.25 (below 1.25, so one
// wrap): 0.5 - 0.5 cos.
inline __m128 window4(const float* sine, __m128 phase) {
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 x = _mm_add_ps(phase, _mm_set1_ps(0.25f));
    x = _mm_sub_ps(x, _mm_and_ps(_mm_cmpge_ps(x, one), one));
    __m128 fx;
    alignas(16) std::int32_t w[4];
    const __m128 whole = cycleIndex4(x, fx, w);
    __m128 c0, c1;
    pairs4(sine + w[0], sine + w[1], sine + w[2], sine + w[3], c0, c1);
    const __m128 c = _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(fx, whole), _mm_sub_ps(c1, c0)));
    const __m128 half = _mm_set1_ps(0.5f);
    return _mm_sub_ps(half, _mm_mul_ps(half, c));
}

// One sample of the four grains side by side, with the operations of the one-grain step
// lane by lane (so the values are the same to the bit); the two sums are taken in grain
// order as there.
inline void grainStep4(Grain* g, const GrainLanes& l, const float* sine, float& gm, float& gs) {
    const __m128d p01 = _mm_loadh_pd(_mm_load_sd(&g[0].pos), &g[1].pos);
    const __m128d p23 = _mm_loadh_pd(_mm_load_sd(&g[2].pos), &g[3].pos);
    const __m128 phase = _mm_setr_ps(g[0].phase, g[1].phase, g[2].phase, g[3].phase);

    // Sample reads: positions scaled to the grain's array; outside it the lane reads the
    // array's first pair and is masked to 0.
    __m128 frac, in;
    alignas(16) std::int32_t at[4];
    sampleReads4(_mm_mul_pd(p01, _mm_loadu_pd(l.scale)), _mm_mul_pd(p23, _mm_loadu_pd(l.scale + 2)),
                 _mm_loadu_pd(l.limit), _mm_loadu_pd(l.limit + 2), frac, in, at);
    const float* a0 = l.base[0] + at[0];
    const float* a1 = l.base[1] + at[1];
    const float* a2 = l.base[2] + at[2];
    const float* a3 = l.base[3] + at[3];
    __m128 lo, hi;
    pairs4(a0, a1, a2, a3, lo, hi);
    const __m128 v = _mm_mul_ps(_mm_and_ps(_mm_add_ps(lo, _mm_mul_ps(frac, _mm_sub_ps(hi, lo))), in),
                                _mm_loadu_ps(l.gain));

    const __m128 wv = _mm_mul_ps(window4(sine, phase), v);
    alignas(16) float m[4];
    alignas(16) float s[4];
    _mm_store_ps(m, wv);
    _mm_store_ps(s, _mm_mul_ps(wv, _mm_loadu_ps(l.pan)));
    gm = ((((0.0f + m[0]) + m[1]) + m[2]) + m[3]);
    gs = ((((0.0f + s[0]) + s[1]) + s[2]) + s[3]);

    // Advance.
    const __m128d n01 = _mm_add_pd(p01, _mm_loadu_pd(l.rate));
    const __m128d n23 = _mm_add_pd(p23, _mm_loadu_pd(l.rate + 2));
    _mm_storel_pd(&g[0].pos, n01);
    _mm_storeh_pd(&g[1].pos, n01);
    _mm_storel_pd(&g[2].pos, n23);
    _mm_storeh_pd(&g[3].pos, n23);
    alignas(16) float next[4];
    _mm_store_ps(next, _mm_add_ps(phase, _mm_loadu_ps(l.phaseInc)));
    g[0].phase = next[0];
    g[1].phase = next[1];
    g[2].phase = next[2];
    g[3].phase = next[3];
}

// What one grain reads with while it does not restart.
struct GrainSpan {
    const float* a;
    double scale;
    double limit;
    float gain;
    float pan;
};

#endif

#ifdef LAKE_RADIO_AVX2
// The whole part of x >= 0 (below 2^31) as the truncation through int32 and back gives it
// there (+0 below 1), with one rounding instead of two conversions.
[[gnu::target("avx2")]] inline __m256d truncate4(__m256d x) { return _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
[[gnu::target("avx2")]] inline __m256 truncate8(__m256 x) { return _mm256_round_ps(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }

// The pairs p[0], p[1] and q[0], q[1] side by side, each in one load (the second merged
// into the upper half).
[[gnu::target("avx2")]] inline __m128 twoPairs(const float* p, const float* q) {
    const __m128 v = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_loadh_pi(v, reinterpret_cast<const __m64*>(q));
}

// The entries at and after p0..p7 as the vectors of first and second values: four pairs
// of pairs, two halves joined and one shuffle each way (fewer shuffles than two pairs4).
[[gnu::target("avx2")]] inline void pairs8(const float* p0, const float* p1, const float* p2, const float* p3,
                                           const float* p4, const float* p5, const float* p6, const float* p7,
                                           __m256& first, __m256& second) {
    const __m256 x = _mm256_set_m128(twoPairs(p4, p5), twoPairs(p0, p1)); // p0 p1 | p4 p5
    const __m256 y = _mm256_set_m128(twoPairs(p6, p7), twoPairs(p2, p3)); // p2 p3 | p6 p7
    first = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1));
}

// The entries at and after a[at[i]] for eight lanes, lane by lane.
[[gnu::target("avx2")]] inline void pairsEach8(const float* a, __m256i at, __m256& lo, __m256& hi) {
    alignas(32) std::int32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), at);
    pairs8(a + i[0], a + i[1], a + i[2], a + i[3], a + i[4], a + i[5], a + i[6], a + i[7], lo, hi);
}

// pairsEach8 with the indices in memory: each lane's index takes a load of its own rather
// than a move out of a vector, where a read can hand over all of them a pass ahead.
[[gnu::target("avx2")]] inline void pairsAt8(const float* a, const std::uint32_t* i, __m256& lo, __m256& hi) {
    pairs8(a + i[0], a + i[1], a + i[2], a + i[3], a + i[4], a + i[5], a + i[6], a + i[7], lo, hi);
}

// The sample reads of readView4 at eight places, positions[0..8) x scale: linear between
// neighbours of a, and 0 for a lane outside 0..limit (which reads the first pair). With
// inside, the caller knows every lane lies inside, where the masks pass all bits.
template <bool inside>
[[gnu::target("avx2")]] inline __m256 sampleRead8(const float* a, const double* positions, __m256d scale,
                                                  __m256d limit) {
    __m256d x0 = _mm256_mul_pd(_mm256_loadu_pd(positions), scale);
    __m256d x1 = _mm256_mul_pd(_mm256_loadu_pd(positions + 4), scale);
    __m256 in;
    if constexpr (!inside) {
        const __m256d zero = _mm256_setzero_pd();
        const __m256d in0 =
            _mm256_and_pd(_mm256_cmp_pd(x0, zero, _CMP_GE_OS), _mm256_cmp_pd(x0, limit, _CMP_LT_OS));
        const __m256d in1 =
            _mm256_and_pd(_mm256_cmp_pd(x1, zero, _CMP_GE_OS), _mm256_cmp_pd(x1, limit, _CMP_LT_OS));
        x0 = _mm256_and_pd(x0, in0);
        x1 = _mm256_and_pd(x1, in1);
        // The masks' low halves in lane order.
        in = _mm256_castpd_ps(_mm256_permute4x64_pd(
            _mm256_castps_pd(_mm256_shuffle_ps(_mm256_castpd_ps(in0), _mm256_castpd_ps(in1), _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0)));
    }
    const __m128i i0 = _mm256_cvttpd_epi32(x0);
    const __m128i i1 = _mm256_cvttpd_epi32(x1);
    const __m256 frac = _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(x1, truncate4(x1))),
                                        _mm256_cvtpd_ps(_mm256_sub_pd(x0, truncate4(x0))));
    __m256 lo, hi;
    pairsEach8(a, _mm256_set_m128i(i1, i0), lo, hi);
    const __m256 v = _mm256_add_ps(lo, _mm256_mul_ps(frac, _mm256_sub_ps(hi, lo)));
    if constexpr (inside)
        return v;
    else
        return _mm256_and_ps(v, in);
}

// Whether every position of positions[0..count) x scale lies inside 0..limit: they grow
// with a rate of at least 0 (rounding keeps the order, also after the scaling), so the
// first and the last tell.
inline bool allInside(const double* positions, int count, double rate, double scale, double limit) {
    return rate >= 0.0 && positions[0] * scale >= 0.0 && positions[count - 1] * scale < limit;
}

// What the reads of one grain over a stretch take, worked out before them so each read
// takes its index with a load of its own rather than out of a vector: inside the array the
// sample's indices and fractions; always the window's fractions and, for each group of
// eight, its first window index, the lanes' distances from it and whether they all lie
// within eight entries of it (then two loads and two permutes bring both neighbours).
struct GrainPrep {
    alignas(32) std::uint32_t at[RadioVoice::kGrainRoom];
    alignas(32) float fractions[RadioVoice::kGrainRoom];
    alignas(32) std::int32_t windowOffset[RadioVoice::kGrainRoom];
    alignas(32) float windowFractions[RadioVoice::kGrainRoom];
    std::int32_t windowFirst[RadioVoice::kGrainRoom / 8];
    bool windowNear[RadioVoice::kGrainRoom / 8];
    bool inside; // every sample read of the stretch lies inside the array
};

// GrainPrep of one grain at the samples s..e - 1 of a stretch in which it does not
// restart, eight at a time (a last group may run past e into room the caller keeps).
[[gnu::target("avx2")]] void grainPrep8(const GrainSpan& g, const double* pos, const float* phase, int s, int e,
                                        GrainPrep& out) {
    const __m256d scale = _mm256_set1_pd(g.scale);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 quarter = _mm256_set1_ps(0.25f);
    const __m256 size = _mm256_set1_ps(static_cast<float>(kTapeTableSize));
    const __m256 last = _mm256_set1_ps(static_cast<float>(kTapeTableSize - 1));
    const __m256i notSeven = _mm256_set1_epi32(~7);
    // Two loads of eight from sine[first + 1] stay inside the window table while
    // first <= size - 8.
    constexpr int kWindowStart = kTapeTableSize - 8;
    const bool inside = out.inside;
    for (int j = s, group = 0; j < e; j += 8, ++group) {
        if (inside) {
            const __m256d x0 = _mm256_mul_pd(_mm256_loadu_pd(pos + j), scale);
            const __m256d x1 = _mm256_mul_pd(_mm256_loadu_pd(pos + j + 4), scale);
            const __m128i i0 = _mm256_cvttpd_epi32(x0);
            const __m128i i1 = _mm256_cvttpd_epi32(x1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.at + j), i0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out.at + j + 4), i1);
            _mm256_storeu_ps(out.fractions + j,
                             _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(x1, truncate4(x1))),
                                             _mm256_cvtpd_ps(_mm256_sub_pd(x0, truncate4(x0)))));
        }
        // The Hann window's place in the sine table at phase + 0.25 (below 1.25, so one wrap).
        __m256 x = _mm256_add_ps(_mm256_loadu_ps(phase + j), quarter);
        x = _mm256_sub_ps(x, _mm256_and_ps(_mm256_cmp_ps(x, one, _CMP_GE_OS), one));
        const __m256 fx = _mm256_mul_ps(size, x);
        const __m256 whole = _mm256_min_ps(truncate8(fx), last);
        _mm256_storeu_ps(out.windowFractions + j, _mm256_sub_ps(fx, whole));
        const __m256i w = _mm256_cvttps_epi32(whole);
        // The distances from the first lane without a trip through a general register; a
        // lane within eight entries has no bit set above the lowest three.
        const __m256i d = _mm256_sub_epi32(w, _mm256_broadcastd_epi32(_mm256_castsi256_si128(w)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.windowOffset + j), d);
        const int first = _mm256_cvtsi256_si32(w);
        out.windowFirst[group] = first;
        out.windowNear[group] = first <= kWindowStart && _mm256_testz_si256(d, notSeven);
    }
}

// The windowed value of one grain at samples j..j+7 of a stretch starting at s, each lane
// with the operations of the one-grain step of grainStep4.
// With inside, the caller knows p.inside holds.
template <bool inside>
[[gnu::target("avx2")]] inline __m256 grainRead8(const GrainSpan& g, const GrainPrep& p, const double* pos, int s,
                                                 int j, const float* sine) {
    __m256 v;
    if (inside || p.inside) {
        __m256 lo, hi;
        pairsAt8(g.a, p.at + j, lo, hi);
        v = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_loadu_ps(p.fractions + j), _mm256_sub_ps(hi, lo)));
    } else {
        v = sampleRead8<false>(g.a, pos + j, _mm256_set1_pd(g.scale), _mm256_set1_pd(g.limit));
    }
    v = _mm256_mul_ps(v, _mm256_set1_ps(g.gain));
    const int group = (j - s) / 8;
    const int first = p.windowFirst[group];
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.windowOffset + j));
    __m256 c0, c1;
    if (p.windowNear[group]) [[likely]] {
        c0 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(sine + first), d);
        c1 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(sine + first + 1), d);
    } else {
        pairsEach8(sine, _mm256_add_epi32(d, _mm256_set1_epi32(first)), c0, c1);
    }
    const __m256 c = _mm256_add_ps(c0, _mm256_mul_ps(_mm256_loadu_ps(p.windowFractions + j), _mm256_sub_ps(c1, c0)));
    const __m256 half = _mm256_set1_ps(0.5f);
    return _mm256_mul_ps(_mm256_sub_ps(half, _mm256_mul_ps(half, c)), v);
}

// The four grains' sums (from 0 in grain order, as grainStep4 takes them) at the samples
// s..e - 1 of a stretch in which none restarts, into gm and gs, the four grains' reads of
// each group side by side so their loads overlap; a last group may run past e into room
// the caller keeps, and the next stretch writes over it.
// With inside, every grain's reads lie inside its array.
template <bool inside>
[[gnu::target("avx2")]] void grainMix8(const GrainSpan* g, const GrainPrep* p,
                                       const double (*pos)[RadioVoice::kGrainRoom], int s, int e, const float* sine,
                                       float* gm, float* gs) {
    for (int j = s; j < e; j += 8) {
        const __m256 w0 = grainRead8<inside>(g[0], p[0], pos[0], s, j, sine);
        const __m256 w1 = grainRead8<inside>(g[1], p[1], pos[1], s, j, sine);
        const __m256 w2 = grainRead8<inside>(g[2], p[2], pos[2], s, j, sine);
        const __m256 w3 = grainRead8<inside>(g[3], p[3], pos[3], s, j, sine);
        const __m256 z = _mm256_setzero_ps();
        _mm256_storeu_ps(gm + j, _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_add_ps(z, w0), w1), w2), w3));
        const __m256 s0 = _mm256_mul_ps(w0, _mm256_set1_ps(g[0].pan));
        const __m256 s1 = _mm256_mul_ps(w1, _mm256_set1_ps(g[1].pan));
        const __m256 s2 = _mm256_mul_ps(w2, _mm256_set1_ps(g[2].pan));
        const __m256 s3 = _mm256_mul_ps(w3, _mm256_set1_ps(g[3].pan));
        _mm256_storeu_ps(gs + j, _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_add_ps(z, s0), s1), s2), s3));
    }
}

// What the wavetable and one-shot reads of fillRun take.
struct FillSpan {
    const float* sine;
    const float* table0;
    const float* table1;
    SampleView oneShot;
    float modSpeed;
    float modDepth;
    float frameFraction;
    float tableGain;
    float sampleGain;
    bool playedThrough;
    bool oneShotInside; // every one-shot read of the run lies inside its array
};

// readCycle in eight lanes: the position's whole part clamped as there, the neighbours of
// each lane, and the index for reading another table at the same places.
[[gnu::target("avx2")]] inline __m256 cycleWhole8(__m256 x, __m256& fx, __m256i& at) {
    fx = _mm256_mul_ps(_mm256_set1_ps(static_cast<float>(kTapeTableSize)), x);
    const __m256 whole = _mm256_min_ps(truncate8(fx),
                                       _mm256_set1_ps(static_cast<float>(kTapeTableSize - 1)));
    at = _mm256_cvttps_epi32(whole);
    return whole;
}

// The reads of fillRun eight samples at a time, each lane with the operations of the
// four-lane step; returns how many samples it did (a multiple of 8 up to count, at most
// kRun + 4). In passes, each handing the next the table indices of all the samples, so the
// reads take them from memory: the sine's indices, then the sine reads and the wavetables'
// indices, then the wavetable and one-shot reads.
[[gnu::target("avx2")]] int fillReads8(const FillSpan& f, const float* phases, const double* positions, int count,
                                       float* out) {
    const __m256 speed = _mm256_set1_ps(f.modSpeed);
    const __m256 depth = _mm256_set1_ps(f.modDepth);
    const __m256 weight = _mm256_set1_ps(f.frameFraction);
    const __m256 tableWeight = _mm256_set1_ps(f.tableGain);
    const __m256 sampleWeight = _mm256_set1_ps(f.sampleGain);
    const __m256d scale = _mm256_set1_pd(f.oneShot.scale);
    const __m256d limit = _mm256_set1_pd(f.oneShot.limit);
    const int groups = count & ~7;
    constexpr int kRoom = RadioVoice::kRun + 8;
    alignas(32) std::uint32_t sineAt[kRoom];
    alignas(32) float sineFrac[kRoom];
    alignas(32) std::uint32_t tableAt[kRoom];
    alignas(32) float tableFrac[kRoom];
    alignas(32) std::uint32_t sampleAt[kRoom];
    alignas(32) float sampleFrac[kRoom];
    for (int j = 0; j < groups; j += 8) {
        const __m256 ph = _mm256_loadu_ps(phases + j);
        __m256 q = _mm256_add_ps(_mm256_mul_ps(speed, ph), _mm256_set1_ps(0.07f));
        q = _mm256_sub_ps(q, truncate8(q));
        __m256 fq;
        __m256i iq;
        const __m256 wq = cycleWhole8(q, fq, iq);
        _mm256_store_si256(reinterpret_cast<__m256i*>(sineAt + j), iq);
        _mm256_store_ps(sineFrac + j, _mm256_sub_ps(fq, wq));
        if (f.oneShotInside) {
            const __m256d x0 = _mm256_mul_pd(_mm256_loadu_pd(positions + j), scale);
            const __m256d x1 = _mm256_mul_pd(_mm256_loadu_pd(positions + j + 4), scale);
            const __m128i i0 = _mm256_cvttpd_epi32(x0);
            const __m128i i1 = _mm256_cvttpd_epi32(x1);
            _mm256_store_si256(reinterpret_cast<__m256i*>(sampleAt + j), _mm256_set_m128i(i1, i0));
            _mm256_store_ps(sampleFrac + j, _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(x1, truncate4(x1))),
                                                            _mm256_cvtpd_ps(_mm256_sub_pd(x0, truncate4(x0)))));
        }
    }
    for (int j = 0; j < groups; j += 8) {
        const __m256 ph = _mm256_loadu_ps(phases + j);
        __m256 s0, s1;
        pairsAt8(f.sine, sineAt + j, s0, s1);
        const __m256 sq = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_load_ps(sineFrac + j), _mm256_sub_ps(s1, s0)));
        __m256 p = _mm256_add_ps(ph, _mm256_mul_ps(depth, sq));
        // fracAny's floor in one rounding: the same whole part (p, a phase of 0..1 plus a
        // small modulation, is never -0, where the truncation through int32 would give +0).
        p = _mm256_sub_ps(p, _mm256_round_ps(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
        __m256 fp;
        __m256i ip;
        const __m256 wp = cycleWhole8(p, fp, ip);
        _mm256_store_si256(reinterpret_cast<__m256i*>(tableAt + j), ip);
        _mm256_store_ps(tableFrac + j, _mm256_sub_ps(fp, wp));
    }
    for (int j = 0; j < groups; j += 8) {
        const __m256 t = _mm256_load_ps(tableFrac + j);
        __m256 a0, a1, b0, b1;
        pairsAt8(f.table0, tableAt + j, a0, a1);
        pairsAt8(f.table1, tableAt + j, b0, b1);
        const __m256 w0 = _mm256_add_ps(a0, _mm256_mul_ps(t, _mm256_sub_ps(a1, a0)));
        const __m256 w1 = _mm256_add_ps(b0, _mm256_mul_ps(t, _mm256_sub_ps(b1, b0)));
        const __m256 w = _mm256_add_ps(w0, _mm256_mul_ps(weight, _mm256_sub_ps(w1, w0)));
        __m256 a = _mm256_setzero_ps();
        if (f.oneShotInside) {
            __m256 lo, hi;
            pairsAt8(f.oneShot.a, sampleAt + j, lo, hi);
            a = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_load_ps(sampleFrac + j), _mm256_sub_ps(hi, lo)));
        } else if (!f.playedThrough) {
            // As readView4: outside the array a lane reads the first pair and is masked to 0.
            a = sampleRead8<false>(f.oneShot.a, positions + j, scale, limit);
        }
        _mm256_storeu_ps(out + j,
                         _mm256_add_ps(_mm256_mul_ps(w, tableWeight), _mm256_mul_ps(a, sampleWeight)));
    }
    return groups;
}
#endif

} // namespace

// [audio thread]
void RadioVoice::letGo() {
    tape = nullptr;
    aheadNext = aheadCount = 0;
    hold[0] = lastDelta[0];
    hold[1] = lastDelta[1];
    fade = 1.0f;
    fadeStep = 180.0f / sampleRate; // 5.6 ms at any rate
    samplePos = 0.0;
    tablePhase = 0.0f;
    gain = 0.0f;
    grainCount = 0;
}

// [audio thread]
void RadioVoice::configure(const Tape* newTape, const Params& params, float rate, float frequency,
                           float targetGain, int controlInterval, float age, float waterHeights,
                           float phase, float voicePan, double songPosition) {
    aheadNext = aheadCount = 0;
    bool fresh;
    if (tape != nullptr && tape != newTape) {
        letGo();
        if (newTape == nullptr)
            return;
        fresh = true;
    } else if (newTape == nullptr) {
        return;
    } else {
        fresh = tape == nullptr;
    }

    const float fogTarget = params[ParamId::RadioFog];
    const float blendTarget = params[ParamId::RadioBlend];
    const float scanTarget = params[ParamId::RadioScan] - 0.5f;
    const float proximityTarget = params[ParamId::RadioProximity];
    const float panTarget = params[ParamId::RadioPan] - 0.5f;
    const float interval = static_cast<float>(controlInterval);
    if (fresh) {
        // A voice that already sounds lets the radio fade in over its own sound.
        if (age > 1.5f * interval / rate && fade == 0.0f) {
            fade = 1.0f;
            fadeStep = 180.0f / rate;
            hold[0] = hold[1] = 0.0f;
        }
        fog = fogTarget;
        blend = blendTarget;
        scan = scanTarget;
        proximity = proximityTarget;
        pan = panTarget;
    } else {
        fog = smooth(fog, fogTarget);
        blend = smooth(blend, blendTarget);
        scan = smooth(scan, scanTarget);
        proximity = smooth(proximity, proximityTarget);
        pan = smooth(pan, panTarget);
    }

    // TUNE: -24..+24 semitones in whole steps.
    const float semis = static_cast<float>(decodeList(params[ParamId::RadioTune], 48) - 24);
    tune = fresh ? semis : smooth(tune, semis);
    float fr = frequency * std::exp2(tune / 12.0f);
    if (fr > 0.455f * rate)
        fr = 0.455f * rate;

    const Tape& t = *newTape;
    const RadioKind& k = kindOf(t);
    const int grainsBefore = grainCount;
    tape = newTape;
    sampleRate = rate;
    grainCount = fog > 0.0f ? 4 : 0;
    tableInc = fr / rate;
    sampleInc = fr / t.basePitch * static_cast<float>(kTapeRate) / rate;
    const float length = static_cast<float>(t.samples.size());
    if (fresh && scan > 0.0f)
        samplePos = static_cast<double>(1.95f * scan * length);

    gainStep = (targetGain - gain) / interval;

    // Scan position: a slow sweep over the tape, in time with the song, stirred by the
    // water. The cycle count is reduced in double so any finite song position gives a
    // finite phase.
    double beats = std::isfinite(songPosition) ? songPosition / 16.0 : 0.0;
    double cycles = static_cast<double>(k.sweepRate) * static_cast<double>(age) + (beats - std::floor(beats));
    cycles -= std::floor(cycles);
    float sweep = 0.5f - 0.5f * std::cos(6.2831853f * static_cast<float>(cycles));
    float s = clamp01(0.065f + 0.84f * sweep + 0.28f * waterHeights);
    if (scan != 0.0f)
        s = clamp01((1.0f - 2.0f * std::fabs(scan)) * s + (scan > 0.0f ? 2.0f * scan : 0.0f));

    frame = static_cast<int>(31.0f * s);
    if (frame > kTapeFrames - 2)
        frame = kTapeFrames - 2;
    frameFraction = 31.0f * s - static_cast<float>(frame);
    // Fewer harmonics at higher pitch: band b holds 40 >> b of them.
    band = tableInc < 0.009f ? 0 : (tableInc < 0.018f ? 1 : (tableInc < 0.036f ? 2 : 3));

    const float rise = std::exp(-k.riseRate * age);
    float decay = std::exp(-k.decayRate * age);
    scatter = k.scatterScale * s + k.scatterOffset;
    modDepth = (0.84f * s + 0.16f) * k.modDepth;
    spread = 0.28f * voicePan + 0.07f * std::sin(0.83f * age + phase);
    if (t.custom) {
        scatter = s;
        decay = 1.0f;
    }

    tableGain = 2.0f * (1.0f - proximity) * (0.5f + 0.48f * (1.0f - rise)) * (0.93f - 0.585f * fog);
    sampleGain = 2.0f * proximity * decay * (0.87f - 0.504f * fog);
    grainMix = k.grainMix * (fog > 0.0f ? 0.93f : 0.66f) * fog;

    // The grains run on by themselves; they are (re)seeded on a fresh start and when FOG
    // turns on.
    if (!fresh && (grainsBefore == 4 || fog <= 0.0f))
        return;
    seed = truncWrap(phase * 16071.0f) + truncWrap(fr * 919.0f) + 49157u;
    if (fog > 0.0f)
        for (int i = 0; i < 4; ++i)
            spawnGrain(grains[i], (static_cast<float>(i) + 0.1f) / 4.0f);
}

// [audio thread]
bool RadioVoice::spawnGrain(Grain& grain, float offset) {
    std::uint32_t x[6];
    std::uint32_t v = seed;
    for (std::uint32_t& xi : x) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        xi = v;
    }
    seed = v;

    const RadioKind& k = kindOf(*tape);
    float len = k.grainLength * sampleRate * (1.0f + 0.23f * unit(x[0]));
    const float u2 = unit(x[1]);
    const float h = u2 > k.octaveUp ? 2.0f : (u2 < -0.73f ? 0.5f : 1.0f);
    grain.rate = (1.0f + k.rateJitter * unit(x[2])) * sampleInc * h;

    const float size = static_cast<float>(tape->samples.size());
    float c = (scatter + k.scatterWidth * unit(x[3])) * size;
    if (c < 36.0f) {
        c = 36.0f;
    } else {
        float last = size - 2.0f - grain.rate * len;
        if (last < 36.0f)
            last = 36.0f;
        if (c > last)
            c = last;
    }
    grain.pos = static_cast<double>(offset * len * grain.rate + c);
    if (tape->custom && grain.rate * len > size - 38.0f) {
        // A grain longer than the tape plays it from the start instead.
        len = (size - 2.0f) / grain.rate;
        if (len < 0.012f * sampleRate)
            len = 0.012f * sampleRate;
        grain.pos = static_cast<double>(offset * len * grain.rate);
    }
    grain.phase = offset;
    grain.phaseInc = 1.0f / len;
    grain.pan = 0.79f * unit(x[4]);
    grain.gain = (h == 1.0f ? 1.0f : 0.73f) * (0.88f + 0.12f * unit(x[5]));
    if (&grain >= grains && &grain < grains + 4)
        setLanes(static_cast<int>(&grain - grains));
    return h == 1.0f;
}

void RadioVoice::setLanes(int i) {
    const Grain& g = grains[i];
    const SampleView view = viewAt(*tape, g.rate);
    lanes.rate[i] = static_cast<double>(g.rate);
    lanes.scale[i] = view.scale;
    lanes.limit[i] = view.limit;
    lanes.base[i] = view.a;
    lanes.phaseInc[i] = g.phaseInc;
    lanes.gain[i] = g.gain;
    lanes.pan[i] = g.pan;
}

float RadioVoice::readSample(double p, float r) const { return readView(viewAt(*tape, r), p); }

// [audio thread]
void RadioVoice::fillAhead() {
    fillRun(ahead, kAhead, 0);
    aheadNext = 0;
    aheadCount = kAhead;
}

// [audio thread]
void RadioVoice::fillRun(float* out, int count, int advance, float* gains) {
    const Tape& t = *tape;
    const RadioKind& k = kindOf(t);
    const float* sine = t.sineTable;
    const float* table0 = t.wavetables[band][frame];
    const float* table1 = t.wavetables[band][frame + 1];
    const SampleView oneShot = viewAt(t, sampleInc);
    float phase = tablePhase;
    double pos = samplePos;
#ifdef LAKE_RADIO_SSE2
    // The phases and positions in order first (each continues from the last), then the
    // reads four samples at a time with the one-sample operations lane by lane.
    alignas(16) float phases[kRun + 5];
    alignas(16) double positions[kRun + 5];
    auto stepPhase = [&](int j) {
        phases[j] = phase;
        positions[j] = pos;
        pos += static_cast<double>(sampleInc);
        phase += tableInc;
        if (phase >= 1.0f)
            phase -= 1.0f;
    };
    int j0 = 0;
    if (gains != nullptr) {
        float g = gain;
        for (; j0 < advance; ++j0) {
            stepPhase(j0);
            g += gainStep;
            gains[j0] = g;
        }
        gain = g;
    }
    for (int j = j0; j <= count; ++j)
        stepPhase(j);
    tablePhase = phases[advance];
    samplePos = positions[advance];
    const __m128 speed = _mm_set1_ps(k.modSpeed);
    const __m128 depth = _mm_set1_ps(modDepth);
    const __m128 weight = _mm_set1_ps(frameFraction);
    const __m128 tableWeight = _mm_set1_ps(tableGain);
    const __m128 sampleWeight = _mm_set1_ps(sampleGain);
    const __m128 one = _mm_set1_ps(1.0f);
    // Once the one-shot has played through, every read of it is 0.
    const bool playedThrough = sampleInc >= 0.0f && positions[0] * oneShot.scale >= oneShot.limit;
    int j = 0;
#ifdef LAKE_RADIO_AVX2
    if (voiceKernel() == VoiceKernel::Avx2) {
        const int reads = count & ~7;
        const bool inside = reads > 0 && allInside(positions, reads, static_cast<double>(sampleInc),
                                                   oneShot.scale, oneShot.limit);
        const FillSpan span{sine,      table0,        table1,    oneShot,    k.modSpeed,    modDepth,
                            frameFraction, tableGain, sampleGain, playedThrough, inside};
        j = fillReads8(span, phases, positions, count, out);
    }
#endif
    for (; j < count; j += 4) {
        const __m128 ph = _mm_load_ps(phases + j);
        __m128 q = _mm_add_ps(_mm_mul_ps(speed, ph), _mm_set1_ps(0.07f));
        q = _mm_sub_ps(q, _mm_cvtepi32_ps(_mm_cvttps_epi32(q)));
        __m128 p = _mm_add_ps(ph, _mm_mul_ps(depth, readCycle4(sine, q)));
        __m128 whole = _mm_cvtepi32_ps(_mm_cvttps_epi32(p));
        whole = _mm_sub_ps(whole, _mm_and_ps(_mm_cmpgt_ps(whole, p), one));
        p = _mm_sub_ps(p, whole);
        __m128 w0, w1;
        readCycle4Pair(table0, table1, p, w0, w1);
        const __m128 w = _mm_add_ps(w0, _mm_mul_ps(weight, _mm_sub_ps(w1, w0)));
        const __m128 a = playedThrough ? _mm_setzero_ps() : readView4(oneShot, positions + j);
        _mm_storeu_ps(out + j, _mm_add_ps(_mm_mul_ps(w, tableWeight), _mm_mul_ps(a, sampleWeight)));
    }
#else
    for (int j = 0; j < count; ++j) {
        if (j == advance) {
            tablePhase = phase;
            samplePos = pos;
        }
        // Wavetable with a gentle phase modulation, blended between two frames. The phase
        // stays in 0..1, so the first argument is positive; the modulated one may dip
        // below 0.
        float q = fracPositive(k.modSpeed * phase + 0.07f);
        float p = fracAny(phase + modDepth * readCycle(sine, q));
        float w0 = readCycle(table0, p);
        float w1 = readCycle(table1, p);
        float w = w0 + frameFraction * (w1 - w0);

        // One-shot: plays once, then reads 0.
        float a = readView(oneShot, pos);
        pos += static_cast<double>(sampleInc);

        out[j] = w * tableGain + a * sampleGain;
        phase += tableInc;
        if (phase >= 1.0f)
            phase -= 1.0f;
        if (gains != nullptr && j < advance) {
            gain += gainStep;
            gains[j] = gain;
        }
    }
    if (advance == count) {
        tablePhase = phase;
        samplePos = pos;
    }
#endif
}

// [audio thread]
void RadioVoice::process(float& mid, float& side) {
    if (tape == nullptr) {
        mid += fade * hold[0];
        side += fade * hold[1];
        fade = fade - fadeStep > 0.0f ? fade - fadeStep : 0.0f;
        return;
    }
    const float m0 = mid;
    const float s0 = side;
    const Tape& t = *tape;
    const RadioKind& k = kindOf(t);

    // Wavetable and one-shot.
    if (aheadNext == aheadCount)
        fillAhead();
    float f = ahead[aheadNext++];
    float e = spread * f;
    samplePos += static_cast<double>(sampleInc);
    tablePhase += tableInc;
    if (tablePhase >= 1.0f)
        tablePhase -= 1.0f;
    gain += gainStep;

    float gm = 0.0f;
    float gs = 0.0f;
#ifdef LAKE_RADIO_SSE2
    if (grainCount == 4) {
        for (Grain& g : grains)
            if (g.phase >= 1.0f) [[unlikely]]
                spawnGrain(g, 0.0f);
        grainStep4(grains, lanes, t.sineTable, gm, gs);
    } else
#endif
    {
        for (int i = 0; i < grainCount; ++i) {
            Grain& g = grains[i];
            if (g.phase >= 1.0f) [[unlikely]]
                spawnGrain(g, 0.0f);
            float v = readView(viewAt(t, g.rate), g.pos) * g.gain;
            // The phase lies in 0..1, so wrapping phase + 0.25 is one subtraction.
            float x = g.phase + 0.25f;
            x = x >= 1.0f ? x - 1.0f : x;
            float window = 0.5f - 0.5f * readCycle(t.sineTable, x);
            gm += window * v;
            gs += window * v * g.pan;
            g.pos += static_cast<double>(g.rate);
            g.phase += g.phaseInc;
        }
    }
    f += grainMix * gm;
    e += grainMix * gs;

    mid = k.dryLevel * mid + gain * f;
    side = k.dryLevel * side + gain * (1.55f * pan * f + e);
    if (blend < 1.0f) {
        mid = m0 + blend * (mid - m0);
        side = s0 + blend * (side - s0);
    }
    if (fade > 0.0f) {
        mid += fade * (hold[0] + m0 - mid);
        side += fade * (hold[1] + s0 - side);
        fade = fade - fadeStep > 0.0f ? fade - fadeStep : 0.0f;
    }
    lastDelta[0] = mid - m0;
    lastDelta[1] = side - s0;
}

// [audio thread]
void RadioVoice::processRun(float* mid, float* side, int n) {
#ifdef LAKE_RADIO_SSE2
    if (tape == nullptr) {
        // Only the fade of what the last tape added.
        for (int i = 0; i < n && fade > 0.0f; ++i) {
            mid[i] += fade * hold[0];
            side[i] += fade * hold[1];
            fade = fade - fadeStep > 0.0f ? fade - fadeStep : 0.0f;
        }
        return;
    }
    for (int start = 0; start < n; start += kRun)
        runTape(mid + start, side + start, n - start < kRun ? n - start : kRun);
#else
    for (int i = 0; i < n && sounding(); ++i)
        process(mid[i], side[i]);
#endif
}

#ifdef LAKE_RADIO_SSE2
// [audio thread]
void RadioVoice::runTape(float* mid, float* side, int n) {
    const Tape& t = *tape;
    const RadioKind& k = kindOf(t);

    // Wavetable and one-shot: what is left of the samples ahead, then the rest in one run
    // whose last few (past n) become the next samples ahead. Without a fade the gains
    // (each continues from the last) are taken in the same loops as the phases, so the
    // two chains overlap.
    alignas(16) float f[kRun + 4];
    alignas(16) float g[kRun];
    const bool fading = fade > 0.0f;
    int i = 0;
    for (; i < n && aheadNext < aheadCount; ++i) {
        f[i] = ahead[aheadNext++];
        samplePos += static_cast<double>(sampleInc);
        tablePhase += tableInc;
        if (tablePhase >= 1.0f)
            tablePhase -= 1.0f;
        if (!fading) {
            gain += gainStep;
            g[i] = gain;
        }
    }
    if (i < n) {
        const int rest = n - i;
        const int count = (rest + 3) & ~3;
        fillRun(f + i, count, rest, fading ? nullptr : g + i);
        for (int j = rest; j < count; ++j)
            ahead[j - rest] = f[i + j];
        aheadNext = 0;
        aheadCount = count - rest;
    }

    alignas(32) float gm[kGrainRoom];
    alignas(32) float gs[kGrainRoom];
    if (grainCount == 4) {
        runGrains(gm, gs, n);
    } else {
        for (int j = 0; j < n; ++j)
            gm[j] = gs[j] = 0.0f;
    }

    // The mix, as in process.
    const float dry = k.dryLevel;
    const float inMid = mid[n - 1], inSide = side[n - 1];
    if (fading) {
        for (int j = 0; j < n; ++j) {
            const float m0 = mid[j], s0 = side[j];
            float fj = f[j];
            float e = spread * fj;
            gain += gainStep;
            fj += grainMix * gm[j];
            e += grainMix * gs[j];
            float mo = dry * m0 + gain * fj;
            float so = dry * s0 + gain * (1.55f * pan * fj + e);
            if (blend < 1.0f) {
                mo = m0 + blend * (mo - m0);
                so = s0 + blend * (so - s0);
            }
            if (fade > 0.0f) {
                mo += fade * (hold[0] + m0 - mo);
                so += fade * (hold[1] + s0 - so);
                fade = fade - fadeStep > 0.0f ? fade - fadeStep : 0.0f;
            }
            mid[j] = mo;
            side[j] = so;
        }
    } else {
        // No fade: a loop of plain arithmetic.
        const float b = blend;
        const float panWeight = 1.55f * pan;
        const float sp = spread;
        const float mix = grainMix;
        for (int j = 0; j < n; ++j) {
            const float mj = mid[j], sj = side[j];
            const float fj = f[j] + mix * gm[j];
            const float e = sp * f[j] + mix * gs[j];
            float mo = dry * mj + g[j] * fj;
            float so = dry * sj + g[j] * (panWeight * fj + e);
            if (b < 1.0f) {
                mo = mj + b * (mo - mj);
                so = sj + b * (so - sj);
            }
            mid[j] = mo;
            side[j] = so;
        }
    }
    lastDelta[0] = mid[n - 1] - inMid;
    lastDelta[1] = side[n - 1] - inSide;
}

// [audio thread]
void RadioVoice::runGrains(float* gm, float* gs, int n) {
#ifdef LAKE_RADIO_AVX2
    if (voiceKernel() == VoiceKernel::Avx2) {
        runGrains8(gm, gs, n);
        return;
    }
#endif
    // Sample by sample, the four grains side by side: their positions and phases stay in
    // registers; each sample's four contributions go to wm and ws and are summed in grain
    // order afterwards.
    alignas(16) float wm[4 * kRun];
    alignas(16) float ws[4 * kRun];
    const float* sine = tape->sineTable;
    const __m128 one = _mm_set1_ps(1.0f);
    __m128d p01, p23, rate01, rate23, scale01, scale23, limit01, limit23;
    __m128 phase, phaseInc, gains, pans;
    const float* b0;
    const float* b1;
    const float* b2;
    const float* b3;
    const auto load = [&] {
        p01 = _mm_loadh_pd(_mm_load_sd(&grains[0].pos), &grains[1].pos);
        p23 = _mm_loadh_pd(_mm_load_sd(&grains[2].pos), &grains[3].pos);
        phase = _mm_setr_ps(grains[0].phase, grains[1].phase, grains[2].phase, grains[3].phase);
        rate01 = _mm_load_pd(lanes.rate);
        rate23 = _mm_load_pd(lanes.rate + 2);
        scale01 = _mm_load_pd(lanes.scale);
        scale23 = _mm_load_pd(lanes.scale + 2);
        limit01 = _mm_load_pd(lanes.limit);
        limit23 = _mm_load_pd(lanes.limit + 2);
        phaseInc = _mm_load_ps(lanes.phaseInc);
        gains = _mm_load_ps(lanes.gain);
        pans = _mm_load_ps(lanes.pan);
        b0 = lanes.base[0];
        b1 = lanes.base[1];
        b2 = lanes.base[2];
        b3 = lanes.base[3];
    };
    const auto store = [&] {
        _mm_storel_pd(&grains[0].pos, p01);
        _mm_storeh_pd(&grains[1].pos, p01);
        _mm_storel_pd(&grains[2].pos, p23);
        _mm_storeh_pd(&grains[3].pos, p23);
        alignas(16) float ph[4];
        _mm_store_ps(ph, phase);
        for (int g = 0; g < 4; ++g)
            grains[g].phase = ph[g];
    };
    load();
    for (int j = 0; j < n; ++j) {
        if (_mm_movemask_ps(_mm_cmpge_ps(phase, one)) != 0) [[unlikely]] {
            store();
            for (Grain& g : grains)
                if (g.phase >= 1.0f)
                    spawnGrain(g, 0.0f);
            load();
        }
        // As grainStep4: the reads masked to 0 outside each grain's array.
        __m128 frac, in;
        alignas(16) std::int32_t at[4];
        sampleReads4(_mm_mul_pd(p01, scale01), _mm_mul_pd(p23, scale23), limit01, limit23, frac, in, at);
        __m128 lo, hi;
        pairs4(b0 + at[0], b1 + at[1], b2 + at[2], b3 + at[3], lo, hi);
        const __m128 v = _mm_mul_ps(_mm_and_ps(_mm_add_ps(lo, _mm_mul_ps(frac, _mm_sub_ps(hi, lo))), in), gains);

        const __m128 wv = _mm_mul_ps(window4(sine, phase), v);
        _mm_store_ps(wm + 4 * j, wv);
        _mm_store_ps(ws + 4 * j, _mm_mul_ps(wv, pans));

        p01 = _mm_add_pd(p01, rate01);
        p23 = _mm_add_pd(p23, rate23);
        phase = _mm_add_ps(phase, phaseInc);
    }
    store();

    // The sums from 0 in grain order, four samples at a time.
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        __m128 m0 = _mm_load_ps(wm + 4 * j), m1 = _mm_load_ps(wm + 4 * j + 4);
        __m128 m2 = _mm_load_ps(wm + 4 * j + 8), m3 = _mm_load_ps(wm + 4 * j + 12);
        __m128 s0 = _mm_load_ps(ws + 4 * j), s1 = _mm_load_ps(ws + 4 * j + 4);
        __m128 s2 = _mm_load_ps(ws + 4 * j + 8), s3 = _mm_load_ps(ws + 4 * j + 12);
        _MM_TRANSPOSE4_PS(m0, m1, m2, m3);
        _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
        const __m128 z = _mm_setzero_ps();
        _mm_store_ps(gm + j, _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(z, m0), m1), m2), m3));
        _mm_store_ps(gs + j, _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(z, s0), s1), s2), s3));
    }
    for (; j < n; ++j) {
        const float* m = wm + 4 * j;
        const float* s = ws + 4 * j;
        gm[j] = (((0.0f + m[0]) + m[1]) + m[2]) + m[3];
        gs[j] = (((0.0f + s[0]) + s[1]) + s[2]) + s[3];
    }
}
#endif

#ifdef LAKE_RADIO_AVX2
// [audio thread]
[[gnu::target("avx2")]] void RadioVoice::runGrains8(float* gm, float* gs, int n) {
    // Over stretches in which no grain restarts: first each grain's positions and phases
    // in order (each continues from the last), then grain by grain the indices of its
    // reads, and last the four grains' reads side by side, summed in grain order.
    alignas(32) double pos[4][kGrainRoom];
    alignas(32) float phase[4][kGrainRoom];
    GrainPrep prep[4];
    constexpr int width = 8;
    const float* sine = tape->sineTable;
    const __m128 one = _mm_set1_ps(1.0f);
    int s = 0;
    while (s < n) {
        // A grain whose window has ended restarts here, in grain order as in process.
        for (Grain& g : grains)
            if (g.phase >= 1.0f) [[unlikely]]
                spawnGrain(g, 0.0f);
        // Positions and phases as far as the reads of this stretch may look (past n they
        // fill only the room behind the last group).
        const int stop = s + ((n - s + width - 1) / width) * width;
        {
            // The four grains' chains side by side in one vector, turned grain by grain for
            // the stores: the positions four samples at a time, the phases eight (two fours
            // side by side, turned in one go).
            __m256d p = _mm256_setr_pd(grains[0].pos, grains[1].pos, grains[2].pos, grains[3].pos);
            __m128 f = _mm_setr_ps(grains[0].phase, grains[1].phase, grains[2].phase, grains[3].phase);
            const __m256d r = _mm256_loadu_pd(lanes.rate);
            const __m128 inc = _mm_load_ps(lanes.phaseInc);
            for (int j = s; j < stop; j += 8) {
                for (int h = j; h < j + 8; h += 4) {
                    const __m256d a = p;
                    const __m256d b = _mm256_add_pd(a, r);
                    const __m256d c = _mm256_add_pd(b, r);
                    const __m256d d = _mm256_add_pd(c, r);
                    p = _mm256_add_pd(d, r);
                    const __m256d ab0 = _mm256_unpacklo_pd(a, b); // grains 0 and 2
                    const __m256d ab1 = _mm256_unpackhi_pd(a, b); // grains 1 and 3
                    const __m256d cd0 = _mm256_unpacklo_pd(c, d);
                    const __m256d cd1 = _mm256_unpackhi_pd(c, d);
                    _mm256_storeu_pd(pos[0] + h, _mm256_permute2f128_pd(ab0, cd0, 0x20));
                    _mm256_storeu_pd(pos[1] + h, _mm256_permute2f128_pd(ab1, cd1, 0x20));
                    _mm256_storeu_pd(pos[2] + h, _mm256_permute2f128_pd(ab0, cd0, 0x31));
                    _mm256_storeu_pd(pos[3] + h, _mm256_permute2f128_pd(ab1, cd1, 0x31));
                }
                const __m128 f0 = f;
                const __m128 f1 = _mm_add_ps(f0, inc);
                const __m128 f2 = _mm_add_ps(f1, inc);
                const __m128 f3 = _mm_add_ps(f2, inc);
                const __m128 f4 = _mm_add_ps(f3, inc);
                const __m128 f5 = _mm_add_ps(f4, inc);
                const __m128 f6 = _mm_add_ps(f5, inc);
                const __m128 f7 = _mm_add_ps(f6, inc);
                f = _mm_add_ps(f7, inc);
                // Samples k and k + 4 in one register; the four-by-four turn of each half
                // then gives each grain's eight.
                const __m256 x0 = _mm256_set_m128(f4, f0), x1 = _mm256_set_m128(f5, f1);
                const __m256 x2 = _mm256_set_m128(f6, f2), x3 = _mm256_set_m128(f7, f3);
                const __m256 t0 = _mm256_unpacklo_ps(x0, x1), t1 = _mm256_unpackhi_ps(x0, x1);
                const __m256 t2 = _mm256_unpacklo_ps(x2, x3), t3 = _mm256_unpackhi_ps(x2, x3);
                _mm256_storeu_ps(phase[0] + j, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0)));
                _mm256_storeu_ps(phase[1] + j, _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2)));
                _mm256_storeu_ps(phase[2] + j, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0)));
                _mm256_storeu_ps(phase[3] + j, _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2)));
            }
        }
        // The first later sample at which a grain restarts ends the stretch. A phase only
        // grows (by a positive step), so when none has reached 1 at n - 1 none restarts
        // before; otherwise a scan finds the first. Sample s itself does not count.
        int e = n;
        const bool ending = phase[0][n - 1] >= 1.0f || phase[1][n - 1] >= 1.0f || phase[2][n - 1] >= 1.0f ||
                            phase[3][n - 1] >= 1.0f;
        for (int j = s; ending && j < n; j += 4) {
            const __m128 ended = _mm_or_ps(_mm_or_ps(_mm_cmpge_ps(_mm_loadu_ps(phase[0] + j), one),
                                                     _mm_cmpge_ps(_mm_loadu_ps(phase[1] + j), one)),
                                           _mm_or_ps(_mm_cmpge_ps(_mm_loadu_ps(phase[2] + j), one),
                                                     _mm_cmpge_ps(_mm_loadu_ps(phase[3] + j), one)));
            const int m = _mm_movemask_ps(ended) & (j == s ? ~1 : ~0);
            if (m != 0) [[unlikely]] {
                const int k = j + __builtin_ctz(static_cast<unsigned>(m));
                e = k < n ? k : n;
                break;
            }
        }
        GrainSpan spans[4];
        for (int g = 0; g < 4; ++g) {
            spans[g] = {lanes.base[g], lanes.scale[g], lanes.limit[g], lanes.gain[g], lanes.pan[g]};
            // The groups of eight read positions s up to the end of the last group.
            const int reads = (e - s + width - 1) / width * width;
            prep[g].inside = allInside(pos[g] + s, reads, lanes.rate[g], spans[g].scale, spans[g].limit);
            grainPrep8(spans[g], pos[g], phase[g], s, e, prep[g]);
            // One more step of the chain (it may have stopped at e).
            grains[g].pos = pos[g][e - 1] + lanes.rate[g];
            grains[g].phase = phase[g][e - 1] + lanes.phaseInc[g];
        }
        if (prep[0].inside && prep[1].inside && prep[2].inside && prep[3].inside)
            grainMix8<true>(spans, prep, pos, s, e, sine, gm, gs);
        else
            grainMix8<false>(spans, prep, pos, s, e, sine, gm, gs);
        s = e;
    }
}
#endif

} // namespace lake
