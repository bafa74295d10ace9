#include "engine/params.h"
#include "engine/voice/stereo_stage.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

#include "engine/voice/control_tick.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_math.h"

namespace lake {

namespace {
inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// fastExp of two arguments at once, the same to the bit: both lanes of one vector run the
// operations of exp2d (arguments it would clamp go one by one).
inline void fastExpPair(float x0, float x1, float& y0, float& y1) {
#if defined(__x86_64__) && defined(__GNUC__)
    using namespace voice_math_detail;
    const double a0 = static_cast<double>(x0) * 1.4426950408889634;
    const double a1 = static_cast<double>(x1) * 1.4426950408889634;
    if (a0 > -1022.0 && a0 <= 1023.0 && a1 > -1022.0 && a1 <= 1023.0) {
        const D2 x = {a0, a1};
        // Truncation as roundToInt's conversion; exact in this range.
        const __m128i n = roundToInt2(x);
        const D2 p = expReduced((x - toD2(n)) * 0.69314718055994531);
        // 2^n from the exponent bits, n + 1023 being positive here.
        const __m128i e = _mm_add_epi32(n, _mm_set1_epi32(1023));
        const __m128i bits = _mm_slli_epi64(_mm_unpacklo_epi32(e, _mm_setzero_si128()), 52);
        const __m128d scale = _mm_castsi128_pd(bits);
        const D2 y = p * reinterpret_cast<const D2&>(scale);
        y0 = static_cast<float>(y[0]);
        y1 = static_cast<float>(y[1]);
        return;
    }
#endif
    y0 = fastExp(x0);
    y1 = fastExp(x1);
}
} // namespace

void setupStereoStage(Voice& v, const VoiceTickValues& t, const TickContext& c) {
    const float sr = c.sampleRate;
    const float n = static_cast<float>(c.interval);
    const float a = t.a;

    // Haas delay: up to 0.61 ms x pan, reached within one tick.
    v.haasStep = (0.00061f * sr * v.pan - v.haasDelay) / n;

    // Head shadow: the side the sound moves away from is darker.
    const float cutoff = 19000.0f - 17500.0f * v.pullDepth;
    const float cl = cutoff / (1.0f + 2.35f * (v.pan > 0.0f ? v.pan : 0.0f));
    const float cr = cutoff / (1.0f + 2.35f * (v.pan < 0.0f ? -v.pan : 0.0f));
    if (!(sameBits(cl, v.shadowMadeFrom[0]) && sameBits(cr, v.shadowMadeFrom[1]) && sameBits(sr, v.shadowMadeFrom[2]) &&
          sameBits(v.shadowCoefLeft, v.shadowMade[0]) && sameBits(v.shadowCoefRight, v.shadowMade[1]))) {
        float el, er;
        fastExpPair(-kTwoPi * cl / sr, -kTwoPi * cr / sr, el, er);
        v.shadowCoefLeft = 1.0f - el;
        v.shadowCoefRight = 1.0f - er;
        v.shadowMadeFrom[0] = cl;
        v.shadowMadeFrom[1] = cr;
        v.shadowMadeFrom[2] = sr;
        v.shadowMade[0] = v.shadowCoefLeft;
        v.shadowMade[1] = v.shadowCoefRight;
    }

    // Damping: the BASS stone darkens, more so low on the lake.
    const float yB = v.kindY[1];
    const float waterY = (*c.work)[ParamId::WaterY];
    v.dampMix += a * (clamp01(0.56f * clamp01(1.95f * (waterY - 0.54f)) + v.bass * (0.55f + 0.4f * yB)) - v.dampMix);
    float w = (1.15f + 1.6f * (1.0f - yB) + 0.56f * v.kindActivity[1]) * t.f / sr;
    v.dampCoef = 1.0f - fastExp(-kTwoPi * (w < 0.41f ? w : 0.41f));

    // Chorus: the CORE stone's two slowly moving taps.
    v.chorus += a * (clamp01(v.core * (0.7f + 0.21f * v.kindY[3] + 0.21f * v.kindActivity[3])) - v.chorus);
    if (v.core < 1e-5f && v.chorus < 1e-5f) {
        v.chorus = 0.0f;
        return;
    }
    const float rate = sr < 192000.0f ? sr : 192000.0f;
    double s1, c1, s2, c2;
    sinCos2(static_cast<double>(2.41f * v.age + v.phase), static_cast<double>(3.37f * v.age + v.phase + kPi), s1, c1,
            s2, c2);
    const float d1 = (0.0093f + 0.0023f * static_cast<float>(s1)) * rate;
    const float d2 = (0.0161f + 0.0023f * static_cast<float>(s2)) * rate;
    if (v.chorusWrite == 0) {
        v.chorusDelay[0] = d1;
        v.chorusDelay[1] = d2;
        v.chorusStep[0] = v.chorusStep[1] = 0.0f;
        return;
    }
    if (v.chorusDelay[0] == 0.0f)
        v.chorusDelay[0] = d1;
    if (v.chorusDelay[1] == 0.0f)
        v.chorusDelay[1] = d2;
    v.chorusStep[0] = (d1 - v.chorusDelay[0]) / n;
    v.chorusStep[1] = (d2 - v.chorusDelay[1]) / n;
}

} // namespace lake
