// KESP's component state, the "EESM" stream: version 11 written, 2..11 read with the
// older versions' defaults and migrations. A host's stream is outside input: setState
// checks every field before it changes anything, and nothing it does throws into the host.
//
// Version 11 (little-endian):
//   0     int32 0x4D534545 ("EESM")      8    float32 parameters 0..1383, each 0..1
//   4     int32 version                  5544 int32 n, 480..384,000   } only when Has tape
//   5548  float32 base pitch, 40..1600   5552 name, 48 bytes          } (1381) >= 0.5
//   5600  n float32 samples, |x| <= 1
// 5544 bytes without a sample, 5600 + 4n with one.
#include <bit>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/radio/tape.h"
#include "engine/saved_state.h"
#include "plugin/host_params.h"
#include "plugin/kesp.h"
#include "vst3/ibstreamer.h"

namespace lake {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The stream's samples travel as the raw bytes of the floats.
static_assert(std::endian::native == std::endian::little);

constexpr int32 kStateMagic = 0x4D534545;
constexpr int32 kStateVersion = 11;
constexpr int32 kOldestStateVersion = 2;

// The indices a version stores, in this order: 0..firstEnd, then 81..176 (the main path)
// when withMainPath.
struct StoredIndices {
    int firstEnd;
    bool withMainPath;
};

StoredIndices storedIndicesOf(int32 version) {
    switch (version) {
    case 11: return {1383, false};
    case 10: return {1381, false};
    case 9: return {1273, false};
    case 8: return {273, false};
    case 7: return {79, true};
    case 6:
    case 5: return {72, true};
    case 4: return {70, true};
    case 3: return {66, true};
    default: return {65, true}; // version 2
    }
}

// What an index that a version does not store restores to.
void fillRestoreDefaults(Params& p) {
    p = Params{};
    p[ParamId::Depth] = 0.88f;
    p[ParamId::Shape] = 0.48f;
    p[ParamId::Pull] = 0.56f;
    p[ParamId::Drops] = 1.0f;
    p[ParamId::Expression] = 1.0f;
    p[ParamId::FxBars] = 0.8f;
    p[ParamId::RadioPan] = 0.5f;
    p[ParamId::RadioProximity] = 0.5f;
    p[ParamId::RadioBlend] = 1.0f;
    p[ParamId::RadioTune] = 0.5f;
    p[ParamId::RadioScan] = 0.5f;
    p[ParamId::RadioBars] = 0.8f;
    p[ParamId::GlideTime] = 0.3f;
}

bool readValues(IBStreamer& s, Params& p, int first, int last) {
    for (int i = first; i <= last; ++i) {
        float v = 0.0f;
        if (!s.readFloat(v) || !isStoredValue(v))
            return false;
        p[i] = v;
    }
    return true;
}

// Versions up to 5 counted 12 presets (index / 11); up to 6 had no candle, which then
// starts where the chosen preset places it.
void migrate(Params& p, int32 version) {
    if (version <= 5)
        p[ParamId::Preset] = static_cast<float>(static_cast<int>(11.0f * p[ParamId::Preset] + 0.5f)) / 17.0f;
    if (version > 6)
        return;
    p[ParamId::FxOn] = 0.0f;
    p[ParamId::FxDrive] = 0.48f;
    p[ParamId::FxY] = 0.49f;
    p[ParamId::FxColor] = 0.54f;
    p[ParamId::FxMix] = 0.82f;
    p[ParamId::FxBypass] = 0.0f;
    p[ParamId::FxPath] = 0.0f;
    p[ParamId::FxBars] = 0.8f;
    const auto candle = [&p](float drive, float y, float colour) {
        p[ParamId::FxDrive] = drive;
        p[ParamId::FxY] = y;
        p[ParamId::FxColor] = colour;
    };
    switch (static_cast<int>(17.0f * p[ParamId::Preset] + 0.5f)) {
    case 12:
        candle(0.78f, 1.0f, 0.48f);
        p[ParamId::FxMix] = 1.0f;
        break;
    case 13: candle(0.62f, 0.77f, 0.78f); break;
    case 14: candle(0.35f, 0.31f, 0.27f); break;
    case 15:
        p[ParamId::FxDrive] = 0.22f;
        p[ParamId::FxY] = 0.24f;
        break;
    case 16: candle(0.19f, 0.15f, 0.8f); break;
    case 17: candle(0.69f, 0.31f, 0.38f); break;
    default: break;
    }
}

// The tape block after the values; false on any short read or failed check.
bool readTape(IBStreamer& s, std::shared_ptr<Tape>& tape) {
    int32 n = 0;
    if (!s.readInt32(n) || !isStoredSampleCount(n))
        return false;
    float base = 0.0f;
    if (!s.readFloat(base) || !isStoredBasePitch(base))
        return false;
    std::uint8_t name[kStateNameBytes];
    if (s.readRaw(name, sizeof name) != static_cast<TSize>(sizeof name))
        return false;
    std::vector<float> samples(static_cast<std::size_t>(n));
    const TSize bytes = 4 * static_cast<TSize>(n);
    if (s.readRaw(samples.data(), bytes) != bytes || !areStoredSamples(samples.data(), samples.size()))
        return false;
    tape = makeStoredTape(base, storedTapeName(name, sizeof name), std::move(samples));
    return true;
}

// Everything setState reads, checked; nothing of the instance is touched.
bool readState(IBStream* stream, Params& block, std::shared_ptr<Tape>& tape) {
    IBStreamer s(stream, kLittleEndian);
    int32 magic = 0;
    int32 version = 0;
    if (!s.readInt32(magic) || magic != kStateMagic || !s.readInt32(version) || version < kOldestStateVersion ||
        version > kStateVersion)
        return false;
    fillRestoreDefaults(block);
    const StoredIndices stored = storedIndicesOf(version);
    if (!readValues(s, block, 0, stored.firstEnd))
        return false;
    if (stored.withMainPath && !readValues(s, block, ParamId::PathPoints, ParamId::FxPathPoints - 1))
        return false;
    migrate(block, version);
    return !decodeToggle(block[ParamId::HasTape]) || readTape(s, tape);
}

} // namespace

tresult PLUGIN_API KESP::setState(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    Params block;
    std::shared_ptr<Tape> tape;
    try {
        if (!readState(state, block, tape))
            return kResultFalse;
    } catch (const std::bad_alloc&) {
        // The sample and its analysis need up to 1.5 MB; the instance stays as it was.
        return kOutOfMemory;
    } catch (...) {
        return kResultFalse;
    }

    // Performance values come back at rest; path modes as stored.
    applyTransientRuleForSave(block, StateFormat::PluginStream);
    engine.loopPreviewRequest.exchange(-1);
    applyStoredState(engine, block, std::move(tape));
    // The controller's parameter objects follow; the host reads the values from the engine.
    for (int position = 0; position < kHostParamCount; ++position) {
        const int id = hostParamId(position);
        SingleComponentEffect::setParamNormalized(static_cast<ParamID>(id), loadShared(engine.params, id));
    }
    return kResultOk;
}

tresult PLUGIN_API KESP::getState(IBStream* state) {
    if (!state)
        return kInvalidArgument;
    Params block;
    loadSharedBlock(block, engine.params);
    applyTransientRuleForSave(block, StateFormat::PluginStream);
    const std::shared_ptr<Tape> tape = engine.getTape();
    block[ParamId::HasTape] = tape ? 1.0f : 0.0f;

    IBStreamer s(state, kLittleEndian);
    if (!s.writeInt32(kStateMagic) || !s.writeInt32(kStateVersion) || !s.writeFloatArray(block.values, kParamCount))
        return kResultFalse;
    if (!tape)
        return kResultOk;
    std::uint8_t name[kStateNameBytes];
    storeTapeName(name, tape->name);
    const TSize bytes = 4 * static_cast<TSize>(tape->samples.size());
    if (!s.writeInt32(static_cast<int32>(tape->samples.size())) || !s.writeFloat(tape->basePitch) ||
        s.writeRaw(name, sizeof name) != static_cast<TSize>(sizeof name) ||
        (bytes > 0 && s.writeRaw(tape->samples.data(), bytes) != bytes))
        return kResultFalse;
    return kResultOk;
}

} // namespace lake
