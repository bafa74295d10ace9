#include "engine/voice/voice_synthesis.h"

#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LAKE_VOICE_AVX2 1
#endif

#include "engine/voice/voice.h"

namespace lake {

namespace {

typedef float F4 __attribute__((vector_size(16)));

constexpr int kChunk = 64; // samples per pass: a tick at 48 kHz, and a small stack
constexpr int kGroupLanes = 8;
static_assert(kPartialCount <= kRunLanes && kRunLanes % kGroupLanes == 0);

[[gnu::always_inline]] inline F4 splat4(float x) { return F4{x, x, x, x}; }
[[gnu::always_inline]] inline F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
[[gnu::always_inline]] inline void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

// The base phasors on by one group: base x rotation^8, every partial.
inline void advanceBases(PartialRun& r) {
    for (int j = 0; j < kRunLanes; j += 4) {
        const F4 br = load4(r.baseRe + j), bi = load4(r.baseIm + j);
        const F4 sr = load4(r.stepRe + j), si = load4(r.stepIm + j);
        store4(r.baseRe + j, br * sr - bi * si);
        store4(r.baseIm + j, br * si + bi * sr);
    }
}

// `groups` groups of eight samples of the bank into mid and side, the first group starting
// `first` samples after the tick (a multiple of eight). The bases move on after every group
// but the last, and after that too when advanceLast is set (the group was used up).
void bankGroupsSse2(PartialRun& r, const Partial* q, float* mid, float* side, int groups, int first,
                    bool advanceLast) {
    static_assert(kPartialCount % 2 == 0);
    for (int g = 0; g < groups; ++g) {
        const float k0 = static_cast<float>(first + kGroupLanes * g);
        const F4 kLo = k0 + F4{1.0f, 2.0f, 3.0f, 4.0f}, kHi = k0 + F4{5.0f, 6.0f, 7.0f, 8.0f};
        const F4 zero = splat4(0.0f);
        F4 mLo0 = zero, mHi0 = zero, sLo0 = zero, sHi0 = zero;
        F4 mLo1 = zero, mHi1 = zero, sLo1 = zero, sHi1 = zero;
        // Two partials a step, each into its own sums (even and odd partials).
        auto add = [&](int j, F4& mLo, F4& mHi, F4& sLo, F4& sHi) {
            const F4 br = splat4(r.baseRe[j]), bi = splat4(r.baseIm[j]);
            const F4 step = splat4(q[j].gainStep), g0 = splat4(r.gainBase[j]), pan = splat4(q[j].pan);
            const F4 oLo = (br * load4(r.powIm[j]) + bi * load4(r.powRe[j])) * (g0 + kLo * step);
            const F4 oHi = (br * load4(r.powIm[j] + 4) + bi * load4(r.powRe[j] + 4)) * (g0 + kHi * step);
            mLo += oLo;
            mHi += oHi;
            sLo += oLo * pan;
            sHi += oHi * pan;
        };
        for (int j = 0; j < kPartialCount; j += 2) {
            add(j, mLo0, mHi0, sLo0, sHi0);
            add(j + 1, mLo1, mHi1, sLo1, sHi1);
        }
        float* m = mid + kGroupLanes * g;
        float* sd = side + kGroupLanes * g;
        store4(m, mLo0 + mLo1);
        store4(m + 4, mHi0 + mHi1);
        store4(sd, sLo0 + sLo1);
        store4(sd + 4, sHi0 + sHi1);
        if (g + 1 < groups || advanceLast)
            advanceBases(r);
    }
}

#ifdef LAKE_VOICE_AVX2
// The bases one group on: to = from x rotation^8.
[[gnu::target("avx2")]] inline void advanceBasesAvx2(const PartialRun& r, const float* fromRe,
                                                          const float* fromIm, float* toRe, float* toIm) {
    for (int j = 0; j < kRunLanes; j += 8) {
        const __m256 br = _mm256_loadu_ps(fromRe + j), bi = _mm256_loadu_ps(fromIm + j);
        const __m256 sr = _mm256_loadu_ps(r.stepRe + j), si = _mm256_loadu_ps(r.stepIm + j);
        _mm256_storeu_ps(toRe + j, _mm256_sub_ps(_mm256_mul_ps(br, sr), _mm256_mul_ps(bi, si)));
        _mm256_storeu_ps(toIm + j, _mm256_add_ps(_mm256_mul_ps(br, si), _mm256_mul_ps(bi, sr)));
    }
}

// Groups go two at a time where they can, sharing each partial's powers, gain and pan
// (fewer loads); a group's samples do not depend on whether it went alone or in a pair: the
// same bases, the same products, the same sums (even and odd partials apart).
[[gnu::target("avx2")]] void bankGroupsAvx2(PartialRun& r, const Partial* q, float* mid, float* side,
                                                  int groups, int first, bool advanceLast) {
    static_assert(kPartialCount % 2 == 0);
    const __m256 lanes = _mm256_setr_ps(1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
    alignas(32) float nextRe[kRunLanes], nextIm[kRunLanes];
#define LAKE_BANK_OUT(j, bre, bim, k, m, sd)                                                                \
    do {                                                                                                    \
        const __m256 im = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(bre), pIm),                             \
                                        _mm256_mul_ps(_mm256_set1_ps(bim), pRe));                           \
        const __m256 o = _mm256_mul_ps(im, _mm256_add_ps(g0, _mm256_mul_ps(k, step)));                      \
        m = _mm256_add_ps(m, o);                                                                            \
        sd = _mm256_add_ps(sd, _mm256_mul_ps(o, pan));                                                      \
    } while (false)
#define LAKE_BANK_LOAD(j)                                                                                   \
    const __m256 pRe = _mm256_loadu_ps(r.powRe[j]), pIm = _mm256_loadu_ps(r.powIm[j]);                      \
    const __m256 step = _mm256_set1_ps(q[j].gainStep), g0 = _mm256_set1_ps(r.gainBase[j]);                  \
    const __m256 pan = _mm256_set1_ps(q[j].pan)
    int g = 0;
    for (; g + 2 <= groups; g += 2) {
        advanceBasesAvx2(r, r.baseRe, r.baseIm, nextRe, nextIm);
        const __m256 k0 = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(first + kGroupLanes * g)), lanes);
        const __m256 k1 = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(first + kGroupLanes * (g + 1))), lanes);
        __m256 ma0 = _mm256_setzero_ps(), ma1 = ma0, sa0 = ma0, sa1 = ma0;
        __m256 mb0 = ma0, mb1 = ma0, sb0 = ma0, sb1 = ma0;
        for (int j = 0; j < kPartialCount; j += 2) {
            {
                LAKE_BANK_LOAD(j);
                LAKE_BANK_OUT(j, r.baseRe[j], r.baseIm[j], k0, ma0, sa0);
                LAKE_BANK_OUT(j, nextRe[j], nextIm[j], k1, mb0, sb0);
            }
            {
                LAKE_BANK_LOAD(j + 1);
                LAKE_BANK_OUT(j + 1, r.baseRe[j + 1], r.baseIm[j + 1], k0, ma1, sa1);
                LAKE_BANK_OUT(j + 1, nextRe[j + 1], nextIm[j + 1], k1, mb1, sb1);
            }
        }
        _mm256_storeu_ps(mid + kGroupLanes * g, _mm256_add_ps(ma0, ma1));
        _mm256_storeu_ps(side + kGroupLanes * g, _mm256_add_ps(sa0, sa1));
        _mm256_storeu_ps(mid + kGroupLanes * (g + 1), _mm256_add_ps(mb0, mb1));
        _mm256_storeu_ps(side + kGroupLanes * (g + 1), _mm256_add_ps(sb0, sb1));
        if (g + 2 < groups || advanceLast)
            advanceBasesAvx2(r, nextRe, nextIm, r.baseRe, r.baseIm);
        else {
            std::memcpy(r.baseRe, nextRe, sizeof nextRe);
            std::memcpy(r.baseIm, nextIm, sizeof nextIm);
        }
    }
    if (g < groups) {
        const __m256 k0 = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(first + kGroupLanes * g)), lanes);
        __m256 ma0 = _mm256_setzero_ps(), ma1 = ma0, sa0 = ma0, sa1 = ma0;
        for (int j = 0; j < kPartialCount; j += 2) {
            {
                LAKE_BANK_LOAD(j);
                LAKE_BANK_OUT(j, r.baseRe[j], r.baseIm[j], k0, ma0, sa0);
            }
            {
                LAKE_BANK_LOAD(j + 1);
                LAKE_BANK_OUT(j + 1, r.baseRe[j + 1], r.baseIm[j + 1], k0, ma1, sa1);
            }
        }
        _mm256_storeu_ps(mid + kGroupLanes * g, _mm256_add_ps(ma0, ma1));
        _mm256_storeu_ps(side + kGroupLanes * g, _mm256_add_ps(sa0, sa1));
        if (advanceLast)
            advanceBasesAvx2(r, r.baseRe, r.baseIm, r.baseRe, r.baseIm);
    }
#undef LAKE_BANK_LOAD
#undef LAKE_BANK_OUT
}

bool cpuHasAvx2() {
    // The choice is made during static initialisation, perhaps before the run-time's own
    // processor probe: probe first.
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}
#endif

// Room for a chunk of the bank's output and the used part of a group before it.
struct BankChunk {
    alignas(32) float mid[kChunk + kGroupLanes];
    alignas(32) float side[kChunk + kGroupLanes];
};

// `groups` groups from where the run stands into mid and side, the first starting `first`
// samples after the tick; a last group that is not used up is kept for the next block.
[[gnu::always_inline]] inline void bankGroups(Voice& v, bool avx2, float* mid, float* side, int groups, int first,
                                              bool usedUp) {
    PartialRun& r = v.run;
#ifdef LAKE_VOICE_AVX2
    if (avx2)
        bankGroupsAvx2(r, v.partials, mid, side, groups, first, usedUp);
    else
#endif
        bankGroupsSse2(r, v.partials, mid, side, groups, first, usedUp);
    (void)avx2;
    if (!usedUp) {
        const int last = kGroupLanes * (groups - 1);
        std::memcpy(r.groupMid, mid + last, sizeof r.groupMid);
        std::memcpy(r.groupSide, side + last, sizeof r.groupSide);
    }
}

// n samples of the bank from where the run stands; returns where they start in the chunk's
// arrays (after the samples of the current group that earlier calls used).
int runBank(Voice& v, bool avx2, BankChunk& out, int n) {
    PartialRun& r = v.run;
    if (!r.live) { // no tick yet: every gain and step is still 0
        for (int i = 0; i < n; ++i)
            out.mid[i] = out.side[i] = 0.0f;
        return 0;
    }
    r.stale = 1;
    const int done = r.offset & (kGroupLanes - 1); // samples of the current group already used
    const int start = r.offset - done;
    r.offset += n;
    if (done == 0) {
        bankGroups(v, avx2, out.mid, out.side, (n + kGroupLanes - 1) / kGroupLanes, start,
                   n % kGroupLanes == 0);
        return 0;
    }
    // The rest of a group an earlier block cut (its bases have not moved on since).
    std::memcpy(out.mid, r.groupMid, sizeof r.groupMid);
    std::memcpy(out.side, r.groupSide, sizeof r.groupSide);
    const int rest = done + n - kGroupLanes; // samples after the cut group
    if (rest < 0)
        return done;
    advanceBases(r); // the same products in either kernel
    if (rest > 0)
        bankGroups(v, avx2, out.mid + kGroupLanes, out.side + kGroupLanes, (rest + kGroupLanes - 1) / kGroupLanes,
                   start + kGroupLanes, rest % kGroupLanes == 0);
    return done;
}

} // namespace

void settlePartialBank(Voice& v) {
    PartialRun& r = v.run;
    if (!r.stale)
        return;
    r.stale = 0;
    const int e = r.offset & (kGroupLanes - 1);
    const float k = static_cast<float>(r.offset);
    for (int j = 0; j < kPartialCount; ++j) {
        Partial& p = v.partials[j];
        const float br = r.baseRe[j], bi = r.baseIm[j];
        if (e == 0) {
            p.re = br;
            p.im = bi;
        } else {
            const float pr = r.powRe[j][e - 1], pi = r.powIm[j][e - 1];
            p.re = br * pr - bi * pi;
            p.im = br * pi + bi * pr;
        }
        p.gain = r.gainBase[j] + k * p.gainStep;
    }
}

namespace {

// The kernel chosen once: AVX2 where the processor has it.
VoiceKernel chooseKernel() {
#ifdef LAKE_VOICE_AVX2
    if (cpuHasAvx2())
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

// Which sides of the Haas delay can be delayed over a whole chunk: the delay moves by a
// fixed step, so when it starts at or above 0 and does not fall, the right side reads the
// sample just written (delay 0, weight 0) all along, and likewise the left one below 0.
enum class HaasSides { LeftOnly, RightOnly, Both };

template <bool Chorus, HaasSides Sides>
[[gnu::always_inline]] inline void stageLoop(StageState& st, const float* midIn, const float* sideIn, float* outL,
                                             float* outR, int n) {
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
        const float l = mid - side, r = mid + side;
        s.hl[s.hw] = l;
        s.hr[s.hw] = r;
        float tapL = l, tapR = r;
        if (Sides != HaasSides::RightOnly) {
            float dl = s.haasDelay > 0.0f ? s.haasDelay : 0.0f;
            int nl = static_cast<int>(dl);
            float tl = dl - static_cast<float>(nl);
            float l0 = s.hl[(s.hw - nl) & (kHaasRingSize - 1)];
            float l1 = s.hl[(s.hw - nl - 1) & (kHaasRingSize - 1)];
            tapL = l0 + tl * (l1 - l0);
        }
        if (Sides != HaasSides::LeftOnly) {
            float dr = s.haasDelay < 0.0f ? -s.haasDelay : 0.0f;
            int nr = static_cast<int>(dr);
            float tr = dr - static_cast<float>(nr);
            float r0 = s.hr[(s.hw - nr) & (kHaasRingSize - 1)];
            float r1 = s.hr[(s.hw - nr - 1) & (kHaasRingSize - 1)];
            tapR = r0 + tr * (r1 - r0);
        }
        s.shL += s.coefL * (tapL - s.shL);
        s.shR += s.coefR * (tapR - s.shR);
        outL[i] += s.shL;
        outR[i] += s.shR;
        s.hw = (s.hw + 1) & (kHaasRingSize - 1);
    }
    st = s;
}

// The sides a chunk of n samples delays.
inline HaasSides haasSides(const StageState& st, int n) {
    // The delays of the chunk run monotonically from the first (exact) to the last, which
    // differs from d + n x step only by the rounding of n additions.
    const float first = st.haasDelay + st.haasStep;
    const float last = st.haasDelay + static_cast<float>(n) * st.haasStep;
    const float slack = 2.4e-7f * static_cast<float>(n + 1) *
                        ((st.haasDelay < 0.0f ? -st.haasDelay : st.haasDelay) +
                         static_cast<float>(n) * (st.haasStep < 0.0f ? -st.haasStep : st.haasStep));
    if (first >= 0.0f && last - slack >= 0.0f)
        return HaasSides::LeftOnly;
    if (first <= 0.0f && last + slack <= 0.0f)
        return HaasSides::RightOnly;
    return HaasSides::Both;
}

template <bool Chorus>
[[gnu::always_inline]] inline void stageSides(StageState& st, const float* mid, const float* side, float* outL,
                                              float* outR, int n) {
    switch (haasSides(st, n)) {
    case HaasSides::LeftOnly:
        stageLoop<Chorus, HaasSides::LeftOnly>(st, mid, side, outL, outR, n);
        break;
    case HaasSides::RightOnly:
        stageLoop<Chorus, HaasSides::RightOnly>(st, mid, side, outL, outR, n);
        break;
    case HaasSides::Both:
        stageLoop<Chorus, HaasSides::Both>(st, mid, side, outL, outR, n);
        break;
    }
}

[[gnu::always_inline]] inline void stageAny(StageState& st, const float* mid, const float* side, float* outL,
                                            float* outR, int n) {
    if (st.chorus > 0.0f)
        stageSides<true>(st, mid, side, outL, outR, n);
    else
        stageSides<false>(st, mid, side, outL, outR, n);
}

void stageBase(StageState& st, const float* mid, const float* side, float* outL, float* outR, int n) {
    stageAny(st, mid, side, outL, outR, n);
}
#ifdef LAKE_VOICE_AVX2
[[gnu::target("avx2")]] void stageAvx2(StageState& st, const float* mid, const float* side, float* outL,
                                             float* outR, int n) {
    stageAny(st, mid, side, outL, outR, n);
}
#endif

} // namespace

bool voiceKernelAvailable(VoiceKernel k) {
#ifdef LAKE_VOICE_AVX2
    if (k == VoiceKernel::Avx2)
        return cpuHasAvx2();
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

namespace {

// Scalar state in a local copy: the output buffers could otherwise alias it.
inline void loadStage(Voice& v, StageState& st) {
    st.dampS0 = v.dampState[0];
    st.dampS1 = v.dampState[1];
    st.dampCoef = v.dampCoef;
    st.dampMix = v.dampMix;
    st.chorus = v.chorus;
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
}

inline void saveStage(Voice& v, const StageState& st, int len) {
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

// The sources of n samples (the partials eight samples at a time, the water layers, the
// Paper Radio until its tape is gone and its fade has ended) into a chunk; returns where
// they start in it.
[[gnu::always_inline]] inline int renderSources(Voice& v, bool avx2, BankChunk& bank, int n) {
    const int at = runBank(v, avx2, bank, n);
    if (v.layers.anyActive != 0)
        v.layers.processBlock(bank.mid + at, bank.side + at, n);
    if (v.radio.sounding())
        v.radio.processBlock(bank.mid + at, bank.side + at, n);
    return at;
}

#ifdef LAKE_VOICE_AVX2
// The stages of up to sixteen voices at once, eight samples at a time. Only damping and head
// shadow feed back on the sample before (with the ramps of the chorus and Haas delays), so
// those run with one voice per vector lane in two vectors of eight, the head shadow of one
// block beside the damping of the next, so that their chains overlap; between them, the
// chorus and the Haas delay run along each voice's eight samples. Each
// ring takes a block's samples before its taps read them: a tap never reads a sample later
// than its own, and the chunk's delays are checked first to stay short enough that no write
// of the chunk lands where a tap reads. So each voice does the operations of stageLoop in
// the same order, and the outputs go into left and right voice by voice, in slot order.
constexpr int kStageLanes = 16;
typedef float LaneRow[kStageLanes];

// 4 x 4 transposes within each half of four vectors.
[[gnu::target("avx2")]] inline void transpose4x2(__m256& a, __m256& b, __m256& c, __m256& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpackhi_ps(a, b);
    const __m256 t2 = _mm256_unpacklo_ps(c, d), t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, 0x44);
    b = _mm256_shuffle_ps(t0, t2, 0xee);
    c = _mm256_shuffle_ps(t1, t3, 0x44);
    d = _mm256_shuffle_ps(t1, t3, 0xee);
}

// Eight samples from i0 on of the voices' rows into lanes (row v into lane v); the halves of
// each vector move as loads.
template <int H>
[[gnu::target("avx2")]] inline void blockToLanes(float* const* rows, int i0, LaneRow* lanes) {
    for (int h = 0; h < H; ++h) {
        float* const* q = rows + 8 * h;
        __m256 r[8];
        for (int k = 0; k < 4; ++k) {
            r[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(q[k] + i0)), _mm_loadu_ps(q[k + 4] + i0), 1);
            r[k + 4] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(q[k] + i0 + 4)),
                                            _mm_loadu_ps(q[k + 4] + i0 + 4), 1);
        }
        transpose4x2(r[0], r[1], r[2], r[3]);
        transpose4x2(r[4], r[5], r[6], r[7]);
        for (int k = 0; k < 8; ++k)
            _mm256_store_ps(lanes[k] + 8 * h, r[k]);
    }
}

// Eight lanes of eight samples into the voices' rows of eight (lane v into row v).
typedef float BlockRow[8];
template <int H>
[[gnu::target("avx2")]] inline void blockToRows(const LaneRow* lanes, BlockRow* rows) {
    for (int h = 0; h < H; ++h) {
        __m256 r[8];
        for (int k = 0; k < 8; ++k)
            r[k] = _mm256_load_ps(lanes[k] + 8 * h);
        transpose4x2(r[0], r[1], r[2], r[3]);
        transpose4x2(r[4], r[5], r[6], r[7]);
        BlockRow* q = rows + 8 * h;
        for (int k = 0; k < 4; ++k) {
            _mm256_store_ps(q[k], _mm256_permute2f128_ps(r[k], r[k + 4], 0x20));
            _mm256_store_ps(q[k + 4], _mm256_permute2f128_ps(r[k], r[k + 4], 0x31));
        }
    }
}

// The voices' rows of eight into lanes (row v into lane v).
template <int H>
[[gnu::target("avx2")]] inline void rowsToLanes(const BlockRow* rows, LaneRow* lanes) {
    for (int h = 0; h < H; ++h) {
        const BlockRow* q = rows + 8 * h;
        __m256 r[8];
        for (int k = 0; k < 4; ++k) {
            r[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[k])), _mm_load_ps(q[k + 4]), 1);
            r[k + 4] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(q[k] + 4)), _mm_load_ps(q[k + 4] + 4), 1);
        }
        transpose4x2(r[0], r[1], r[2], r[3]);
        transpose4x2(r[4], r[5], r[6], r[7]);
        for (int k = 0; k < 8; ++k)
            _mm256_store_ps(lanes[k] + 8 * h, r[k]);
    }
}

// The feedback state of the group, a lane per voice (0 in unused lanes).
struct LaneState {
    alignas(32) float dampS0[kStageLanes], dampS1[kStageLanes], dampCoef[kStageLanes], dampMix[kStageLanes];
    alignas(32) float cd0[kStageLanes], cs0[kStageLanes], cd1[kStageLanes], cs1[kStageLanes];
    alignas(32) float haasDelay[kStageLanes], haasStep[kStageLanes];
    alignas(32) float shL[kStageLanes], shR[kStageLanes], coefL[kStageLanes], coefR[kStageLanes];
};

// One block of every voice: mid and side, the chorus and Haas delays of each sample.
struct BlockRows {
    alignas(32) BlockRow mid[kStageLanes], side[kStageLanes];
    alignas(32) BlockRow cd0[kStageLanes], cd1[kStageLanes], haas[kStageLanes];
};

// The lane part of two blocks at once, so that their feedback chains overlap: damping of
// mid and side with the ramps of the chorus and Haas delays for the endD samples of the
// block at iD (into rows dOut; the rest of the rows get defined delays, read but never
// used), and head shadow of the endS Haas taps in rows sRows, then added into left and right
// voice by voice, in slot order.
template <int H, bool Chorus, bool HaasMoves, bool Damp, bool Shadow>
[[gnu::target("avx2")]] inline void laneBlocks(LaneState& ls, float* const* srcMid, float* const* srcSide, int iD,
                                               int endD, BlockRows& dOut, BlockRows& sRows, int g, int endS,
                                               float* left, float* right) {
    alignas(32) LaneRow mid[8], side[8], cd0[8], cd1[8], haas[8], tl[8], tr[8];
    __m256 d0[H], d1[H], dc[H], dm[H], c0[H], c1[H], s0[H], s1[H], hd[H], hs[H];
    __m256 l[H], r[H], cl[H], cr[H];
    if (Damp) {
        blockToLanes<H>(srcMid, iD, mid);
        blockToLanes<H>(srcSide, iD, side);
        for (int h = 0; h < H; ++h) {
            d0[h] = _mm256_load_ps(ls.dampS0 + 8 * h);
            d1[h] = _mm256_load_ps(ls.dampS1 + 8 * h);
            dc[h] = _mm256_load_ps(ls.dampCoef + 8 * h);
            dm[h] = _mm256_load_ps(ls.dampMix + 8 * h);
            c0[h] = _mm256_load_ps(ls.cd0 + 8 * h);
            c1[h] = _mm256_load_ps(ls.cd1 + 8 * h);
            s0[h] = _mm256_load_ps(ls.cs0 + 8 * h);
            s1[h] = _mm256_load_ps(ls.cs1 + 8 * h);
            hd[h] = _mm256_load_ps(ls.haasDelay + 8 * h);
            hs[h] = _mm256_load_ps(ls.haasStep + 8 * h);
        }
    }
    if (Shadow) {
        rowsToLanes<H>(sRows.mid, tl);
        rowsToLanes<H>(sRows.side, tr);
        for (int h = 0; h < H; ++h) {
            l[h] = _mm256_load_ps(ls.shL + 8 * h);
            r[h] = _mm256_load_ps(ls.shR + 8 * h);
            cl[h] = _mm256_load_ps(ls.coefL + 8 * h);
            cr[h] = _mm256_load_ps(ls.coefR + 8 * h);
        }
    }
    const int kEnd = !Shadow ? endD : (!Damp ? endS : (endD > endS ? endD : endS));
    for (int k = 0; k < kEnd; ++k)
        for (int h = 0; h < H; ++h) {
            if (Damp && k < endD) {
                __m256 m = _mm256_load_ps(mid[k] + 8 * h), s = _mm256_load_ps(side[k] + 8 * h);
                d0[h] = _mm256_add_ps(d0[h], _mm256_mul_ps(dc[h], _mm256_sub_ps(m, d0[h])));
                d1[h] = _mm256_add_ps(d1[h], _mm256_mul_ps(dc[h], _mm256_sub_ps(s, d1[h])));
                m = _mm256_add_ps(m, _mm256_mul_ps(dm[h], _mm256_sub_ps(d0[h], m)));
                s = _mm256_add_ps(s, _mm256_mul_ps(dm[h], _mm256_sub_ps(d1[h], s)));
                _mm256_store_ps(mid[k] + 8 * h, m);
                _mm256_store_ps(side[k] + 8 * h, s);
                if (Chorus) {
                    c0[h] = _mm256_add_ps(c0[h], s0[h]);
                    c1[h] = _mm256_add_ps(c1[h], s1[h]);
                    _mm256_store_ps(cd0[k] + 8 * h, c0[h]);
                    _mm256_store_ps(cd1[k] + 8 * h, c1[h]);
                }
                if (HaasMoves) {
                    hd[h] = _mm256_add_ps(hd[h], hs[h]);
                    _mm256_store_ps(haas[k] + 8 * h, hd[h]);
                }
            }
            if (Shadow && k < endS) {
                l[h] = _mm256_add_ps(l[h], _mm256_mul_ps(cl[h], _mm256_sub_ps(_mm256_load_ps(tl[k] + 8 * h), l[h])));
                r[h] = _mm256_add_ps(r[h], _mm256_mul_ps(cr[h], _mm256_sub_ps(_mm256_load_ps(tr[k] + 8 * h), r[h])));
                _mm256_store_ps(tl[k] + 8 * h, l[h]);
                _mm256_store_ps(tr[k] + 8 * h, r[h]);
            }
        }
    if (Damp) {
        for (int h = 0; h < H; ++h) {
            for (int k = endD; k < 8; ++k) {
                _mm256_store_ps(cd0[k] + 8 * h, _mm256_setzero_ps());
                _mm256_store_ps(cd1[k] + 8 * h, _mm256_setzero_ps());
                _mm256_store_ps(haas[k] + 8 * h, _mm256_setzero_ps());
            }
            _mm256_store_ps(ls.dampS0 + 8 * h, d0[h]);
            _mm256_store_ps(ls.dampS1 + 8 * h, d1[h]);
            _mm256_store_ps(ls.cd0 + 8 * h, c0[h]);
            _mm256_store_ps(ls.cd1 + 8 * h, c1[h]);
            _mm256_store_ps(ls.haasDelay + 8 * h, hd[h]);
        }
        blockToRows<H>(mid, dOut.mid);
        blockToRows<H>(side, dOut.side);
        if (Chorus) {
            blockToRows<H>(cd0, dOut.cd0);
            blockToRows<H>(cd1, dOut.cd1);
        }
        if (HaasMoves)
            blockToRows<H>(haas, dOut.haas);
    }
    if (Shadow) {
        for (int h = 0; h < H; ++h) {
            _mm256_store_ps(ls.shL + 8 * h, l[h]);
            _mm256_store_ps(ls.shR + 8 * h, r[h]);
        }
        blockToRows<H>(tl, sRows.mid);
        blockToRows<H>(tr, sRows.side);
        if (endS == 8) {
            __m256 a = _mm256_loadu_ps(left), b = _mm256_loadu_ps(right);
            for (int v = 0; v < g; ++v) {
                a = _mm256_add_ps(a, _mm256_load_ps(sRows.mid[v]));
                b = _mm256_add_ps(b, _mm256_load_ps(sRows.side[v]));
            }
            _mm256_storeu_ps(left, a);
            _mm256_storeu_ps(right, b);
        } else {
            for (int k = 0; k < endS; ++k)
                for (int v = 0; v < g; ++v) {
                    left[k] += sRows.mid[v][k];
                    right[k] += sRows.side[v][k];
                }
        }
    }
}

// Eight samples into a ring from position pos0 on (size mask + 1), `valid` of them used.
[[gnu::target("avx2")]] inline void ringPut(float* ring, int mask, int pos0, __m256 x, int valid) {
    const int at = pos0 & mask;
    if (valid == 8 && at + 8 <= mask + 1) {
        _mm256_storeu_ps(ring + at, x);
        return;
    }
    alignas(32) float t[8];
    _mm256_store_ps(t, x);
    for (int k = 0; k < valid; ++k)
        ring[(pos0 + k) & mask] = t[k];
}

// Eight taps of a ring (size mask + 1): at write positions pos (the first one pos0), each
// delayed by d, `valid` of them used: a + t x (b - a) of the samples d and d + 1 back.
[[gnu::target("avx2")]] inline __m256 ringTap(const float* ring, int mask, __m256i pos, int pos0, __m256 d,
                                                  int valid) {
    const __m256i whole = _mm256_cvttps_epi32(d);
    const __m256 t = _mm256_sub_ps(d, _mm256_cvtepi32_ps(whole));
    const __m256i vm = _mm256_set1_epi32(mask);
    const int w0 = _mm256_cvtsi256_si32(whole);
    const int same = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(whole, _mm256_set1_epi32(w0))));
    const int a0 = (pos0 - w0) & mask;
    __m256 a, b;
    if (((same | (0xff << valid)) & 0xff) == 0xff && a0 >= 1 && a0 + 7 <= mask) { // one delay, no wrap
        a = _mm256_loadu_ps(ring + a0);
        b = _mm256_loadu_ps(ring + a0 - 1);
    } else {
        const __m256i ia = _mm256_and_si256(_mm256_sub_epi32(pos, whole), vm);
        const __m256i ib = _mm256_and_si256(_mm256_sub_epi32(ia, _mm256_set1_epi32(1)), vm);
        a = _mm256_i32gather_ps(ring, ia, 4);
        b = _mm256_i32gather_ps(ring, ib, 4);
    }
    return _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
}

// Whether the n delays d + step, d + 2 step, ... (each the one before plus step, rounded)
// keep integer parts k with 0 <= k <= ringSize - n - 1 (taps reading k and k + 1 back); in
// doubles, with room for the roundings of the sums.
inline bool delaysFit(float d, float step, int ringSize, int n) {
    const double a = d, b = static_cast<double>(d) + static_cast<double>(n) * static_cast<double>(step);
    const double err = (std::fabs(a) + std::fabs(b)) * static_cast<double>(n + 1) * 1.2e-7;
    const double lo = (a < b ? a : b) - err, hi = (a < b ? b : a) + err;
    return lo >= 0.0 && hi < static_cast<double>(ringSize - n);
}
// The same for the Haas taps: the left side reads d > 0 ? d : 0, the right d < 0 ? -d : 0.
inline bool haasFits(float d, float step, int n) {
    const double a = std::fabs(static_cast<double>(d));
    const double b = std::fabs(static_cast<double>(d) + static_cast<double>(n) * static_cast<double>(step));
    const double hi = (a < b ? b : a) * (1.0 + static_cast<double>(n + 1) * 1.2e-7);
    return hi < static_cast<double>(kHaasRingSize - n);
}

// Chorus of one voice's block: mid and side in, the Haas delay's inputs out (left in mid,
// right in side) and into its rings.
[[gnu::target("avx2")]] inline void chorusBlock(const StageState& s, int i0, int valid, float* mid, float* side,
                                                const float* cd0, const float* cd1) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256 m = _mm256_load_ps(mid), sd = _mm256_load_ps(side);
    const int cpos0 = static_cast<int>(s.cw + static_cast<std::uint32_t>(i0));
    ringPut(s.ring, kChorusRingSize - 1, cpos0, m, valid);
    if (s.chorus > 0.0f) {
        // The taps two blocks on: sixteen rings' worth of them outrun the hardware's guesses.
        constexpr int kAhead = 16;
        __builtin_prefetch(s.ring + ((cpos0 + kAhead - static_cast<int>(cd0[0]) - 1) & (kChorusRingSize - 1)));
        __builtin_prefetch(s.ring + ((cpos0 + kAhead - static_cast<int>(cd1[0]) - 1) & (kChorusRingSize - 1)));
        const __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(cpos0), lanes);
        const __m256 tap1 = ringTap(s.ring, kChorusRingSize - 1, pos, cpos0, _mm256_load_ps(cd0), valid);
        const __m256 tap2 = ringTap(s.ring, kChorusRingSize - 1, pos, cpos0, _mm256_load_ps(cd1), valid);
        const __m256 ch = _mm256_set1_ps(s.chorus);
        const __m256 wm = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.34f), _mm256_add_ps(tap1, tap2)),
                                        _mm256_mul_ps(_mm256_set1_ps(0.14f), m));
        const __m256 ws = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.38f), _mm256_sub_ps(tap2, tap1)),
                                        _mm256_mul_ps(_mm256_set1_ps(0.04f), sd));
        m = _mm256_add_ps(m, _mm256_mul_ps(ch, wm));
        sd = _mm256_add_ps(sd, _mm256_mul_ps(ch, ws));
    }
    const __m256 l = _mm256_sub_ps(m, sd), r = _mm256_add_ps(m, sd);
    ringPut(s.hl, kHaasRingSize - 1, s.hw + i0, l, valid);
    ringPut(s.hr, kHaasRingSize - 1, s.hw + i0, r, valid);
    _mm256_store_ps(mid, l);
    _mm256_store_ps(side, r);
}

// The Haas taps of one voice's block, its samples already in the rings: left in mid and
// right in side, or the sample itself on a side the chunk does not delay.
[[gnu::target("avx2")]] inline void haasBlock(const StageState& s, HaasSides sides, int i0, int valid, float* mid,
                                              float* side, __m256 d) {
    const int pos0 = s.hw + i0;
    const __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(pos0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 zero = _mm256_setzero_ps();
    if (sides != HaasSides::RightOnly) // d > 0 ? d : 0
        _mm256_store_ps(mid, ringTap(s.hl, kHaasRingSize - 1, pos, pos0, _mm256_max_ps(d, zero), valid));
    if (sides != HaasSides::LeftOnly) // d < 0 ? -d : 0
        _mm256_store_ps(side, ringTap(s.hr, kHaasRingSize - 1, pos, pos0,
                                      _mm256_max_ps(_mm256_xor_ps(d, _mm256_set1_ps(-0.0f)), zero), valid));
}

// The lines of a voice's rings that the sample at i0 (from the chunk's start) is written to:
// the rings are too big to stay cached between blocks, and a store that misses stalls the
// ones after it.
[[gnu::always_inline]] inline void prefetchRingWrites(const StageState& s, int i0) {
    __builtin_prefetch(s.ring + ((s.cw + static_cast<std::uint32_t>(i0)) & (kChorusRingSize - 1)), 1);
    __builtin_prefetch(s.hl + ((s.hw + i0) & (kHaasRingSize - 1)), 1);
    __builtin_prefetch(s.hr + ((s.hw + i0) & (kHaasRingSize - 1)), 1);
}

// Chorus and Haas taps of every voice's block at i0 (of a chunk of n), in rows b.
template <bool HaasMoves>
[[gnu::target("avx2")]] inline void voicesBlock(const StageState* st, int g, const HaasSides* sides,
                                                const float* haasNow, int i0, int n, BlockRows& b) {
    const int end = n - i0 < 8 ? n - i0 : 8;
    // Two blocks on: the last sample of that block starts any line the one before did not.
    constexpr int kWriteAhead = 16 + 7;
    for (int v = 0; v < g; ++v) {
        prefetchRingWrites(st[v], i0 + kWriteAhead);
        chorusBlock(st[v], i0, end, b.mid[v], b.side[v], b.cd0[v], b.cd1[v]);
    }
    // The taps read what was just stored, unaligned: the other voices' chorus first.
    for (int v = 0; v < g; ++v)
        haasBlock(st[v], sides[v], i0, end, b.mid[v], b.side[v],
                  HaasMoves ? _mm256_load_ps(b.haas[v]) : _mm256_set1_ps(haasNow[v]));
}

// A chunk of n samples of the group, its sources in rows src (padded to whole blocks): the
// head shadow of each block beside the damping of the next.
template <int H, bool Chorus, bool HaasMoves>
[[gnu::target("avx2")]] void stageGroup(StageState* st, LaneState& ls, int g, float* const* srcMid,
                                        float* const* srcSide, const HaasSides* sides, const float* haasNow,
                                        float* left, float* right, int n) {
    alignas(32) BlockRows rows[2];
    for (int v = 0; v < g; ++v)
        for (int i : {0, 7, 15})
            prefetchRingWrites(st[v], i);
    laneBlocks<H, Chorus, HaasMoves, true, false>(ls, srcMid, srcSide, 0, n < 8 ? n : 8, rows[0], rows[0], g, 0,
                                                  left, right);
    voicesBlock<HaasMoves>(st, g, sides, haasNow, 0, n, rows[0]);
    int cur = 0;
    for (int i0 = 0; i0 < n; i0 += 8) {
        const int endS = n - i0 < 8 ? n - i0 : 8;
        const int next = i0 + 8;
        if (next < n) {
            const int endD = n - next < 8 ? n - next : 8;
            laneBlocks<H, Chorus, HaasMoves, true, true>(ls, srcMid, srcSide, next, endD, rows[cur ^ 1], rows[cur], g,
                                                         endS, left + i0, right + i0);
            voicesBlock<HaasMoves>(st, g, sides, haasNow, next, n, rows[cur ^ 1]);
            cur ^= 1;
        } else {
            laneBlocks<H, Chorus, HaasMoves, false, true>(ls, srcMid, srcSide, 0, 0, rows[cur], rows[cur], g, endS,
                                                          left + i0, right + i0);
        }
    }
}

typedef void (*StageGroupFn)(StageState*, LaneState&, int, float* const*, float* const*, const HaasSides*,
                             const float*, float*, float*, int);
constexpr StageGroupFn kStageGroup[2][2][2] = {
    {{stageGroup<1, false, false>, stageGroup<1, false, true>}, {stageGroup<1, true, false>, stageGroup<1, true, true>}},
    {{stageGroup<2, false, false>, stageGroup<2, false, true>}, {stageGroup<2, true, false>, stageGroup<2, true, true>}},
};

[[gnu::target("avx2")]] void renderGroupAvx2(Voice* const* voices, int g, float* left, float* right, int len) {
    StageState st[kStageLanes];
    LaneState ls;
    for (float* a : {ls.dampS0, ls.dampS1, ls.dampCoef, ls.dampMix, ls.cd0, ls.cs0, ls.cd1, ls.cs1, ls.haasDelay,
                     ls.haasStep, ls.shL, ls.shR, ls.coefL, ls.coefR}) // unused lanes stay 0
        for (int i = 0; i < kStageLanes; i += 8)
            _mm256_store_ps(a + i, _mm256_setzero_ps());
    bool chorus = false;
    for (int v = 0; v < g; ++v) {
        loadStage(*voices[v], st[v]);
        ls.dampCoef[v] = st[v].dampCoef;
        ls.dampMix[v] = st[v].dampMix;
        if (st[v].chorus > 0.0f) { // the chorus delays only move while it sounds
            chorus = true;
            ls.cs0[v] = st[v].cs0;
            ls.cs1[v] = st[v].cs1;
        }
        ls.haasStep[v] = st[v].haasStep;
        ls.coefL[v] = st[v].coefL;
        ls.coefR[v] = st[v].coefR;
    }
    alignas(32) float zeros[kChunk];
    for (int i = 0; i < kChunk; i += 8)
        _mm256_store_ps(zeros + i, _mm256_setzero_ps());
    float* srcMid[kStageLanes];
    float* srcSide[kStageLanes];
    for (int v = 0; v < kStageLanes; ++v)
        srcMid[v] = srcSide[v] = zeros;
    const int halves = g > 8 ? 2 : 1;
    BankChunk bank[kStageLanes];

    for (int start = 0; start < len; start += kChunk) {
        const int n = len - start < kChunk ? len - start : kChunk;
        const int n8 = (n + 7) & ~7;
        for (int v = 0; v < g; ++v) {
            const int at = renderSources(*voices[v], true, bank[v], n);
            float* m = bank[v].mid + at;
            float* sd = bank[v].side + at;
            for (int i = n; i < n8; ++i)
                m[i] = sd[i] = 0.0f;
            srcMid[v] = m;
            srcSide[v] = sd;
        }

        // Delays a ring cannot serve this way (never in practice) take the sample loop. A
        // Haas delay that one step leaves as it is stays so all chunk long.
        bool fit = true, haasMoves = false;
        HaasSides sides[kStageLanes];
        float haasNow[kStageLanes];
        for (int v = 0; v < g; ++v) {
            const StageState& s = st[v];
            if (s.chorus > 0.0f)
                fit = fit && delaysFit(s.cd0, s.cs0, kChorusRingSize, n) && delaysFit(s.cd1, s.cs1, kChorusRingSize, n);
            fit = fit && haasFits(s.haasDelay, s.haasStep, n);
            sides[v] = haasSides(s, n);
            haasNow[v] = s.haasDelay + s.haasStep;
            haasMoves = haasMoves || std::memcmp(&haasNow[v], &s.haasDelay, sizeof(float)) != 0;
        }
        if (!fit) {
            for (int v = 0; v < g; ++v)
                stageAvx2(st[v], srcMid[v], srcSide[v], left + start, right + start, n);
            continue;
        }

        for (int v = 0; v < g; ++v) {
            ls.dampS0[v] = st[v].dampS0;
            ls.dampS1[v] = st[v].dampS1;
            ls.cd0[v] = st[v].cd0;
            ls.cd1[v] = st[v].cd1;
            ls.haasDelay[v] = st[v].haasDelay;
            ls.shL[v] = st[v].shL;
            ls.shR[v] = st[v].shR;
        }
        kStageGroup[halves - 1][chorus][haasMoves](st, ls, g, srcMid, srcSide, sides, haasNow, left + start,
                                                    right + start, n);
        for (int v = 0; v < g; ++v) {
            StageState& s = st[v];
            s.dampS0 = ls.dampS0[v];
            s.dampS1 = ls.dampS1[v];
            if (s.chorus > 0.0f) {
                s.cd0 = ls.cd0[v];
                s.cd1 = ls.cd1[v];
            }
            s.cw += static_cast<std::uint32_t>(n);
            s.haasDelay = haasMoves ? ls.haasDelay[v] : haasNow[v];
            s.hw = (s.hw + n) & (kHaasRingSize - 1);
            s.shL = ls.shL[v];
            s.shR = ls.shR[v];
        }
    }
    for (int v = 0; v < g; ++v)
        saveStage(*voices[v], st[v], len);
}
#endif

} // namespace

void renderVoice(Voice& v, float* left, float* right, int len) {
    [[maybe_unused]] const bool avx2 = voiceKernel() == VoiceKernel::Avx2;
    StageState st;
    loadStage(v, st);

    // The sources run over the whole chunk first, then the recursive stages (damping,
    // chorus, Haas delay and head shadow) sample by sample in one short loop.
    for (int start = 0; start < len; start += kChunk) {
        const int n = len - start < kChunk ? len - start : kChunk;
        BankChunk bank;
        const int at = renderSources(v, avx2, bank, n);
#ifdef LAKE_VOICE_AVX2
        if (avx2)
            stageAvx2(st, bank.mid + at, bank.side + at, left + start, right + start, n);
        else
#endif
            stageBase(st, bank.mid + at, bank.side + at, left + start, right + start, n);
    }
    saveStage(v, st, len);
}

constexpr int kGroupMinimumLength = 8;

void renderVoices(Voice* const* voices, int count, float* left, float* right, int len) {
#ifdef LAKE_VOICE_AVX2
    // Short slices (sample-accurate automation cuts blocks down to single frames) cost
    // less one voice at a time than the group's set-up; both give the same samples.
    if (voiceKernel() == VoiceKernel::Avx2 && len >= kGroupMinimumLength) {
        for (int first = 0; first < count; first += kStageLanes) {
            const int g = count - first < kStageLanes ? count - first : kStageLanes;
            renderGroupAvx2(voices + first, g, left, right, len);
        }
        return;
    }
#endif
    for (int k = 0; k < count; ++k)
        renderVoice(*voices[k], left, right, len);
}

} // namespace lake
