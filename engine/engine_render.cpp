// The block loop: control ticks on their own grid of controlInterval samples, which runs
// on across blocks so the sound does not depend on the host's block size; between ticks
// the voices, the drops and the master chain run per sample. Every other unit is called
// from one place here, in the order the engine runs them. [audio thread]
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#define LAKE_HAVE_MXCSR 1
#endif

#include "engine/voice/control_tick.h"
#include "engine/water/drops.h"
#include "engine/engine.h"
#include "engine/engine_core.h"
#include "engine/fx/output_chain.h"
#include "engine/voice/voice_synthesis.h"

namespace lake {

namespace {

// Flush-to-zero and denormals-are-zero for one block: tails decaying towards zero (voices,
// filters, reverb, the water) must not grind on subnormal numbers. The caller's mode is
// restored afterwards.
class DenormalGuard {
public:
    DenormalGuard() {
#ifdef LAKE_HAVE_MXCSR
        saved = _mm_getcsr();
        _mm_setcsr(saved | 0x8040u); // FTZ (bit 15) and DAZ (bit 6)
#endif
    }
    ~DenormalGuard() {
#ifdef LAKE_HAVE_MXCSR
        _mm_setcsr(saved);
#endif
    }
    DenormalGuard(const DenormalGuard&) = delete;
    DenormalGuard& operator=(const DenormalGuard&) = delete;

private:
    unsigned saved = 0;
};

// One control tick, in this order.
void controlTick(EngineCore& core, Engine& engine, const Params& block, Params& work) {
    // 1. Transport and paths (BPM, path positions written into work, path notes, pulse
    //    phases, echo timing).
    std::memcpy(work.values, block.values, sizeof work.values);
    core.updateTransport(work);

    // 2. The radio tape of this tick.
    core.radio.tickTape = chooseRadioTape(work, core.tapeExchange, core.radio.builtins);

    // 3. The water tick, 72 times a second on the tick grid.
    if (core.samplesToWaterTick <= 0.0) {
        core.waterTick(work, engine);
        core.samplesToWaterTick += static_cast<double>(core.sampleRate / 72.0f);
    }
    core.samplesToWaterTick -= static_cast<double>(core.controlInterval);

    // 4. Every active voice, in slot order.
    TickContext c;
    prepareTick(c, core, block, work);
    for (Voice& v : core.voices)
        if (v.active)
            tickVoice(core, v, c);

    // 5. The drops' tick and the means over the voices.
    tickDropsAndMeans(core, work);

    core.samplesLeftInTick = core.controlInterval;
}

} // namespace

// Inside a voice's tick: the Paper Radio follows the voice.
void tickVoiceRadio(EngineCore& core, Voice& v, const VoiceTickValues& t, const TickContext& c) {
    v.radio.configure(c.radioTape, *c.work, c.sampleRate, t.f, 1.78f * t.amp, c.interval, v.age, t.hV + t.hP,
                      v.phase, v.pan, core.transport.songPosition);
}

void EngineCore::render(Engine& engine, const Params& block, float* left, float* right, int frames) {
    DenormalGuard denormals;

    // Block start.
    // 1. A custom tape handed over by the UI.
    takeHandedOverTape(*this);
    // 2. The loop-preview request.
    transport.takeLoopPreviewRequest(engine.loopPreviewRequest.exchange(0));
    // 3. The working copy of the parameters, from the block copy the engine took.
    Params work;
    std::memcpy(work.values, block.values, sizeof work.values);
    // 4. The voice mode.
    syncVoiceMode(work);
    // 5. The pointer voice starts and ends with Play water.
    const bool pointerOn = decodeToggle(work[ParamId::PlayWater]);
    if (pointerOn != pointerVoiceLatch) {
        pointerVoiceLatch = pointerOn;
        if (pointerOn)
            startVoice(pointerNote(work[ParamId::WaterX]), 0.84f, VoiceId::PointerVoice, work, 0, GlideStart{}, -1);
        else
            releaseVoice(-1, VoiceId::PointerVoice, work, 0);
    }
    if (frames <= 0)
        return;

    // 7. The SPACE blend target of this block.
    const float g = clamp01((block[ParamId::Space] - 0.9f) / 0.1f);
    const float blendTarget = g * g * (3.0f - 2.0f * g);

    // 8. Sub-blocks up to the next control tick.
    int done = 0;
    while (done < frames) {
        if (samplesLeftInTick <= 0)
            controlTick(*this, engine, block, work);
        const int remaining = frames - done;
        const int len = samplesLeftInTick < remaining ? samplesLeftInTick : remaining;
        float* l = left + done;
        float* r = right + done;
        std::memset(l, 0, sizeof(float) * static_cast<std::size_t>(len));
        std::memset(r, 0, sizeof(float) * static_cast<std::size_t>(len));

        // The voices, in slot order.
        Voice* sounding[kVoiceCount];
        int count = 0;
        for (Voice& v : voices)
            if (v.active)
                sounding[count++] = &v;
        renderVoices(sounding, count, l, r, len);

        // The drops and the master chain.
        renderOutput(*this, l, r, len, block, work, blendTarget);

        transport.advance(len, sampleRate);
        samplesLeftInTick -= len;
        done += len;
    }
}

} // namespace lake
