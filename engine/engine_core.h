// lake::EngineCore: every piece of the engine's DSP state in one fixed heap record (about
// 1.3 MB), allocated once by lake::Engine. Each component keeps its own fields in its own
// record; the core's member functions that run a block live beside the component they drive.
#pragma once

#include <cstdint>

#include "engine/fx/candle_fx.h"
#include "engine/water/drops.h"
#include "engine/fx/echo.h"
#include "engine/params.h"
#include "engine/snapshot.h"
#include "engine/fx/space_reverb.h"
#include "engine/radio/tape.h"
#include "engine/transport/transport.h"
#include "engine/voice/voice.h"
#include "engine/water/water_field.h"

namespace lake {

class Engine;

struct EngineCore {
    EngineCore();
    ~EngineCore();
    EngineCore(const EngineCore&) = delete;
    EngineCore& operator=(const EngineCore&) = delete;

    // Sizes the rate-dependent state (lines, rings, coefficients); allocates. [ui thread]
    void setSampleRate(float rate);
    // Silences and re-initialises all DSP state from a copy of the parameters; only clears
    // memory, so it may run on the audio thread.
    void reset(const Params& p);

    // The block: control ticks on their own grid, voices, drops and the master chain.
    // block: the block copy of the parameters (lake::loadAudioBlock). [audio thread]
    void render(Engine& engine, const Params& block, float* left, float* right, int frames);

    // Notes and voices.
    Voice* startVoice(int note, float velocity, int id, const Params& p, int channel,
                      const GlideStart& glide, int sourceId);
    Voice* findVoice(int id);
    void releaseVoice(int note, int id, const Params& p, int channel);
    void syncVoiceMode(const Params& p);
    void retriggerMono(const Params& p);
    void playMonoNote(int note, float velocity, int id, const Params& p, int channel, int sourceId);

    // Musical time and paths, once per control tick.
    void updateTransport(Params& p);
    void updateObjectPaths(Params& p);
    void stepPathNotes(const Params& p, int pointsIndex, float phase, int lengthBeats, int voiceId,
                       int mode, int& step, int& note, float& gateSeconds);

    // The water surface and the snapshot, 72 times a second of audio.
    void waterTick(Params& p, Engine& engine);

    // 1. The tape exchange.
    TapeExchange tapeExchange;
    // 2. The built-in tapes, the radio tape of the current tick and the radio path.
    RadioState radio;

    // 3. Rates, the control grid and the output chain.
    float sampleRate = 48000.0f;
    float tickSeconds = 0.001f;
    float levelState = 0.0f;
    float spaceState = 0.0f;
    float spaceBlend = 0.0f;
    float smoothCoef = 0.0f;     // 1 - exp(-140 / rate)
    float expressionCoef = 0.0f; // 1 - exp(-82 / rate)
    float meterCoef = 0.0f;      // exp(-5 / rate)
    float tailCoef = 0.0f;       // exp(-440 / rate)
    std::int32_t controlInterval = 48;
    std::int32_t samplesLeftInTick = 0;
    double samplesToWaterTick = 0.0;
    WaterTickCounters waterCounters;
    float expressionGain = 1.0f;
    float tailLeft = 0.0f;
    float tailRight = 0.0f;
    float meterLeft = 0.0f;
    float meterRight = 0.0f;
    float meanBass = 0.0f;      // smoothed mean BASS amount of the active voices
    float meanPullDepth = 0.0f; // smoothed mean pull depth of the active voices
    PointXY lastPointer{0.5f, 0.5f};
    bool pointerVoiceLatch = false;
    // Work that cannot change a sample at rest is skipped (the water field has its own
    // switch); turned off only to check that skipping changes nothing.
    bool skipAtRest = true;
    std::uint32_t restSlices = 0; // slices whose master chain was skipped at rest; wraps

    // 4. The sixteen voices and what the note logic keeps beside them.
    Voice voices[kVoiceCount];
    VoiceBookkeeping voicing;

    // 5. The water surface.
    WaterField water;

    // 6. SPACE.
    SpaceReverb space;

    // 7. Echo, then the candle FX with its shimmer reverb.
    Echo echo;
    CandleFx candle;

    // 8. Drops.
    Drop drops[kDropCount];
    std::uint32_t dropWrite = 0; // drops spawned since the reset; slot = dropWrite mod 16

    // 9. Song position, host transport, paths and their sequencers, trails.
    Transport transport;
    TrailPoint trails[kVoiceCount][kTrailPoints];
};

} // namespace lake
