#include "engine/fx/space_reverb.h"
#include "engine/fx/fx_lines.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_SPACE_SSE 1
#endif

namespace lake {

namespace {

constexpr float kAllpassGain = 0.61f;

// allpassStep on in[0..len) to out[0..len), in runs in which the line does not wrap.
inline void allpassRun(SpaceReverb::AllpassLine& a, const float* in, float* out, int len) {
    lake::allpassRun(a, kAllpassGain, in, out, len);
}

inline float allpassStep(SpaceReverb::AllpassLine& a, float u) {
    float* line = a.buffer.data();
    std::int32_t i = a.position;
    float y = line[i] - kAllpassGain * u;
    line[i] = flush(u + kAllpassGain * y);
    if (++i == static_cast<std::int32_t>(a.buffer.size()))
        i = 0;
    a.position = i;
    return y;
}
} // namespace

std::int32_t SpaceReverb::lineLength(float seconds, float rate) {
    std::int32_t n = static_cast<std::int32_t>(seconds * rate) | 1;
    return n < 4 ? 3 : n;
}

void SpaceReverb::setSampleRate(float rate) {
    for (int k = 0; k < kLines; ++k)
        lines[k].buffer.assign(static_cast<std::size_t>(lineLength(kSpaceLineSeconds[k], rate)), 0.0f);
    for (int k = 0; k < kAllpasses; ++k)
        allpasses[k].buffer.assign(static_cast<std::size_t>(lineLength(kSpaceAllpassSeconds[k], rate)), 0.0f);
    restLength = 0;
    for (const FeedbackLine& l : lines)
        restLength = std::max(restLength, static_cast<std::int32_t>(l.buffer.size()));
    for (const AllpassLine& a : allpasses)
        restLength = std::max(restLength, static_cast<std::int32_t>(a.buffer.size()));
    damping = 1.0f - std::exp(-38955.75f / rate);
    tilt = 1.0f - std::exp(-1319.469f / rate);
    reset();
}

void SpaceReverb::reset() {
    for (FeedbackLine& l : lines) {
        std::fill(l.buffer.begin(), l.buffer.end(), 0.0f);
        l.position = 0;
    }
    for (float& st : states)
        st = 0.0f;
    for (AllpassLine& a : allpasses) {
        std::fill(a.buffer.begin(), a.buffer.end(), 0.0f);
        a.position = 0;
    }
    tiltLeft = 0.0f;
    tiltRight = 0.0f;
    silentRun = restLength;
}

namespace {
// (position + n) mod size, without a division for the short skips of a block's slices.
inline std::int32_t advanced(std::int32_t position, int n, std::size_t size) {
    const auto length = static_cast<std::int64_t>(size);
    std::int64_t p = position + static_cast<std::int64_t>(n);
    if (n >= length)
        p %= length;
    else if (p >= length)
        p -= length;
    return static_cast<std::int32_t>(p);
}
} // namespace

void SpaceReverb::skipSilence(int n) {
    if (n <= 0 || lines[0].buffer.empty())
        return;
    for (FeedbackLine& l : lines)
        l.position = advanced(l.position, n, l.buffer.size());
    for (AllpassLine& a : allpasses)
        a.position = advanced(a.position, n, a.buffer.size());
}

namespace {

// The tilt and the cross-mix of one input pair.
inline void tiltIn(SpaceReverb& r, float inLeft, float inRight, float& inL, float& inR) {
    // Tilt: most of the energy below ~210 Hz stays out of the room.
    r.tiltLeft = flush(r.tiltLeft + r.tilt * (inLeft - r.tiltLeft));
    r.tiltRight = flush(r.tiltRight + r.tilt * (inRight - r.tiltRight));
    float aL = inLeft - 0.94f * r.tiltLeft;
    float aR = inRight - 0.94f * r.tiltRight;

    inL = 0.34f * aL + 0.15f * aR;
    inR = 0.15f * aL + 0.34f * aR;
}



// The feedback network on the diffused pair; zero: whether the input side was all zero,
// and on return whether everything written or kept was.
template <class Lines>
inline void network(SpaceReverb& r, const Lines& lines, float dL, float dR, float amount, float blend, bool zero,
                    float& tapLeft, float& tapRight) {
    constexpr int kLines = SpaceReverb::kLines;
    float* states = r.states;
    // At most 0.64 + 0.28 + 0.032 = 0.952 with the orthogonal mix: the network always decays.
    float g = 0.64f + 0.28f * amount + 0.032f * blend;
    alignas(16) float st[kLines];
#if LAKE_SPACE_SSE
    // The injections are built in registers: a vector load of scalars just stored would
    // wait for them to leave the store queue.
    const __m128 inj = _mm_setr_ps(dR, dL, -dR, -dL);
    // The lines four at a time, each lane with the scalar operations; the sum stays in
    // line order.
    const __m128 damp = _mm_set1_ps(r.damping);
    const __m128 s0 = _mm_load_ps(states);
    const __m128 s1 = _mm_load_ps(states + 4);
    const __m128 n0 = flush4(_mm_add_ps(
        s0, _mm_mul_ps(damp, _mm_sub_ps(_mm_setr_ps(lines.read(0), lines.read(1), lines.read(2), lines.read(3)), s0))));
    const __m128 n1 = flush4(_mm_add_ps(
        s1, _mm_mul_ps(damp, _mm_sub_ps(_mm_setr_ps(lines.read(4), lines.read(5), lines.read(6), lines.read(7)), s1))));
    _mm_store_ps(states, n0);
    _mm_store_ps(states + 4, n1);
    _mm_store_ps(st, n0);
    _mm_store_ps(st + 4, n1);
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k)
        sum += st[k];
    const __m128 h = _mm_set1_ps(-0.25f * sum);
    const __m128 gv = _mm_set1_ps(g);
    const __m128 w0 = flush4(_mm_add_ps(_mm_mul_ps(_mm_add_ps(n0, h), gv), inj));
    const __m128 w1 = flush4(_mm_add_ps(_mm_mul_ps(_mm_add_ps(n1, h), gv), inj));
    const __m128 none = _mm_setzero_ps();
    const __m128 allZero = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(w0, none), _mm_cmpeq_ps(n0, none)),
                                      _mm_and_ps(_mm_cmpeq_ps(w1, none), _mm_cmpeq_ps(n1, none)));
    zero = zero && _mm_movemask_ps(allZero) == 0xf;
    alignas(16) float w[kLines];
    _mm_store_ps(w, w0);
    _mm_store_ps(w + 4, w1);
    for (int k = 0; k < kLines; ++k)
        lines.write(k, w[k]);
#else
    const float inj[kLines] = {dR, dL, -dR, -dL, dR, dL, -dR, -dL};
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k) {
        float s = flush(states[k] + r.damping * (lines.read(k) - states[k]));
        states[k] = s;
        st[k] = s;
        sum += s;
    }
    float h = -0.25f * sum;
    for (int k = 0; k < kLines; ++k) {
        const float w = flush((st[k] + h) * g + inj[k]);
        lines.write(k, w);
        zero = zero && w == 0.0f && st[k] == 0.0f;
    }
#endif
    r.silentRun = zero ? (r.silentRun < r.restLength ? r.silentRun + 1 : r.restLength) : 0;
    tapLeft = st[0] - st[2] + st[5] - st[7];
    tapRight = st[1] - st[3] + st[4] - st[6];
}

// The rest of network on one sample of a run in which no line wraps, from its damped
// reads st: the mix, the write-back, the rest count and the taps.
inline void mixOne(SpaceReverb& r, float* const* at, int j, const float* st, float dL, float dR, float amount,
                   float blend, bool zero, float& tapLeft, float& tapRight) {
    constexpr int kLines = SpaceReverb::kLines;
    const float g = 0.64f + 0.28f * amount + 0.032f * blend;
    const float inj[kLines] = {dR, dL, -dR, -dL, dR, dL, -dR, -dL};
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k)
        sum += st[k];
    const float h = -0.25f * sum;
    for (int k = 0; k < kLines; ++k) {
        const float w = flush((st[k] + h) * g + inj[k]);
        at[k][j] = w;
        zero = zero && w == 0.0f && st[k] == 0.0f;
    }
    r.silentRun = zero ? (r.silentRun < r.restLength ? r.silentRun + 1 : r.restLength) : 0;
    tapLeft = st[0] - st[2] + st[5] - st[7];
    tapRight = st[1] - st[3] + st[4] - st[6];
}

#if LAKE_SPACE_SSE
// mixOne on four samples j..j+3 with the samples as lanes, each lane with the scalar
// operations in their order; values holds their damped reads, eight a sample. inZero: the
// lanes whose input side was all zero.
inline void mixFour(SpaceReverb& r, float* const* at, int j, const float* values, const float* dL, const float* dR,
                    const float* amount, const float* blend, __m128 inZero, float* tapLeft, float* tapRight) {
    __m128 l0 = _mm_load_ps(values), h0 = _mm_load_ps(values + 4);
    __m128 l1 = _mm_load_ps(values + 8), h1 = _mm_load_ps(values + 12);
    __m128 l2 = _mm_load_ps(values + 16), h2 = _mm_load_ps(values + 20);
    __m128 l3 = _mm_load_ps(values + 24), h3 = _mm_load_ps(values + 28);
    // One vector per line, four samples each.
    _MM_TRANSPOSE4_PS(l0, l1, l2, l3);
    _MM_TRANSPOSE4_PS(h0, h1, h2, h3);
    const __m128 st[SpaceReverb::kLines] = {l0, l1, l2, l3, h0, h1, h2, h3};
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < SpaceReverb::kLines; ++k)
        sum = _mm_add_ps(sum, st[k]);
    const __m128 h = _mm_mul_ps(_mm_set1_ps(-0.25f), sum);
    const __m128 g = _mm_add_ps(_mm_add_ps(_mm_set1_ps(0.64f), _mm_mul_ps(_mm_set1_ps(0.28f), _mm_loadu_ps(amount))),
                                _mm_mul_ps(_mm_set1_ps(0.032f), _mm_loadu_ps(blend)));
    const __m128 vL = _mm_loadu_ps(dL), vR = _mm_loadu_ps(dR);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 inj[4] = {vR, vL, _mm_xor_ps(vR, sign), _mm_xor_ps(vL, sign)};
    const __m128 none = _mm_setzero_ps();
    __m128 allZero = inZero;
    for (int k = 0; k < SpaceReverb::kLines; ++k) {
        const __m128 w = flush4(_mm_add_ps(_mm_mul_ps(_mm_add_ps(st[k], h), g), inj[k & 3]));
        _mm_storeu_ps(at[k] + j, w);
        allZero = _mm_and_ps(allZero, _mm_and_ps(_mm_cmpeq_ps(w, none), _mm_cmpeq_ps(st[k], none)));
    }
    const int zeros = _mm_movemask_ps(allZero);
    for (int i = 0; i < 4; ++i)
        r.silentRun = (zeros >> i) & 1 ? (r.silentRun < r.restLength ? r.silentRun + 1 : r.restLength) : 0;
    _mm_storeu_ps(tapLeft, _mm_sub_ps(_mm_add_ps(_mm_sub_ps(l0, l2), h1), h3));
    _mm_storeu_ps(tapRight, _mm_sub_ps(_mm_add_ps(_mm_sub_ps(l1, l3), h0), h2));
}
#endif

} // namespace

void SpaceReverb::process(float inLeft, float inRight, float amount, float blend, float& tapLeft,
                          float& tapRight) {
    if (lines[0].buffer.empty()) { // not sized yet
        tapLeft = tapRight = 0.0f;
        return;
    }
    float inL, inR;
    tiltIn(*this, inLeft, inRight, inL, inR);

    const float eL = allpassStep(allpasses[0], inL);
    const float eR = allpassStep(allpasses[1], inR);
    float dL = allpassStep(allpasses[2], eL);
    float dR = allpassStep(allpasses[3], eR);

    // With zero input, allpass outputs and states, the allpasses wrote zeros too.
    bool zero = inL == 0.0f && inR == 0.0f && eL == 0.0f && eR == 0.0f && dL == 0.0f && dR == 0.0f &&
                tiltLeft == 0.0f && tiltRight == 0.0f;
    network(*this, LinesAtPositions{lines}, dL, dR, amount, blend, zero, tapLeft, tapRight);
}

void SpaceReverb::processBlock(const float* inLeft, const float* inRight, const float* amount, const float* blend,
                               float* tapLeft, float* tapRight, int count) {
    if (lines[0].buffer.empty()) { // not sized yet
        for (int n = 0; n < count; ++n)
            tapLeft[n] = tapRight[n] = 0.0f;
        return;
    }
    // Stage by stage over a chunk: each stage keeps its own state and only feeds the ones
    // after it, so every value meets the operations of process in the same order. The lines
    // are longer than a chunk, so their reads for it are known before it starts: their
    // damping runs in the tilt's loop, two independent recursions side by side.
    constexpr int kChunk = 64;
    alignas(16) float inL[kChunk], inR[kChunk], eL[kChunk], eR[kChunk], dL[kChunk], dR[kChunk];
    alignas(16) float tiltsL[kChunk], tiltsR[kChunk];
    alignas(16) float values[kLines * kChunk];
    for (int from = 0; from < count; from += kChunk) {
        const int len = count - from < kChunk ? count - from : kChunk;
        readLinesAhead(lines, values, len);
#if LAKE_SPACE_SSE
        {
            // The tilt with the channels in lanes 0 and 1, the damping with the lines as
            // lanes, each lane with the scalar operations.
            __m128 t = _mm_setr_ps(tiltLeft, tiltRight, 0.0f, 0.0f);
            const __m128 tc = _mm_set1_ps(tilt), keep = _mm_set1_ps(0.94f);
            const __m128 own = _mm_set1_ps(0.34f), other = _mm_set1_ps(0.15f);
            const __m128 damp = _mm_set1_ps(damping);
            __m128 s0 = _mm_load_ps(states), s1 = _mm_load_ps(states + 4);
            for (int n = 0; n < len; ++n) {
                const __m128 in = _mm_unpacklo_ps(_mm_load_ss(inLeft + from + n), _mm_load_ss(inRight + from + n));
                t = flush4(_mm_add_ps(t, _mm_mul_ps(tc, _mm_sub_ps(in, t))));
                const __m128 a = _mm_sub_ps(in, _mm_mul_ps(keep, t));
                const __m128 mixed = _mm_add_ps(_mm_mul_ps(own, a), _mm_mul_ps(other, _mm_shuffle_ps(a, a, 0xe1)));
                _mm_store_ss(inL + n, mixed);
                _mm_store_ss(inR + n, _mm_shuffle_ps(mixed, mixed, 1));
                _mm_store_ss(tiltsL + n, t);
                _mm_store_ss(tiltsR + n, _mm_shuffle_ps(t, t, 1));
                float* const e = values + kLines * n;
                s0 = flush4(_mm_add_ps(s0, _mm_mul_ps(damp, _mm_sub_ps(_mm_load_ps(e), s0))));
                s1 = flush4(_mm_add_ps(s1, _mm_mul_ps(damp, _mm_sub_ps(_mm_load_ps(e + 4), s1))));
                _mm_store_ps(e, s0);
                _mm_store_ps(e + 4, s1);
            }
            _mm_store_ps(states, s0);
            _mm_store_ps(states + 4, s1);
            alignas(16) float both[4];
            _mm_store_ps(both, t);
            tiltLeft = both[0];
            tiltRight = both[1];
        }
#else
        for (int n = 0; n < len; ++n) {
            tiltIn(*this, inLeft[from + n], inRight[from + n], inL[n], inR[n]);
            tiltsL[n] = tiltLeft;
            tiltsR[n] = tiltRight;
            float* const e = values + kLines * n;
            for (int k = 0; k < kLines; ++k)
                e[k] = states[k] = flush(states[k] + damping * (e[k] - states[k]));
        }
#endif
        allpassRun(allpasses[0], inL, eL, len);
        allpassRun(allpasses[1], inR, eR, len);
        allpassRun(allpasses[2], eL, dL, len);
        allpassRun(allpasses[3], eR, dR, len);
        // The mix and write-back in runs in which no line wraps: no position to move per sample.
        for (int n = 0; n < len;) {
            float* at[kLines];
            const int run = runWithoutWrap(lines, len - n, at);
            int j = 0;
#if LAKE_SPACE_SSE
            const __m128 none = _mm_setzero_ps();
            for (; j + 4 <= run; j += 4, n += 4) {
                __m128 inZero = _mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(inL + n), none),
                                           _mm_cmpeq_ps(_mm_loadu_ps(inR + n), none));
                inZero = _mm_and_ps(inZero, _mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(eL + n), none),
                                                       _mm_cmpeq_ps(_mm_loadu_ps(eR + n), none)));
                inZero = _mm_and_ps(inZero, _mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(dL + n), none),
                                                       _mm_cmpeq_ps(_mm_loadu_ps(dR + n), none)));
                inZero = _mm_and_ps(inZero, _mm_and_ps(_mm_cmpeq_ps(_mm_loadu_ps(tiltsL + n), none),
                                                       _mm_cmpeq_ps(_mm_loadu_ps(tiltsR + n), none)));
                mixFour(*this, at, j, values + kLines * n, dL + n, dR + n, amount + from + n, blend + from + n, inZero,
                        tapLeft + from + n, tapRight + from + n);
            }
#endif
            for (; j < run; ++j, ++n) {
                const bool zero = inL[n] == 0.0f && inR[n] == 0.0f && eL[n] == 0.0f && eR[n] == 0.0f &&
                                  dL[n] == 0.0f && dR[n] == 0.0f && tiltsL[n] == 0.0f && tiltsR[n] == 0.0f;
                mixOne(*this, at, j, values + kLines * n, dL[n], dR[n], amount[from + n], blend[from + n], zero,
                       tapLeft[from + n], tapRight[from + n]);
            }
            moveOn(lines, run);
        }
    }
}

} // namespace lake
