#include "engine/fx/space_reverb.h"

#include <algorithm>
#include <cmath>

namespace lake {

namespace {
// Recursive states and line contents below this are stored as exact zeros, so a decayed
// tail never turns into denormal arithmetic.
inline float flush(float v) { return std::fabs(v) < 1e-19f ? 0.0f : v; }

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
        l.state = 0.0f;
    }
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
    float st[kLines];
    float sum = 0.0f;
    for (int k = 0; k < kLines; ++k) {
        FeedbackLine& l = lines[k];
        float s = flush(l.state + damping * (l.buffer[static_cast<std::size_t>(l.position)] - l.state));
        l.state = s;
        st[k] = s;
        sum += s;
    }
    float h = -0.25f * sum;
    const float inj[kLines] = {dR, dL, -dR, -dL, dR, dL, -dR, -dL};
    // With zero input, allpass outputs and states, the allpasses wrote zeros too.
    bool zero = inL == 0.0f && inR == 0.0f && eL == 0.0f && eR == 0.0f && dL == 0.0f && dR == 0.0f &&
                tiltLeft == 0.0f && tiltRight == 0.0f;
    for (int k = 0; k < kLines; ++k) {
        FeedbackLine& l = lines[k];
        const float w = flush((st[k] + h) * g + inj[k]);
        l.buffer[static_cast<std::size_t>(l.position)] = w;
        zero = zero && w == 0.0f && st[k] == 0.0f;
        if (++l.position == static_cast<std::int32_t>(l.buffer.size()))
            l.position = 0;
    }
    silentRun = zero ? (silentRun < restLength ? silentRun + 1 : restLength) : 0;
    tapLeft = st[0] - st[2] + st[5] - st[7];
    tapRight = st[1] - st[3] + st[4] - st[6];
}

} // namespace lake
