#include "engine/voice/voice_synthesis.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LAKE_VOICE_AVX2 1
#endif

#include "engine/voice/voice.h"

namespace lake {

namespace {

// Four partials side by side; 20 partials are five of these.
typedef float F4 __attribute__((vector_size(16)));
constexpr int kGroups = kPartialCount / 4;
constexpr int kLanes = 24; // three groups of eight for the AVX2 kernel; 20..23 stay silent
static_assert(kPartialCount % 4 == 0 && kPartialCount <= kLanes);

constexpr int kChunk = 64; // samples per pass: a tick at 48 kHz, and a small stack

// The partial bank of one voice as arrays of lanes.
struct PartialLanes {
    alignas(16) float re[kLanes], im[kLanes], cs[kLanes], sn[kLanes], gain[kLanes], step[kLanes], pan[kLanes];
};

template <class V>
[[gnu::always_inline]] inline V loadLanes(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
[[gnu::always_inline]] inline void storeLanes(float* p, V v) {
    std::memcpy(p, &v, sizeof v);
}

// Groups First..Last - 1 of the bank for len samples, summed per lane into lo and hi (mid)
// and slo and shi (side); the first pass starts the sums, later passes add to them.
// Lane sums run in a fixed association (groups 0, 2, 4 into the low half, 1, 3 into the
// high half), whatever the length of the sub-block.
template <int First, int Last>
inline void sumGroups(PartialLanes& b, F4* lo, F4* hi, F4* slo, F4* shi, int len) {
    constexpr int G = Last - First;
    F4 re[G], im[G], gain[G], cs[G], sn[G], step[G], pan[G];
    for (int k = 0; k < G; ++k) {
        const int o = 4 * (First + k);
        re[k] = loadLanes<F4>(b.re + o);
        im[k] = loadLanes<F4>(b.im + o);
        gain[k] = loadLanes<F4>(b.gain + o);
        cs[k] = loadLanes<F4>(b.cs + o);
        sn[k] = loadLanes<F4>(b.sn + o);
        step[k] = loadLanes<F4>(b.step + o);
        pan[k] = loadLanes<F4>(b.pan + o);
    }
    const F4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < len; ++i) {
        F4 ml = zero, mh = zero, sl = zero, sh = zero;
        if (First > 0) {
            ml = lo[i];
            mh = hi[i];
            sl = slo[i];
            sh = shi[i];
        }
        for (int k = 0; k < G; ++k) {
            F4 nr = re[k] * cs[k] - im[k] * sn[k];
            F4 ni = re[k] * sn[k] + im[k] * cs[k];
            re[k] = nr;
            im[k] = ni;
            gain[k] += step[k];
            F4 o = ni * gain[k];
            if ((First + k) % 2 == 0) {
                ml += o;
                sl += o * pan[k];
            } else {
                mh += o;
                sh += o * pan[k];
            }
        }
        lo[i] = ml;
        hi[i] = mh;
        slo[i] = sl;
        shi[i] = sh;
    }
    for (int k = 0; k < G; ++k) {
        const int o = 4 * (First + k);
        storeLanes(b.re + o, re[k]);
        storeLanes(b.im + o, im[k]);
        storeLanes(b.gain + o, gain[k]);
    }
}

[[gnu::always_inline]] inline float laneSum(F4 lo, F4 hi) {
    F4 m = lo + hi;
    return (m[0] + m[1]) + (m[2] + m[3]);
}

// The whole bank for n samples into mid and side.
void sumPartials(PartialLanes& b, float* mid, float* side, int n) {
    F4 lo[kChunk], hi[kChunk], slo[kChunk], shi[kChunk];
    sumGroups<0, 3>(b, lo, hi, slo, shi, n);
    sumGroups<3, 5>(b, lo, hi, slo, shi, n);
    for (int i = 0; i < n; ++i) {
        mid[i] = laneSum(lo[i], hi[i]);
        side[i] = laneSum(slo[i], shi[i]);
    }
}

#ifdef LAKE_VOICE_AVX2
// The same bank eight partials at a time with fused multiply-adds: the three groups'
// phasors and gains stay in registers, the rotations, steps and pans are read from the
// bank (the lanes 20..23 rotate nothing at gain 0).
[[gnu::target("avx2,fma")]] void sumPartialsAvx2(PartialLanes& b, float* mid, float* side, int n) {
    __m256 re0 = _mm256_loadu_ps(b.re), re1 = _mm256_loadu_ps(b.re + 8), re2 = _mm256_loadu_ps(b.re + 16);
    __m256 im0 = _mm256_loadu_ps(b.im), im1 = _mm256_loadu_ps(b.im + 8), im2 = _mm256_loadu_ps(b.im + 16);
    __m256 g0 = _mm256_loadu_ps(b.gain), g1 = _mm256_loadu_ps(b.gain + 8), g2 = _mm256_loadu_ps(b.gain + 16);
    for (int i = 0; i < n; ++i) {
        __m256 c = _mm256_loadu_ps(b.cs), sn = _mm256_loadu_ps(b.sn);
        __m256 nr = _mm256_fmsub_ps(re0, c, _mm256_mul_ps(im0, sn));
        im0 = _mm256_fmadd_ps(re0, sn, _mm256_mul_ps(im0, c));
        re0 = nr;
        g0 = _mm256_add_ps(g0, _mm256_loadu_ps(b.step));
        __m256 o = _mm256_mul_ps(im0, g0);
        __m256 m = o;
        __m256 sd = _mm256_mul_ps(o, _mm256_loadu_ps(b.pan));

        c = _mm256_loadu_ps(b.cs + 8);
        sn = _mm256_loadu_ps(b.sn + 8);
        nr = _mm256_fmsub_ps(re1, c, _mm256_mul_ps(im1, sn));
        im1 = _mm256_fmadd_ps(re1, sn, _mm256_mul_ps(im1, c));
        re1 = nr;
        g1 = _mm256_add_ps(g1, _mm256_loadu_ps(b.step + 8));
        o = _mm256_mul_ps(im1, g1);
        m = _mm256_add_ps(m, o);
        sd = _mm256_fmadd_ps(o, _mm256_loadu_ps(b.pan + 8), sd);

        c = _mm256_loadu_ps(b.cs + 16);
        sn = _mm256_loadu_ps(b.sn + 16);
        nr = _mm256_fmsub_ps(re2, c, _mm256_mul_ps(im2, sn));
        im2 = _mm256_fmadd_ps(re2, sn, _mm256_mul_ps(im2, c));
        re2 = nr;
        g2 = _mm256_add_ps(g2, _mm256_loadu_ps(b.step + 16));
        o = _mm256_mul_ps(im2, g2);
        m = _mm256_add_ps(m, o);
        sd = _mm256_fmadd_ps(o, _mm256_loadu_ps(b.pan + 16), sd);

        // Eight lanes to one: (0+4, 1+5, 2+6, 3+7), then pairs.
        __m128 m4 = _mm_add_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1));
        __m128 s4 = _mm_add_ps(_mm256_castps256_ps128(sd), _mm256_extractf128_ps(sd, 1));
        __m128 h = _mm_hadd_ps(m4, s4);
        h = _mm_hadd_ps(h, h);
        mid[i] = _mm_cvtss_f32(h);
        side[i] = _mm_cvtss_f32(_mm_shuffle_ps(h, h, 1));
    }
    _mm256_storeu_ps(b.re, re0);
    _mm256_storeu_ps(b.re + 8, re1);
    _mm256_storeu_ps(b.re + 16, re2);
    _mm256_storeu_ps(b.im, im0);
    _mm256_storeu_ps(b.im + 8, im1);
    _mm256_storeu_ps(b.im + 16, im2);
    _mm256_storeu_ps(b.gain, g0);
    _mm256_storeu_ps(b.gain + 8, g1);
    _mm256_storeu_ps(b.gain + 16, g2);
}

bool cpuHasAvx2Fma() {
    // The choice is made during static initialisation, perhaps before the run-time's own
    // processor probe: probe first.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
    return yes;
}
#endif

// One sample of the bank straight on the voice's partials, for slices of a frame or two
// where gathering the bank into lanes would cost more than the sample. The operations and
// the order of the sums are exactly those of the lane kernel of the same build, so a
// sample comes out the same to the bit whatever the slice length.
[[gnu::always_inline]] inline float rotateAndGain(Partial& q) {
    const float nr = q.re * q.cos - q.im * q.sin;
    const float ni = q.re * q.sin + q.im * q.cos;
    q.re = nr;
    q.im = ni;
    q.gain += q.gainStep;
    return ni * q.gain;
}

void samplePartialsSse2(Partial* q, float& mid, float& side) {
    float lo[4], hi[4], slo[4], shi[4];
    for (int l = 0; l < 4; ++l) {
        float o[kPartialCount / 4];
        for (int k = 0; k < kPartialCount / 4; ++k)
            o[k] = rotateAndGain(q[4 * k + l]);
        // groups 0, 2, 4 into the low half, 1, 3 into the high half, as sumGroups
        // (the sums start from +0 as the lanes do, so even the sign of a zero agrees)
        lo[l] = ((0.0f + o[0]) + o[2]) + o[4];
        hi[l] = (0.0f + o[1]) + o[3];
        slo[l] = ((0.0f + o[0] * q[l].pan) + o[2] * q[8 + l].pan) + o[4] * q[16 + l].pan;
        shi[l] = (0.0f + o[1] * q[4 + l].pan) + o[3] * q[12 + l].pan;
    }
    const float m[4] = {lo[0] + hi[0], lo[1] + hi[1], lo[2] + hi[2], lo[3] + hi[3]};
    const float sd[4] = {slo[0] + shi[0], slo[1] + shi[1], slo[2] + shi[2], slo[3] + shi[3]};
    mid = (m[0] + m[1]) + (m[2] + m[3]);
    side = (sd[0] + sd[1]) + (sd[2] + sd[3]);
}

#ifdef LAKE_VOICE_AVX2
[[gnu::target("avx2,fma")]] void samplePartialsAvx2(Partial* q, float& mid, float& side) {
    float m[8], sd[8];
    for (int l = 0; l < 8; ++l) {
        float o[3] = {0.0f, 0.0f, 0.0f};
        float pan[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; ++k) {
            const int j = 8 * k + l;
            if (j >= kPartialCount)
                continue; // a silent lane: o = 0 x 0
            Partial& p = q[j];
            const float nr = __builtin_fmaf(p.re, p.cos, -(p.im * p.sin));
            const float ni = __builtin_fmaf(p.re, p.sin, p.im * p.cos);
            p.re = nr;
            p.im = ni;
            p.gain += p.gainStep;
            o[k] = ni * p.gain;
            pan[k] = p.pan;
        }
        m[l] = (o[0] + o[1]) + o[2];
        sd[l] = __builtin_fmaf(o[2], pan[2], __builtin_fmaf(o[1], pan[1], o[0] * pan[0]));
    }
    const float m4[4] = {m[0] + m[4], m[1] + m[5], m[2] + m[6], m[3] + m[7]};
    const float s4[4] = {sd[0] + sd[4], sd[1] + sd[5], sd[2] + sd[6], sd[3] + sd[7]};
    mid = (m4[0] + m4[1]) + (m4[2] + m4[3]);
    side = (s4[0] + s4[1]) + (s4[2] + s4[3]);
}
#endif

// Slices up to this length skip the lanes.
constexpr int kShortSlice = 2;

// The kernel chosen once: AVX2 + FMA where the processor has them.
VoiceKernel chooseKernel() {
#ifdef LAKE_VOICE_AVX2
    if (cpuHasAvx2Fma())
        return VoiceKernel::Avx2;
#endif
    return VoiceKernel::Sse2;
}
std::atomic<VoiceKernel> gKernel{chooseKernel()};

// The recursive stages after the sources, kept in registers for a chunk.
struct StageState {
    float dampS0, dampS1, dampCoef, dampMix;
    float chorus, cd0, cd1, cs0, cs1;
    std::uint32_t cw;
    float haasDelay, haasStep;
    int hw;
    float shL, shR, coefL, coefR;
    float* ring;
    float* hl;
    float* hr;
};

template <bool Chorus>
inline void stage(StageState& st, const float* midIn, const float* sideIn, float* outL, float* outR, int n) {
    StageState s = st;
    for (int i = 0; i < n; ++i) {
        float mid = midIn[i], side = sideIn[i];

        // Damping.
        s.dampS0 += s.dampCoef * (mid - s.dampS0);
        s.dampS1 += s.dampCoef * (side - s.dampS1);
        mid += s.dampMix * (s.dampS0 - mid);
        side += s.dampMix * (s.dampS1 - side);

        // Chorus.
        s.ring[s.cw & (kChorusRingSize - 1)] = mid;
        if (Chorus) {
            s.cd0 += s.cs0;
            s.cd1 += s.cs1;
            int n0 = static_cast<int>(s.cd0);
            int n1 = static_cast<int>(s.cd1);
            float t0 = s.cd0 - static_cast<float>(n0);
            float t1 = s.cd1 - static_cast<float>(n1);
            float a0 = s.ring[(s.cw - static_cast<std::uint32_t>(n0)) & (kChorusRingSize - 1)];
            float b0 = s.ring[(s.cw - static_cast<std::uint32_t>(n0) - 1u) & (kChorusRingSize - 1)];
            float a1 = s.ring[(s.cw - static_cast<std::uint32_t>(n1)) & (kChorusRingSize - 1)];
            float b1 = s.ring[(s.cw - static_cast<std::uint32_t>(n1) - 1u) & (kChorusRingSize - 1)];
            float tap1 = a0 + t0 * (b0 - a0);
            float tap2 = a1 + t1 * (b1 - a1);
            float m = mid, sd = side;
            mid = m + s.chorus * (0.34f * (tap1 + tap2) - 0.14f * m);
            side = sd + s.chorus * (0.38f * (tap2 - tap1) - 0.04f * sd);
        }
        ++s.cw;

        // Stereo stage: Haas delay and head shadow.
        s.haasDelay += s.haasStep;
        s.hl[s.hw] = mid - side;
        s.hr[s.hw] = mid + side;
        float dl = s.haasDelay > 0.0f ? s.haasDelay : 0.0f;
        float dr = s.haasDelay < 0.0f ? -s.haasDelay : 0.0f;
        int nl = static_cast<int>(dl);
        int nr = static_cast<int>(dr);
        float tl = dl - static_cast<float>(nl);
        float tr = dr - static_cast<float>(nr);
        float l0 = s.hl[(s.hw - nl) & (kHaasRingSize - 1)];
        float l1 = s.hl[(s.hw - nl - 1) & (kHaasRingSize - 1)];
        float r0 = s.hr[(s.hw - nr) & (kHaasRingSize - 1)];
        float r1 = s.hr[(s.hw - nr - 1) & (kHaasRingSize - 1)];
        s.shL += s.coefL * (l0 + tl * (l1 - l0) - s.shL);
        s.shR += s.coefR * (r0 + tr * (r1 - r0) - s.shR);
        outL[i] += s.shL;
        outR[i] += s.shR;
        s.hw = (s.hw + 1) & (kHaasRingSize - 1);
    }
    st = s;
}

} // namespace

bool voiceKernelAvailable(VoiceKernel k) {
#ifdef LAKE_VOICE_AVX2
    if (k == VoiceKernel::Avx2)
        return cpuHasAvx2Fma();
#endif
    return k == VoiceKernel::Sse2;
}

VoiceKernel voiceKernel() { return gKernel.load(std::memory_order_relaxed); }

bool setVoiceKernel(VoiceKernel k) {
    if (!voiceKernelAvailable(k))
        return false;
    gKernel.store(k, std::memory_order_relaxed);
    return true;
}

void renderVoice(Voice& v, float* left, float* right, int len) {
    const bool shortSlice = len <= kShortSlice;
    PartialLanes bank;
    for (int j = kPartialCount; j < kLanes && !shortSlice; ++j) {
        bank.re[j] = 1.0f;
        bank.im[j] = 0.0f;
        bank.cs[j] = 1.0f;
        bank.sn[j] = 0.0f;
        bank.gain[j] = 0.0f;
        bank.step[j] = 0.0f;
        bank.pan[j] = 0.0f;
    }
    for (int j = 0; j < kPartialCount && !shortSlice; ++j) {
        const Partial& p = v.partials[j];
        bank.re[j] = p.re;
        bank.im[j] = p.im;
        bank.cs[j] = p.cos;
        bank.sn[j] = p.sin;
        bank.gain[j] = p.gain;
        bank.step[j] = p.gainStep;
        bank.pan[j] = p.pan;
    }

    [[maybe_unused]] const bool avx2 = voiceKernel() == VoiceKernel::Avx2;

    // Scalar state in a local copy: the output buffers could otherwise alias it.
    const bool layers = v.layers.anyActive != 0;
    StageState st;
    st.dampS0 = v.dampState[0];
    st.dampS1 = v.dampState[1];
    st.dampCoef = v.dampCoef;
    st.dampMix = v.dampMix;
    const float chorus = v.chorus;
    st.chorus = chorus;
    st.cd0 = v.chorusDelay[0];
    st.cd1 = v.chorusDelay[1];
    st.cs0 = v.chorusStep[0];
    st.cs1 = v.chorusStep[1];
    st.cw = v.chorusWrite;
    st.haasDelay = v.haasDelay;
    st.haasStep = v.haasStep;
    st.hw = v.haasWrite;
    st.shL = v.shadowLeft;
    st.shR = v.shadowRight;
    st.coefL = v.shadowCoefLeft;
    st.coefR = v.shadowCoefRight;
    st.ring = v.chorusRing;
    st.hl = v.haasLeft;
    st.hr = v.haasRight;

    // The sources run over the whole chunk first (the partials four at a time, in registers),
    // then the recursive stages sample by sample in one short loop.
    for (int start = 0; start < len; start += kChunk) {
        const int n = len - start < kChunk ? len - start : kChunk;
        float mid[kChunk], side[kChunk];

        // 1. Partials.
        if (shortSlice) {
            for (int i = 0; i < n; ++i)
#ifdef LAKE_VOICE_AVX2
                if (avx2)
                    samplePartialsAvx2(v.partials, mid[i], side[i]);
                else
#endif
                    samplePartialsSse2(v.partials, mid[i], side[i]);
        } else {
#ifdef LAKE_VOICE_AVX2
            if (avx2)
                sumPartialsAvx2(bank, mid, side, n);
            else
#endif
                sumPartials(bank, mid, side, n);
        }

        // 2. Water layers.
        if (layers)
            v.layers.processBlock(mid, side, n);

        // 3. Paper Radio, until its tape is gone and its fade has ended.
        if (v.radio.sounding())
            v.radio.processBlock(mid, side, n);

        // 4 to 6. Damping, chorus and the stereo stage, sample by sample.
        if (chorus > 0.0f)
            stage<true>(st, mid, side, left + start, right + start, n);
        else
            stage<false>(st, mid, side, left + start, right + start, n);
    }

    for (int j = 0; j < kPartialCount && !shortSlice; ++j) {
        Partial& p = v.partials[j];
        p.re = bank.re[j];
        p.im = bank.im[j];
        p.gain = bank.gain[j];
    }
    v.dampState[0] = st.dampS0;
    v.dampState[1] = st.dampS1;
    v.chorusDelay[0] = st.cd0;
    v.chorusDelay[1] = st.cd1;
    v.chorusWrite = st.cw;
    v.haasDelay = st.haasDelay;
    v.haasWrite = st.hw;
    v.shadowLeft = st.shL;
    v.shadowRight = st.shR;
    if (len > 0) {
        v.outLeft = st.shL;
        v.outRight = st.shR;
    }
}

} // namespace lake
