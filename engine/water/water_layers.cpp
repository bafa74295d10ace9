#include "engine/params.h"
#include "engine/water/water_layers.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/sse_table_reads.h"

#if defined(__SSE2__)
#define LAKE_WATER_SSE2 1
#if defined(__GNUC__) && defined(__x86_64__)
#define LAKE_WATER_AVX2 1
#include <immintrin.h>
#endif
#endif

#include "engine/voice/voice_math.h"

namespace lake {

namespace {

// The wrap is rare: laid out so that the usual path runs straight on.
inline float wrapPhase(float p) { return __builtin_expect(p >= 1.0f, 0) ? p - 1.0f : p; }

// The LAGOON vowels' formants in Hz; the layer sways along these four segments.
constexpr float kVowelF1[5] = {310.0f, 480.0f, 810.0f, 530.0f, 310.0f};
constexpr float kVowelF2[5] = {820.0f, 960.0f, 1260.0f, 1860.0f, 2350.0f};

#ifdef LAKE_WATER_AVX2
bool cpuHasAvx2() {
    // The choice is made during static initialisation, perhaps before the run-time's own
    // processor probe: probe first.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}
#endif

WaterLayersKernel bestKernel() {
#ifdef LAKE_WATER_AVX2
    if (cpuHasAvx2())
        return WaterLayersKernel::Avx2;
#endif
#ifdef LAKE_WATER_SSE2
    return WaterLayersKernel::Sse2;
#else
    return WaterLayersKernel::Plain;
#endif
}

std::atomic<WaterLayersKernel> gKernel{bestKernel()};

} // namespace

void Svf::setCoefficients(float cutoffHz, float sampleRate, float q) {
    float w = cutoffHz / sampleRate;
    float g = w < 5e-5f ? fastTan(0.00015707963f) : fastTan(kPi * (w < 0.39f ? w : 0.39f));
    k = 1.0f / q;
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
    c1 = 2.0f * a1 - 1.0f;
    c2 = 2.0f * a2;
    c3 = 2.0f * a3;
}

void WaterLayer::rest() {
    cursor = TableCursor{nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f, nullptr};
    filter1 = Svf{};
    filter2 = Svf{};
    gain = gainStep = 0.0f;
    level = 0.0f;
    phaseA = 0.0f;
    phaseB = 0.13f;
    phaseC = 0.72f;
    incA = incB = incC = 0.0f;
    settingA = settingB = settingC = settingD = 0.0f;
}

void WaterLayers::rest() {
    for (WaterLayer& l : layers)
        l.rest();
    anyActive = 0;
    first = 1;
    lakeGain = 1.0f;
    morph = 0.5f;
    tone = 0.5f;
    pan = 0.0f;
    depthKept = 0;
    keptDepth = keptDepthSin = keptDepthCos = 0.0f;
}

// [audio thread]
float WaterLayers::configure(int water, float depth, float morphTarget, float toneTarget, float f,
                             float sr, int controlInterval, float br, float dd, float bass,
                             float glass, float core, float panTarget, float decay, bool pathVoice,
                             float amplitude) {
    const WaterTables& tables = waterTables();
    const float n = static_cast<float>(controlInterval);
    const float q = first ? 1.0f : clamp01(37.0f * n / sr);
    morph += q * (morphTarget - morph);
    tone += q * (toneTarget - tone);
    pan += q * (panTarget - pan);

    // Equal-power balance between the LAKE partials and the water's layer.
    const float d = water != 0 ? depth : 0.0f;
    if (!(depthKept && std::bit_cast<std::uint32_t>(keptDepth) == std::bit_cast<std::uint32_t>(d))) {
        double sd, cd;
        sinCos(1.5707963267948966 * static_cast<double>(d), sd, cd);
        depthKept = 1;
        keptDepth = d;
        keptDepthSin = static_cast<float>(sd);
        keptDepthCos = static_cast<float>(cd);
    }
    lakeGain += q * (keptDepthCos - lakeGain);
    if (d == 0.0f && lakeGain > 0.99999f)
        lakeGain = 1.0f;
    const float layerTarget = keptDepthSin;

    const float ratio = f / sr;
    const float inc = ratio < 0.455f ? ratio : 0.455f;
    const float low = clamp01((f - 9.0f) / 15.0f);
    const float high = clamp01(16.0f * (0.46f - ratio));

    const float u = 0.09f + 0.91f * decay;
    const float M = morph, T = tone;

    anyActive = 0;
    for (int i = 1; i <= 5; ++i) {
        WaterLayer& l = layers[i - 1];
        const float target = i == water ? layerTarget : 0.0f;
        l.level += q * (target - l.level);
        if (target == 0.0f && l.level < 1e-5f) {
            if (!(l.level == 0.0f && l.gain == 0.0f))
                l.rest();
            continue;
        }
        anyActive = 1;
        float g = l.level * amplitude * high * low;
        l.incA = inc;
        if (i != 3) // ICE selects for its own width below
            tables.select(l.cursor, i, morph, 1.015f * inc);

        switch (i) {
        case 1: { // DEEP SEA: low-passed, driven, with a sine an octave below
            float e = pathVoice ? u : 0.69f + 0.31f * decay;
            l.incB = 0.5f * inc;
            l.filter1.setCoefficients((1.6f * M + 0.92f + 2.7f * br + 6.0f * T * decay) * f, sr, 1.37f * T + 0.64f);
            l.settingA = 0.73f - 0.4f * bass;
            l.settingB = 0.48f + 1.6f * T;
            l.settingC = 0.2f * (1.0f - M) + 0.91f + 0.66f * bass;
            g *= 0.84f * e;
            break;
        }
        case 2: { // MIST: three detuned readers, the beat between two of them in the side
            float e = pathVoice ? u : 0.78f + 0.08f * decay;
            float E = 0.0011f + 0.008f * T + 0.0028f * core + 0.0014f * dd;
            l.incB = (1.0f - E) * inc;
            l.incC = (1.0f + 1.13f * E) * inc;
            float cutoff = (7.0f * M + 2.0f + 14.0f * br) * f;
            l.filter1.setCoefficients(cutoff, sr, 0.68f);
            // The same cut-off and Q: the same coefficients.
            l.filter2.takeCoefficients(l.filter1);
            l.settingD = 0.33f + 0.45f * T;
            g *= 0.89f * e;
            break;
        }
        case 3: { // ICE: the table read with a phase modulated by a sine at ratio I
            float e = pathVoice ? u : 0.22f + 0.78f * decay;
            float I = 2.001f * M + 1.414214f + 0.006f * glass;
            float b = I * inc;
            l.incB = b < 0.45f ? b : 0.45f;
            float H = clamp01((0.43f / inc - 1.0f) / (5.0f * I)) * (0.36f * T + 0.07f + 0.09f * glass) *
                      (0.22f + 0.78f * decay) * (0.55f + 0.45f * br);
            l.settingB = H;
            // The modulation widens the spectrum: band-limit for its sidebands too.
            tables.select(l.cursor, 3, morph, ((7.0f * H + 1.1f) * I + 1.0f) * inc);
            g *= 1.28f * e;
            break;
        }
        case 4: { // SURF: resonant low-pass, driven and folded back at low pitches
            float e = pathVoice ? u : 0.69f + 0.31f * decay;
            l.filter1.setCoefficients((6.0f * M + 7.0f * decay * T + 1.4f + 9.0f * br) * f, sr, 2.8f * T + 0.68f);
            l.settingB = 1.36f * T + 0.85f;
            l.settingC = clamp01(0.5f - 4.0f * inc);
            g *= 0.585f * e;
            break;
        }
        default: { // LAGOON: three readers through two vowel formants
            float e = pathVoice ? u : 0.91f - 0.17f * decay;
            l.incB = (1.0036f + 0.0035f * dd + 0.003f * core) * inc;
            l.incC = (0.9976f - 0.001f * T) * inc;
            float v = M - (0.16f * T + 0.12f) * decay + 0.04f * fastSin(6.283185f * (l.phaseC - l.phaseA));
            float p = 4.0f * clamp01(v);
            int j = static_cast<int>(p);
            if (j > 3)
                j = 3;
            float t = p - static_cast<float>(j);
            float s = fastPow(f / 170.0f, 0.23f);
            s = (s < 0.71f ? 0.71f : (s > 2.1f ? 2.1f : s)) * (0.9f + 0.23f * br);
            float f1 = (kVowelF1[j] + t * (kVowelF1[j + 1] - kVowelF1[j])) * s;
            float f2 = (kVowelF2[j] + t * (kVowelF2[j + 1] - kVowelF2[j])) * s;
            l.filter1.setCoefficients(f1, sr, 5.1f * T + 2.4f);
            l.filter2.setCoefficients(f2, sr, 6.0f * T + 3.0f);
            l.settingA = 0.52f + 0.53f * br + 0.16f * glass;
            l.settingB = 0.34f - 0.22f * T;
            g *= 0.81f * e;
            break;
        }
        }
        l.gainStep = (g - l.gain) / n;
    }
    first = 0;
    return lakeGain;
}

namespace {

// One layer's sample k the plain way, one sample at a time: the reference the vector
// kernels match to the bit, and the kernel where there is no SSE2.
template <int I>
void processLayerPlain(WaterLayer& layer, const WaterTables& tables, float pan, float sidePan, float* mid,
                       float* side, int n) {
    WaterLayer l = layer;
    for (int k = 0; k < n; ++k) {
        l.phaseA = wrapPhase(l.phaseA + l.incA);
        if constexpr (I == 1 || I == 2 || I == 3 || I == 5)
            l.phaseB = wrapPhase(l.phaseB + l.incB);
        if constexpr (I == 2 || I == 5)
            l.phaseC = wrapPhase(l.phaseC + l.incC);
        l.gain += l.gainStep;
        float out;
        float sv = 0.0f;
        if constexpr (I == 1) {
            const float y = l.filter1.process(l.cursor.read(l.phaseA), false);
            const float z = l.settingB * y;
            out = l.settingA * z / std::sqrt(z * z + 1.0f) + l.settingC * tables.sinAt(l.phaseB);
        } else if constexpr (I == 2) {
            const float tA = l.cursor.read(l.phaseA);
            const float tB = l.cursor.read(l.phaseB);
            const float tC = l.cursor.read(l.phaseC);
            out = l.filter1.process(0.61f * tA + 0.45f * (tB + tC), false);
            sv = l.settingD * l.filter2.process(0.45f * (tC - tB), false);
        } else if constexpr (I == 3) {
            float m = tables.sinAt(l.phaseB) * l.settingB + l.phaseA;
            int whole = static_cast<int>(m);
            if (m < static_cast<float>(whole))
                --whole;
            m -= static_cast<float>(whole);
            out = 0.84f * l.cursor.read(m) + 0.28f * tables.sinAt(l.phaseA);
        } else if constexpr (I == 4) {
            const float y = l.filter1.process(l.cursor.read(l.phaseA), false);
            const float z = l.settingB * y;
            out = 0.73f * y + l.settingC * (1.26f * z / std::sqrt(z * z + 1.0f) - 0.73f * y);
        } else {
            const float x = 0.8f * l.cursor.read(l.phaseA) + 0.42f * l.cursor.read(l.phaseB) +
                            0.36f * l.cursor.read(l.phaseC);
            const float b1 = l.filter1.process(x, true);
            const float b2 = l.filter2.process(x, true);
            const float t = 0.52f * l.settingA * b2 + 0.67f * b1 + l.settingB * x;
            out = t / std::sqrt(t * t + 1.0f);
            sv = 0.092f * (b2 - b1);
        }
        mid[k] += l.gain * out;
        side[k] += l.gain * (out * pan + sidePan * sv);
    }
    layer = l;
}

#ifdef LAKE_WATER_SSE2
// The reads of TableCursor::read and WaterTables::sinAt at four phases, with their
// operations lane by lane.
inline __m128 tableWhole4(__m128 phase, __m128& x, std::int32_t* at) {
    return lake::tableWhole4(phase, kWaterTableSize, x, at);
}

inline __m128 lerp4(const float* t, const std::int32_t* i, __m128 f) {
    __m128 a, b;
    pairs4(t + i[0], t + i[1], t + i[2], t + i[3], a, b);
    return _mm_add_ps(a, _mm_mul_ps(f, _mm_sub_ps(b, a)));
}

// One phase's entries i and i + 1 of all four tables from the interleaved block, both
// interpolated at fraction f (in every lane): {s0, s1, s2, s3}.
inline __m128 quadLerp(const float* quad, std::int32_t i, __m128 f) {
    const float* e = quad + 4 * i;
    const __m128 a = _mm_load_ps(e);
    const __m128 b = _mm_load_ps(e + 4);
    return _mm_add_ps(a, _mm_mul_ps(f, _mm_sub_ps(b, a)));
}

// tableWhole4 with the clamp on the integers (the same values: every whole number up to
// 1024 is exact as a float), which shortens the way from the phase to the loads.
inline __m128 fractionAndIndex4(__m128 phase, std::int32_t* at) {
    const __m128 x = _mm_mul_ps(_mm_set1_ps(static_cast<float>(kWaterTableSize)), phase);
    __m128i i = _mm_cvttps_epi32(x);
    i = _mm_add_epi32(i, _mm_cmpgt_epi32(i, _mm_set1_epi32(kWaterTableSize - 1)));
    _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
    return _mm_sub_ps(x, _mm_cvtepi32_ps(i));
}

inline __m128 read4(const TableCursor& c, __m128 phase) {
    alignas(16) std::int32_t i[4];
    const __m128 f = fractionAndIndex4(phase, i);
    const __m128 s0 = quadLerp(c.quad, i[0], _mm_shuffle_ps(f, f, 0x00));
    const __m128 s1 = quadLerp(c.quad, i[1], _mm_shuffle_ps(f, f, 0x55));
    const __m128 s2 = quadLerp(c.quad, i[2], _mm_shuffle_ps(f, f, 0xaa));
    const __m128 s3 = quadLerp(c.quad, i[3], _mm_shuffle_ps(f, f, 0xff));
    // {s0, s2} and {s1, s3} of two phases in one vector: both morph mixes of both at once.
    const __m128 morph = _mm_set1_ps(c.morphFraction);
    const __m128 x01 = _mm_shuffle_ps(s0, s1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 y01 = _mm_shuffle_ps(s0, s1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 x23 = _mm_shuffle_ps(s2, s3, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 y23 = _mm_shuffle_ps(s2, s3, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 m01 = _mm_add_ps(x01, _mm_mul_ps(morph, _mm_sub_ps(y01, x01)));
    const __m128 m23 = _mm_add_ps(x23, _mm_mul_ps(morph, _mm_sub_ps(y23, x23)));
    const __m128 lowMix = _mm_shuffle_ps(m01, m23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 highMix = _mm_shuffle_ps(m01, m23, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_add_ps(lowMix, _mm_mul_ps(_mm_set1_ps(c.octaveFraction), _mm_sub_ps(highMix, lowMix)));
}

inline __m128 sin4(const WaterTables& tables, __m128 phase) {
    __m128 x;
    alignas(16) std::int32_t i[4];
    const __m128 whole = tableWhole4(phase, x, i);
    return lerp4(tables.sine, i, _mm_sub_ps(x, whole));
}

// z / sqrt(z z + 1), the soft saturation of the layers.
inline __m128 soft4(__m128 num, __m128 z) {
    return _mm_div_ps(num, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(z, z), _mm_set1_ps(1.0f))));
}

inline __m128 load4(const float* p) { return _mm_loadu_ps(p); }
inline __m128 set4(float v) { return _mm_set1_ps(v); }

// Two filters in the low two lanes, each with the operations of Svf::process; the high
// lanes have zero coefficients and stay zero.
struct SvfPair {
    __m128 a1, a2, a3, c1, c2, c3, ic1, ic2;

    SvfPair(const Svf& f1, const Svf& f2)
        : a1(_mm_setr_ps(f1.a1, f2.a1, 0.0f, 0.0f)), a2(_mm_setr_ps(f1.a2, f2.a2, 0.0f, 0.0f)),
          a3(_mm_setr_ps(f1.a3, f2.a3, 0.0f, 0.0f)), c1(_mm_setr_ps(f1.c1, f2.c1, 0.0f, 0.0f)),
          c2(_mm_setr_ps(f1.c2, f2.c2, 0.0f, 0.0f)), c3(_mm_setr_ps(f1.c3, f2.c3, 0.0f, 0.0f)),
          ic1(_mm_setr_ps(f1.ic1, f2.ic1, 0.0f, 0.0f)), ic2(_mm_setr_ps(f1.ic2, f2.ic2, 0.0f, 0.0f)) {}
    // The low-pass outputs, the band-pass ones into bp.
    __m128 step(__m128 x, __m128& bp) {
        const __m128 d = _mm_sub_ps(x, ic2);
        bp = _mm_add_ps(_mm_mul_ps(a1, ic1), _mm_mul_ps(a2, d));
        const __m128 lp = _mm_add_ps(_mm_add_ps(ic2, _mm_mul_ps(a2, ic1)), _mm_mul_ps(a3, d));
        const __m128 next2 = _mm_add_ps(_mm_add_ps(ic2, _mm_mul_ps(c2, ic1)), _mm_mul_ps(c3, d));
        ic1 = _mm_add_ps(_mm_mul_ps(c1, ic1), _mm_mul_ps(c2, d));
        ic2 = next2;
        return lp;
    }
    void save(Svf& f1, Svf& f2) const {
        alignas(16) float s1[4], s2[4];
        _mm_store_ps(s1, ic1);
        _mm_store_ps(s2, ic2);
        f1.ic1 = s1[0];
        f2.ic1 = s1[1];
        f1.ic2 = s2[0];
        f2.ic2 = s2[1];
    }
};

constexpr int kPass = 64; // samples per pass through the stages of a layer

namespace sse2 {
#define LAKE_WATER_LANES 4
#include "engine/water/water_layers_kernel.inc"
#undef LAKE_WATER_LANES
} // namespace sse2

#ifdef LAKE_WATER_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define LAKE_WATER_LANES 8
#include "engine/water/water_layers_kernel.inc"
#undef LAKE_WATER_LANES
} // namespace avx2
#pragma GCC pop_options
#endif
#endif

template <int I>
void processLayer(WaterLayer& layer, const WaterTables& tables, float pan, float sidePan, float* mid, float* side,
                  int n) {
    const WaterLayersKernel kernel = gKernel.load(std::memory_order_relaxed);
#ifdef LAKE_WATER_AVX2
    if (kernel == WaterLayersKernel::Avx2) {
        avx2::processLayerLanes<I>(layer, tables, pan, sidePan, mid, side, n);
        return;
    }
#endif
#ifdef LAKE_WATER_SSE2
    if (kernel == WaterLayersKernel::Sse2) {
        sse2::processLayerLanes<I>(layer, tables, pan, sidePan, mid, side, n);
        return;
    }
#endif
    processLayerPlain<I>(layer, tables, pan, sidePan, mid, side, n);
}

} // namespace

bool waterLayersKernelAvailable(WaterLayersKernel k) {
#ifdef LAKE_WATER_AVX2
    if (k == WaterLayersKernel::Avx2)
        return cpuHasAvx2();
#endif
#ifdef LAKE_WATER_SSE2
    if (k == WaterLayersKernel::Sse2)
        return true;
#endif
    return k == WaterLayersKernel::Plain;
}

WaterLayersKernel waterLayersKernel() { return gKernel.load(std::memory_order_relaxed); }

bool setWaterLayersKernel(WaterLayersKernel k) {
    if (!waterLayersKernelAvailable(k))
        return false;
    gKernel.store(k, std::memory_order_relaxed);
    return true;
}

// [audio thread]
void WaterLayers::process(float& mid, float& side) { processBlock(&mid, &side, 1); }

// [audio thread]
void WaterLayers::processBlock(float* mid, float* side, int n) {
    const WaterTables& tables = waterTables();
    const float sidePan = 1.0f - std::fabs(pan);
    if (layers[0].level != 0.0f)
        processLayer<1>(layers[0], tables, pan, sidePan, mid, side, n);
    if (layers[1].level != 0.0f)
        processLayer<2>(layers[1], tables, pan, sidePan, mid, side, n);
    if (layers[2].level != 0.0f)
        processLayer<3>(layers[2], tables, pan, sidePan, mid, side, n);
    if (layers[3].level != 0.0f)
        processLayer<4>(layers[3], tables, pan, sidePan, mid, side, n);
    if (layers[4].level != 0.0f)
        processLayer<5>(layers[4], tables, pan, sidePan, mid, side, n);
}

} // namespace lake
