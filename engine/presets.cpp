#include "engine/presets.h"

#include <cstring>

namespace lake {

// Until the factory set lands every index gives the start-up set, preset 7.
void loadPreset(Params& p, int index) {
    (void)index;
    std::memset(p.values, 0, sizeof(p.values));
    const float general[] = {0.5f, 0.18f, 0.04f, 0.46f, 0.28f, 0.74f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f};
    for (int i = 0; i < 13; ++i)
        p[i] = general[i];
    p[ParamId::Preset] = 7.0f / 17.0f;
    for (int k = 0; k < kObjectSlots; ++k) {
        p[ParamId::ObjectType + 3 * k] = 0.0f;
        p[ParamId::ObjectX + 3 * k] = 0.5f;
        p[ParamId::ObjectY + 3 * k] = 0.5f;
        p[ParamId::ObjectStrength + k] = 0.81f;
        p[ParamId::ObjectPulse + k] = k == 0 ? 1.0f / 3.0f : 2.0f / 3.0f;
    }
    p[ParamId::EchoX] = 0.8f;
    p[ParamId::EchoY] = 0.55f;
    p[ParamId::EchoLevel] = 0.62f;
    p[ParamId::Feedback] = 0.55f;
    p[ParamId::Spray] = 0.06f;
    p[ParamId::Tempo] = 1.0f / 3.0f;
    p[ParamId::PathLength] = 1.0f;
    p[ParamId::Depth] = 0.9f;
    p[ParamId::Shape] = 0.48f;
    p[ParamId::Pull] = 0.56f;
    p[ParamId::Drops] = 1.0f;
    p[ParamId::Expression] = 1.0f;
    p[ParamId::FxDrive] = 0.48f;
    p[ParamId::FxY] = 0.49f;
    p[ParamId::FxColor] = 0.54f;
    p[ParamId::FxMix] = 0.82f;
    p[ParamId::FxBars] = 0.8f;
    p[ParamId::RadioPan] = 0.5f;
    p[ParamId::RadioProximity] = 0.5f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioBars] = 0.8f;
    p[ParamId::GlideTime] = 0.3f;
}

const char* presetName(int index) {
    (void)index;
    return "PRESET";
}

} // namespace lake
