#include "engine/params.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace lake {

namespace {
void setPathModesToMove(Params& p) {
    p[ParamId::PathMode] = 0.0f;
    for (int t = 1; t <= kPathBlocks; ++t)
        p[pathBlockIndex(t) + BlockMode] = 0.0f;
}

void keepLoopOnlyInStream(Params& p, int index, StateFormat format) {
    // The registry keeps Move and Keys but stores a Loop mode as Move; the plug-in's
    // stream keeps every mode.
    if (format == StateFormat::Registry && pathModeOf(p[index]) == PathMode::Loop)
        p[index] = 0.0f;
}
} // namespace

void loadSharedBlock(Params& out, const Params& shared) {
    for (int i = 0; i < kParamCount; ++i)
        out.values[i] = loadShared(shared, i);
}

void loadAudioBlock(Params& out, const Params& shared) {
#if defined(__SSE__)
    // Four values at a time: max(v, 0) gives 0 for NaN (and for -0), then min(v, 1); the
    // same as clamp01, without a branch per value.
    static_assert(kParamCount % 4 == 0);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    for (int i = 0; i < kParamCount; i += 4) {
        const __m128 v = _mm_setr_ps(loadShared(shared, i), loadShared(shared, i + 1), loadShared(shared, i + 2),
                                     loadShared(shared, i + 3));
        _mm_storeu_ps(out.values + i, _mm_min_ps(_mm_max_ps(v, zero), one));
    }
#else
    for (int i = 0; i < kParamCount; ++i)
        out.values[i] = clamp01(loadShared(shared, i));
#endif
}

void applyTransientRuleForSave(Params& p, StateFormat format) {
    p[ParamId::PlayWater] = 0.0f;
    p[ParamId::Hold] = 0.0f;
    p[ParamId::PitchBend] = 0.5f;
    p[ParamId::Modulation] = 0.0f;
    p[ParamId::Expression] = 1.0f;
    keepLoopOnlyInStream(p, ParamId::PathMode, format);
    for (int t = 1; t <= kPathBlocks; ++t)
        keepLoopOnlyInStream(p, pathBlockIndex(t) + BlockMode, format);
}

void applyTransientRuleForReset(Params& p) {
    p[ParamId::Expression] = 1.0f;
    setPathModesToMove(p);
    p[ParamId::PlayWater] = 0.0f;
    p[ParamId::Hold] = 0.0f;
}

} // namespace lake
