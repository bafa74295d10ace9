#include "engine/fx/space_reverb.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_SPACE_SSE 1
#endif

namespace lake {

namespace {
// Recursive states and line contents below this are stored as exact zeros, so a decayed
// tail never turns into denormal arithmetic.
inline float flush(float v) { return std::fabs(v) < 1e-19f ? 0.0f : v; }

#if LAKE_SPACE_SSE
// flush on four lanes: |v| below 1e-19 becomes +0, anything else (NaN too) stays.
inline __m128 flush4(__m128 v) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_andnot_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(1e-19f)), v);
}
#endif

constexpr float kAllpassGain = 0.61f;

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

void SpaceReverb::process(float inLeft, float inRight, float amount, float blend, float& tapLeft,
                          float& tapRight) {
    if (lines[0].buffer.empty()) { // not sized yet
        tapLeft = tapRight = 0.0f;
        return;
    }
    // Tilt: most of the energy below ~210 Hz stays out of the room.
    tiltLeft = flush(tiltLeft + tilt * (inLeft - tiltLeft));
    tiltRight = flush(tiltRight + tilt * (inRight - tiltRight));
    float aL = inLeft - 0.94f * tiltLeft;
    float aR = inRight - 0.94f * tiltRight;

    float inL = 0.34f * aL + 0.15f * aR;
    float inR = 0.15f * aL + 0.34f * aR;

    const float eL = allpassStep(allpasses[0], inL);
    const float eR = allpassStep(allpasses[1], inR);
    float dL = allpassStep(allpasses[2], eL);
    float dR = allpassStep(allpasses[3], eR);

    // At most 0.64 + 0.28 + 0.032 = 0.952 with the orthogonal mix: the network always decays.
    float g = 0.64f + 0.28f * amount + 0.032f * blend;
    alignas(16) float st[kLines];
    const float inj[kLines] = {dR, dL, -dR, -dL, dR, dL, -dR, -dL};
    // With zero input, allpass outputs and states, the allpasses wrote zeros too.
    bool zero = inL == 0.0f && inR == 0.0f && eL == 0.0f && eR == 0.0f && dL == 0.0f && dR == 0.0f &&
                tiltLeft == 0.0f && tiltRight == 0.0f;
#if LAKE_SPACE_SSE
    // The lines four at a time, each lane with the scalar operations; the sum stays in
    // line order.
    const auto at = [this](int k) { return lines[k].buffer[static_cast<std::size_t>(lines[k].position)]; };
    const __m128 damp = _mm_set1_ps(damping);
    const __m128 s0 = _mm_load_ps(states);
    const __m128 s1 = _mm_load_ps(states + 4);
    const __m128 n0 = flush4(_mm_add_ps(s0, _mm_mul_ps(damp, _mm_sub_ps(_mm_setr_ps(at(0), at(1), at(2), at(3)), s0))));
    const __m128 n1 = flush4(_mm_add_ps(s1, _mm_mul_ps(damp, _mm_sub_ps(_mm_setr_ps(at(4), at(5), at(6), at(7)), s1))));
    _mm_store_ps(states, n0);
    _mm_store_ps(states + 4, n1);
    _mm_store_ps(st, n0);
    _mm_store_ps(st + 4, n1);
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k)
        sum += st[k];
    const __m128 h = _mm_set1_ps(-0.25f * sum);
    const __m128 gv = _mm_set1_ps(g);
    const __m128 w0 = flush4(_mm_add_ps(_mm_mul_ps(_mm_add_ps(n0, h), gv), _mm_loadu_ps(inj)));
    const __m128 w1 = flush4(_mm_add_ps(_mm_mul_ps(_mm_add_ps(n1, h), gv), _mm_loadu_ps(inj + 4)));
    const __m128 none = _mm_setzero_ps();
    const __m128 allZero = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(w0, none), _mm_cmpeq_ps(n0, none)),
                                      _mm_and_ps(_mm_cmpeq_ps(w1, none), _mm_cmpeq_ps(n1, none)));
    zero = zero && _mm_movemask_ps(allZero) == 0xf;
    alignas(16) float w[kLines];
    _mm_store_ps(w, w0);
    _mm_store_ps(w + 4, w1);
    for (int k = 0; k < kLines; ++k) {
        FeedbackLine& l = lines[k];
        l.buffer[static_cast<std::size_t>(l.position)] = w[k];
        if (++l.position == static_cast<std::int32_t>(l.buffer.size()))
            l.position = 0;
    }
#else
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k) {
        FeedbackLine& l = lines[k];
        float s = flush(states[k] + damping * (l.buffer[static_cast<std::size_t>(l.position)] - states[k]));
        states[k] = s;
        st[k] = s;
        sum += s;
    }
    float h = -0.25f * sum;
    for (int k = 0; k < kLines; ++k) {
        FeedbackLine& l = lines[k];
        const float w = flush((st[k] + h) * g + inj[k]);
        l.buffer[static_cast<std::size_t>(l.position)] = w;
        zero = zero && w == 0.0f && st[k] == 0.0f;
        if (++l.position == static_cast<std::int32_t>(l.buffer.size()))
            l.position = 0;
    }
#endif
    silentRun = zero ? (silentRun < restLength ? silentRun + 1 : restLength) : 0;
    tapLeft = st[0] - st[2] + st[5] - st[7];
    tapRight = st[1] - st[3] + st[4] - st[6];
}

} // namespace lake
