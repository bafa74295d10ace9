#include "engine/params.h"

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
