/*
 * Prepares the DSP state the block loop runs on, in two stages. setSampleRate derives the control
 * grid and the smoothing factors from the rate; reset then silences the components and seeds the
 * output chain from a parameter copy. Engine::setSampleRate calls them in that order, while a
 * reset requested during playback runs reset alone and keeps the rate-derived values.
 */
#include "engine/engine_core.h"

#include <cmath>
#include <cstring>

#include "engine/transport/path_helpers.h"

namespace lake {

EngineCore::EngineCore() {
    for (Voice& v : voices)
        v.init();
    std::memset(static_cast<void*>(trails), 0, sizeof(trails));
}

EngineCore::~EngineCore() = default;

void EngineCore::setSampleRate(float rate) {
    sampleRate = rate;
    space.setSampleRate(rate);
    echo.setSampleRate(rate);
    candle.setSampleRate(rate);
    candle.shimmer.setSampleRate(rate);

    // One control tick is 1 ms, but never fewer than 8 samples.
    controlInterval = static_cast<std::int32_t>(0.001f * rate);
    if (controlInterval < 9)
        controlInterval = 8;
    // Uses the truncated count: at 44100 Hz the interval is 44 samples, so a tick lasts about
    // 0.998 ms.
    tickSeconds = static_cast<float>(controlInterval) / rate;

    smoothCoef = 1.0f - std::exp(-140.0f / rate);
    expressionCoef = 1.0f - std::exp(-82.0f / rate);
    meterCoef = std::exp(-5.0f / rate);
    tailCoef = std::exp(-440.0f / rate);
}

void EngineCore::reset(const Params& p) {
    space.reset();
    echo.reset();
    candle.reset(p);
    transport.reset();
    voicing.clearHeldNotes();
    voicing.currentVoiceMode = voiceModeValue(p);
    voicing.keysPathRunning = findPathInMode(p, static_cast<int>(PathMode::Keys)) ? 1 : 0;
    radio.reset();
    std::memset(static_cast<void*>(trails), 0, sizeof(trails));
    for (Drop& d : drops)
        d.silence();
    dropWrite = 0;
    water.clear();
    for (Voice& v : voices)
        v.init();
    voicing.voiceStarts = 0;
    voicing.startVelocityPeak = 0.0f;

    candle.meter = 0.0f;
    // With both countdowns at zero, the next rendered sample starts with a control tick, which
    // also runs a water tick.
    samplesLeftInTick = 0;
    samplesToWaterTick = 0.0;
    waterCounters.reset();
    pointerVoiceLatch = false;
    meterLeft = meterRight = 0.0f;
    meanBass = meanPullDepth = 0.0f;
    tailLeft = tailRight = 0.0f;

    expressionGain = p[ParamId::Expression];
    levelState = decodeToggle(p[ParamId::Bypass]) ? 0.0f : p[ParamId::Level];
    spaceState = p[ParamId::Space];
    // Same curve as render's blendTarget: Space 0.95 gives g = 0.5 and a blend of 0.5.
    float g = clamp01((p[ParamId::Space] - 0.9f) / 0.1f);
    spaceBlend = 3.0f * g * g - 2.0f * g * g * g;
    lastPointer = {p[ParamId::WaterX], p[ParamId::WaterY]};
}

} // namespace lake
