#include "engine/fx/output_chain.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/water/drops.h"
#include "engine/engine_core.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LAKE_OUTPUT_SSE 1
#endif

namespace lake {

namespace {

// One step of a smoother towards its target, snapping to it when closer than snap (settled
// smoothers would otherwise creep into denormal numbers).
inline float smootherStep(float x, float target, float coef, float snap) {
    x += coef * (target - x);
    return std::fabs(x - target) < snap ? target : x;
}

// The step leaves the value where it is: a settled smoother, even one stuck a rounding step
// short of its target.
inline bool smootherStill(float x, float target, float coef, float snap) {
    return smootherStep(x, target, coef, snap) == x;
}

// The step gives back the same bits: then every later step does too.
inline bool stepKeeps(float x, float target, float coef, float snap) {
    return std::bit_cast<std::uint32_t>(smootherStep(x, target, coef, snap)) == std::bit_cast<std::uint32_t>(x);
}

// A de-click tail that its decay step leaves as it is (+0).
inline bool tailsStill(float tail, float coef) {
    float t = tail * coef;
    if (std::fabs(t) < 1e-15f)
        t = 0.0f;
    return std::bit_cast<std::uint32_t>(t) == std::bit_cast<std::uint32_t>(tail);
}

// std::fmax without the library call: a NaN loses to a number, and on a tie the second
// argument is returned, as the x86-64 C library does (maxss).
inline float maxOf(float a, float b) { return (a > b || b != b) ? a : b; }

#if LAKE_OUTPUT_SSE
// softClip on four lanes, each with its operations: the bounds as min and max with the
// bound first, so a NaN passes through as in the scalar comparisons.
inline __m128 softClip4(__m128 y) {
    y = _mm_max_ps(_mm_set1_ps(-1000.0f), _mm_min_ps(_mm_set1_ps(1000.0f), y));
    return _mm_div_ps(_mm_mul_ps(_mm_set1_ps(0.964f), y),
                      _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(y, y), _mm_set1_ps(1.0f))));
}
#endif

// Loudness compensation for a loud echo, a hot candle and the long reverb.
inline float loudnessGain(float echo, float mix, float x, float y, float blend, float level) {
    float t = smoothstep01((echo - 0.76f) / 0.24f) +
              mix * (smoothstep01((x - 0.72f) / 0.28f) + smoothstep01(((1.0f - y) - 0.78f) / 0.22f)) + blend;
    float g = 2.1f * level * level;
    if (t > 1.0f)
        g /= 1.0f + 0.17f * (t - 1.0f);
    return g;
}

#if LAKE_OUTPUT_SSE
// smoothstep01 on four lanes: the clamp sends NaN to 0 as the comparisons do.
inline __m128 smoothstep4(__m128 u) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 below = _mm_cmplt_ps(u, one);
    const __m128 c = _mm_and_ps(_mm_cmpgt_ps(u, _mm_setzero_ps()),
                                _mm_or_ps(_mm_and_ps(below, u), _mm_andnot_ps(below, one)));
    return _mm_mul_ps(_mm_mul_ps(c, c), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_set1_ps(2.0f), c)));
}

// loudnessGain on four lanes, each with its operations.
inline __m128 loudnessGain4(__m128 echo, __m128 mix, __m128 x, __m128 y, __m128 blend, __m128 level) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 se = smoothstep4(_mm_div_ps(_mm_sub_ps(echo, _mm_set1_ps(0.76f)), _mm_set1_ps(0.24f)));
    const __m128 sx = smoothstep4(_mm_div_ps(_mm_sub_ps(x, _mm_set1_ps(0.72f)), _mm_set1_ps(0.28f)));
    const __m128 sy =
        smoothstep4(_mm_div_ps(_mm_sub_ps(_mm_sub_ps(one, y), _mm_set1_ps(0.78f)), _mm_set1_ps(0.22f)));
    const __m128 t = _mm_add_ps(_mm_add_ps(se, _mm_mul_ps(mix, _mm_add_ps(sx, sy))), blend);
    const __m128 g = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(2.1f), level), level);
    const __m128 eased = _mm_div_ps(g, _mm_add_ps(one, _mm_mul_ps(_mm_set1_ps(0.17f), _mm_sub_ps(t, one))));
    const __m128 over = _mm_cmpgt_ps(t, one);
    return _mm_or_ps(_mm_and_ps(over, eased), _mm_andnot_ps(over, g));
}
#endif

} // namespace

void renderOutput(EngineCore& core, float* left, float* right, int len, const Params& blockParams, const Params& p,
                  float blendTarget) {
    renderDrops(core.drops, kDropCount, left, right, len);

    const float c140 = core.smoothCoef;
    const float c82 = core.expressionCoef;
    const float tailCoef = core.tailCoef;
    const float meterCoef = core.meterCoef;
    const float expression = p[ParamId::Expression];
    const float mpd = core.meanPullDepth;
    const float spaceTarget = clamp01((0.77f + 0.36f * mpd) * p[ParamId::Space] + 0.32f * mpd);
    const float levelTarget = decodeToggle(p[ParamId::Bypass]) ? 0.0f : p[ParamId::Level];
    const float bassDip = 1.0f - 0.23f * core.meanBass;

    // The candle follows its own path while that runs, else the main path when the main
    // path drives it.
    const Transport& tr = core.transport;
    bool followPath;
    PointXY path;
    if (tr.fxPath.length != 0) {
        followPath = true;
        path = tr.fxPath.position;
    } else {
        followPath = tr.mainTarget == static_cast<int>(PathTarget::Fx);
        path = {tr.mainPath.x, tr.mainPath.y};
    }

    float tailL = core.tailLeft, tailR = core.tailRight;
    float level = core.levelState, space = core.spaceState, blend = core.spaceBlend;
    float eg = core.expressionGain;
    float meterL = core.meterLeft, meterR = core.meterRight;
    CandleFx& candle = core.candle;
    Echo& echo = core.echo;
    SpaceReverb& reverb = core.space;

    // At rest: silence in, nothing left in the tails, and the candle, the echo and the
    // reverb at rest (see theirs). Every sample would come out as +0 (the gains, the dry and
    // wet shares are never negative), so only the smoothers, the meters' decay and the
    // effects' positions and counters are moved on.
    bool rest = false;
    if (core.skipAtRest && tailL == 0.0f && tailR == 0.0f && reverb.atRest() && echo.atRest() && candle.atRest()) {
        rest = true;
        for (int n = 0; n < len; ++n)
            rest = rest && left[n] == 0.0f && right[n] == 0.0f;
    }
    if (rest) {
        for (int n = 0; n < len; ++n) {
            left[n] = 0.0f;
            right[n] = 0.0f;
        }
        const bool settled = meterL == 0.0f && meterR == 0.0f && smootherStill(space, spaceTarget, c140, 1e-12f) &&
                             smootherStill(level, levelTarget, c140, 1e-12f) &&
                             smootherStill(eg, expression, c82, 2e-6f) && smootherStill(blend, blendTarget, c140, 1e-5f);
        if (!settled) {
            // The same steps as in the loop below.
            for (int n = 0; n < len; ++n) {
                space = smootherStep(space, spaceTarget, c140, 1e-12f);
                level = smootherStep(level, levelTarget, c140, 1e-12f);
                eg = smootherStep(eg, expression, c82, 2e-6f);
                blend = smootherStep(blend, blendTarget, c140, 1e-5f);
                meterL = maxOf(0.0f, meterL * meterCoef);
                meterR = maxOf(0.0f, meterR * meterCoef);
                if (meterL < 1e-19f)
                    meterL = 0.0f;
                if (meterR < 1e-19f)
                    meterR = 0.0f;
            }
        }
        candle.skipSilence(len, blockParams, followPath, path);
        echo.skipSilence(len);
        reverb.skipSilence(len);
        core.restSlices += 1u;
    } else {
        bool gainKnown = false;
        float gainEcho = 0.0f, gainMix = 0.0f, gainX = 0.0f, gainY = 0.0f, gainBlend = 0.0f, gainLevel = 0.0f;
        float g = 0.0f;
        // Each stage runs over a chunk before the next takes it, so the processor can overlap
        // one sample's work with the next sample's instead of waiting on the stage before.
        // Every value meets the same operations in the same order as sample by sample.
        constexpr int kChunk = 64;
        alignas(16) float beforeL[kChunk], beforeR[kChunk], spaceAt[kChunk], levelAt[kChunk];
        alignas(16) float mixAt[kChunk], xAt[kChunk], yAt[kChunk], echoAt[kChunk];
        alignas(16) float blendAt[kChunk], amtAt[kChunk], tapAtL[kChunk], tapAtR[kChunk], gainAt[kChunk];
        for (int from = 0; from < len; from += kChunk) {
            const int count = len - from < kChunk ? len - from : kChunk;
            float* const cl = left + from;
            float* const cr = right + from;
            // Settled smoothers and spent tails (a step would leave them as they are, to the
            // bit) keep their values for the whole chunk: only the input is scaled.
            const bool still = tailsStill(tailL, tailCoef) && tailsStill(tailR, tailCoef) &&
                               stepKeeps(space, spaceTarget, c140, 1e-12f) &&
                               stepKeeps(level, levelTarget, c140, 1e-12f) && stepKeeps(eg, expression, c82, 2e-6f);
            // The blend's smoother steps in the smoothers' loop: independent recursions side
            // by side (it feeds only the reverb and the gain, after the candle and the echo).
            const bool blendStill = stepKeeps(blend, blendTarget, c140, 1e-5f);
            for (int n = 0; still && n < count; ++n) {
                const float xL = (cl[n] + tailL) * eg;
                const float xR = (cr[n] + tailR) * eg;
                spaceAt[n] = space;
                levelAt[n] = level;
                cl[n] = beforeL[n] = xL;
                cr[n] = beforeR[n] = xR;
            }
            for (int n = 0; !still && n < count; ++n) {
                float xL = cl[n] + tailL;
                float xR = cr[n] + tailR;
                tailL *= tailCoef;
                tailR *= tailCoef;
                if (std::fabs(tailL) < 1e-15f)
                    tailL = 0.0f;
                if (std::fabs(tailR) < 1e-15f)
                    tailR = 0.0f;

                space = smootherStep(space, spaceTarget, c140, 1e-12f);
                level = smootherStep(level, levelTarget, c140, 1e-12f);
                eg = smootherStep(eg, expression, c82, 2e-6f);
                spaceAt[n] = space;
                levelAt[n] = level;
                xL *= eg;
                xR *= eg;
                cl[n] = beforeL[n] = xL;
                cr[n] = beforeR[n] = xR;
                if (!blendStill)
                    blend = smootherStep(blend, blendTarget, c140, 1e-5f);
                blendAt[n] = blend;
                amtAt[n] = bassDip * space;
            }
            for (int n = 0; still && n < count; ++n) {
                if (!blendStill)
                    blend = smootherStep(blend, blendTarget, c140, 1e-5f);
                blendAt[n] = blend;
                amtAt[n] = bassDip * spaceAt[n];
            }
            candle.processBlock(cl, cr, count, blockParams, followPath, path, mixAt, xAt, yAt);
            int k = 0;
#if LAKE_OUTPUT_SSE
            {
                // The largest change four lanes at a time: what the loop below keeps is the
                // largest of the meter and the changes it compares, a change that is NaN or
                // whose mix is not above 0 never taken (such lanes become -inf here). Every
                // change is at least +0, so no tie between zeros of two signs decides.
                const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
                const __m128 never = _mm_set1_ps(-std::numeric_limits<float>::infinity());
                __m128 most = never;
                for (; k + 4 <= count; k += 4) {
                    const __m128 a = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(cl + k), _mm_load_ps(beforeL + k)), magnitude);
                    const __m128 b = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(cr + k), _mm_load_ps(beforeR + k)), magnitude);
                    // maxOf(a, b).
                    const __m128 takeA = _mm_or_ps(_mm_cmpgt_ps(a, b), _mm_cmpunord_ps(b, b));
                    const __m128 m = _mm_or_ps(_mm_and_ps(takeA, a), _mm_andnot_ps(takeA, b));
                    const __m128 counts = _mm_and_ps(_mm_cmpgt_ps(_mm_load_ps(mixAt + k), _mm_setzero_ps()),
                                                     _mm_cmpord_ps(m, m));
                    most = _mm_max_ps(most, _mm_or_ps(_mm_and_ps(counts, m), _mm_andnot_ps(counts, never)));
                }
                alignas(16) float lanes[4];
                _mm_store_ps(lanes, most);
                for (float v : lanes)
                    if (v > candle.meter)
                        candle.meter = v;
            }
#endif
            for (int n = k; n < count; ++n)
                if (mixAt[n] > 0.0f) {
                    float m = maxOf(std::fabs(cl[n] - beforeL[n]), std::fabs(cr[n] - beforeR[n]));
                    if (m > candle.meter)
                        candle.meter = m;
                }
            echo.processBlock(cl, cr, count, echoAt);
            reverb.processBlock(cl, cr, amtAt, blendAt, tapAtL, tapAtR, count);
            // The loudness compensation, then the soft clip four samples at a time, then the
            // meters (a recursion) one by one.
            // Inputs that all stayed at the gain's for the whole chunk leave it as it is.
            bool gainSame = gainKnown;
            int same = 0;
#if LAKE_OUTPUT_SSE
            {
                const __m128 e = _mm_set1_ps(gainEcho), mx = _mm_set1_ps(gainMix), gx = _mm_set1_ps(gainX);
                const __m128 gy = _mm_set1_ps(gainY), gb = _mm_set1_ps(gainBlend), gl = _mm_set1_ps(gainLevel);
                for (; gainSame && same + 4 <= count; same += 4) {
                    __m128 eq = _mm_and_ps(_mm_cmpeq_ps(_mm_load_ps(echoAt + same), e),
                                           _mm_cmpeq_ps(_mm_load_ps(mixAt + same), mx));
                    eq = _mm_and_ps(eq, _mm_and_ps(_mm_cmpeq_ps(_mm_load_ps(xAt + same), gx),
                                                   _mm_cmpeq_ps(_mm_load_ps(yAt + same), gy)));
                    eq = _mm_and_ps(eq, _mm_and_ps(_mm_cmpeq_ps(_mm_load_ps(blendAt + same), gb),
                                                   _mm_cmpeq_ps(_mm_load_ps(levelAt + same), gl)));
                    gainSame = _mm_movemask_ps(eq) == 0xf;
                }
            }
#endif
            for (; gainSame && same < count; ++same)
                gainSame = !(echoAt[same] != gainEcho || mixAt[same] != gainMix || xAt[same] != gainX ||
                             yAt[same] != gainY || blendAt[same] != gainBlend || levelAt[same] != gainLevel);
            for (int n = 0; gainSame && n < count; ++n)
                gainAt[n] = g;
            if (!gainSame) {
                // A sample whose inputs equal those the gain was last formed from (as the
                // comparisons see them: zeros of either sign alike) would get the same bits
                // from the formula: so each sample's gain is the formula of its inputs.
                int k = 0;
#if LAKE_OUTPUT_SSE
                for (; k + 4 <= count; k += 4)
                    _mm_store_ps(gainAt + k, loudnessGain4(_mm_load_ps(echoAt + k), _mm_load_ps(mixAt + k),
                                                           _mm_load_ps(xAt + k), _mm_load_ps(yAt + k),
                                                           _mm_load_ps(blendAt + k), _mm_load_ps(levelAt + k)));
#endif
                for (; k < count; ++k)
                    gainAt[k] = loudnessGain(echoAt[k], mixAt[k], xAt[k], yAt[k], blendAt[k], levelAt[k]);
                gainEcho = echoAt[count - 1];
                gainMix = mixAt[count - 1];
                gainX = xAt[count - 1];
                gainY = yAt[count - 1];
                gainBlend = blendAt[count - 1];
                gainLevel = levelAt[count - 1];
                gainKnown = true;
                g = gainAt[count - 1];
            }
            int n = 0;
#if LAKE_OUTPUT_SSE
            for (; n + 4 <= count; n += 4) {
                const __m128 amt = _mm_load_ps(amtAt + n), b = _mm_load_ps(blendAt + n);
                const __m128 dry = _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_set1_ps(0.36f), amt)),
                                              _mm_mul_ps(_mm_set1_ps(0.09f), b));
                const __m128 wet = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.25f), amt), _mm_mul_ps(_mm_set1_ps(0.086f), b));
                const __m128 gv = _mm_load_ps(gainAt + n);
                _mm_storeu_ps(cl + n, softClip4(_mm_mul_ps(gv, _mm_add_ps(_mm_mul_ps(dry, _mm_loadu_ps(cl + n)),
                                                                          _mm_mul_ps(wet, _mm_load_ps(tapAtL + n))))));
                _mm_storeu_ps(cr + n, softClip4(_mm_mul_ps(gv, _mm_add_ps(_mm_mul_ps(dry, _mm_loadu_ps(cr + n)),
                                                                          _mm_mul_ps(wet, _mm_load_ps(tapAtR + n))))));
            }
#endif
            for (; n < count; ++n) {
                const float amt = amtAt[n], b = blendAt[n];
                const float dry = 1.0f - 0.36f * amt - 0.09f * b;
                const float wet = 0.25f * amt + 0.086f * b;
                cl[n] = softClip(gainAt[n] * (dry * cl[n] + wet * tapAtL[n]));
                cr[n] = softClip(gainAt[n] * (dry * cr[n] + wet * tapAtR[n]));
            }
#if LAKE_OUTPUT_SSE
            // Both meters in two lanes, without branches: whether the output or the decay
            // wins changes from sample to sample.
            {
                __m128 m = _mm_setr_ps(meterL, meterR, 0.0f, 0.0f);
                const __m128 coefv = _mm_set1_ps(meterCoef), floor = _mm_set1_ps(1e-19f);
                const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
                n = 0;
                if (meterL == meterL && meterR == meterR && meterCoef > 0.0f) {
                    // Meters that are numbers stay numbers (a NaN output loses to the decay),
                    // and then maxOf(a, b) is max(a, b) as the processor gives it: b unless
                    // a > b. Two steps fewer from one sample to the next.
                    for (; n < count; ++n) {
                        const __m128 a = _mm_and_ps(_mm_unpacklo_ps(_mm_load_ss(cl + n), _mm_load_ss(cr + n)), magnitude);
                        m = _mm_max_ps(a, _mm_mul_ps(m, coefv));
                        m = _mm_andnot_ps(_mm_cmplt_ps(m, floor), m);
                    }
                }
                for (; n < count; ++n) {
                    const __m128 a = _mm_and_ps(_mm_unpacklo_ps(_mm_load_ss(cl + n), _mm_load_ss(cr + n)), magnitude);
                    const __m128 b = _mm_mul_ps(m, coefv);
                    // maxOf(a, b): a where a > b or b is NaN.
                    const __m128 takeA = _mm_or_ps(_mm_cmpgt_ps(a, b), _mm_cmpunord_ps(b, b));
                    m = _mm_or_ps(_mm_and_ps(takeA, a), _mm_andnot_ps(takeA, b));
                    m = _mm_andnot_ps(_mm_cmplt_ps(m, floor), m);
                }
                alignas(16) float both[4];
                _mm_store_ps(both, m);
                meterL = both[0];
                meterR = both[1];
            }
#else
            for (n = 0; n < count; ++n) {
                meterL = maxOf(std::fabs(cl[n]), meterL * meterCoef);
                meterR = maxOf(std::fabs(cr[n]), meterR * meterCoef);
                if (meterL < 1e-19f)
                    meterL = 0.0f;
                if (meterR < 1e-19f)
                    meterR = 0.0f;
            }
#endif
        }
    }

    core.tailLeft = tailL;
    core.tailRight = tailR;
    core.levelState = level;
    core.spaceState = space;
    core.spaceBlend = blend;
    core.expressionGain = eg;
    core.meterLeft = meterL;
    core.meterRight = meterR;
}

} // namespace lake
