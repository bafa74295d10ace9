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

template <bool Chorus>
[[gnu::always_inline]] inline void stageSides(StageState& st, const float* mid, const float* side, float* outL,
                                              float* outR, int n) {
    // The delays of the chunk run monotonically from the first (exact) to the last, which
    // differs from d + n x step only by the rounding of n additions.
    const float first = st.haasDelay + st.haasStep;
    const float last = st.haasDelay + static_cast<float>(n) * st.haasStep;
    const float slack = 2.4e-7f * static_cast<float>(n + 1) *
                        ((st.haasDelay < 0.0f ? -st.haasDelay : st.haasDelay) +
                         static_cast<float>(n) * (st.haasStep < 0.0f ? -st.haasStep : st.haasStep));
    if (first >= 0.0f && last - slack >= 0.0f)
        stageLoop<Chorus, HaasSides::LeftOnly>(st, mid, side, outL, outR, n);
    else if (first <= 0.0f && last + slack <= 0.0f)
        stageLoop<Chorus, HaasSides::RightOnly>(st, mid, side, outL, outR, n);
    else
        stageLoop<Chorus, HaasSides::Both>(st, mid, side, outL, outR, n);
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

void renderVoice(Voice& v, float* left, float* right, int len) {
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

    // The sources run over the whole chunk first (the partials eight samples at a time),
    // then the recursive stages sample by sample in one short loop.
    for (int start = 0; start < len; start += kChunk) {
        const int n = len - start < kChunk ? len - start : kChunk;
        // 1. Partials.
        BankChunk bank;
        const int at = runBank(v, avx2, bank, n);
        float* mid = bank.mid + at;
        float* side = bank.side + at;

        // 2. Water layers.
        if (layers)
            v.layers.processBlock(mid, side, n);

        // 3. Paper Radio, until its tape is gone and its fade has ended.
        if (v.radio.sounding())
            v.radio.processBlock(mid, side, n);

        // 4 to 6. Damping, chorus and the stereo stage, sample by sample.
#ifdef LAKE_VOICE_AVX2
        if (avx2)
            stageAvx2(st, mid, side, left + start, right + start, n);
        else
#endif
            stageBase(st, mid, side, left + start, right + start, n);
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
