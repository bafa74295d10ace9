// The host parameters of KESP: publication in initialize, value texts, reads and writes
// by id, and the MIDI controller mapping.
#include <cmath>
#include <memory>

#include "engine/presets.h"
#include "plugin/host_params.h"
#include "plugin/kesp.h"
#include "vst3/ustring.h"

namespace lake {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {
// The plain values at normalized 0 and 1, and the unit shown after the number.
struct PlainRange {
    double min, max;
    const char16* units;
};

// Feedback at normalized 0.25 maps to plain 22; kinds without a case of their own run from 0 to
// 100.
PlainRange plainRangeOf(int id, HostParamKind kind) {
    switch (kind) {
    case HostParamKind::Feedback: return {0.0, 88.0, u"%"};
    case HostParamKind::Tempo: return {60.0, 180.0, u"BPM"};
    default:
        // Glide time's text ("180 ms") carries its unit: a host would show "180 ms %".
        return {0.0, 100.0, id == ParamId::GlideTime ? u"" : u"%"};
    }
}

// Bypass alone also carries kIsBypass, by which a host finds the parameter for its own bypass
// control.
int32 flagsOf(int id) {
    if (id == ParamId::Preset)
        return ParameterInfo::kIsHidden;  // chosen in the editor, never automated
    if (id == ParamId::Bypass)
        return ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
    return ParameterInfo::kCanAutomate;
}
} // namespace

// Sets up the base first, then the buses, then one parameter per host position; when the base
// refuses, nothing is added.
tresult PLUGIN_API KESP::initialize(FUnknown* context) {
    tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk)
        return result;
    try {
        addEventInput(u"MIDI", 16, kMain, BusInfo::kDefaultActive);
        addAudioOutput(u"Stereo", SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        // Tells the host which transport fields are needed; a host may leave unrequested ones
        // unfilled.
        processContextRequirements.needProjectTimeMusic().needTempo().needTransportState();

        Params defaults;
        // The published defaults are this preset's values, so a host's reset to default returns to
        // them.
        loadPreset(defaults, 7);
        for (int position = 0; position < kHostParamCount; ++position) {
            const int id = hostParamId(position);
            char title8[64];
            hostParamTitle(id, title8);
            char16 title[64];
            widen16(title, title8, 64);
            const double value = defaults[id];
            const HostParamKind kind = hostParamKind(id);
            if (kind == HostParamKind::Stepped) {
                parameters.addParameter(title, nullptr, hostParamStepCount(id), value, flagsOf(id), id, kRootUnitId);
            } else {
                const PlainRange r = plainRangeOf(id, kind);
                // Unlike a stepped parameter, this one takes its default in plain units: Tempo at
                // 0.25 gives 0.25 * (180 - 60) + 60 = 90 BPM.
                auto p = std::make_unique<RangeParameter>(title, static_cast<ParamID>(id), r.units, r.min, r.max,
                                                          value * (r.max - r.min) + r.min, 0, flagsOf(id),
                                                          kRootUnitId);
                p->setPrecision(1);
                parameters.addParameter(std::move(p));
            }
        }
    } catch (...) {
        // Only allocation can fail here. The host releases an object whose initialize
        // failed without calling terminate, so nothing half-built stays behind.
        SingleComponentEffect::terminate();
        return kOutOfMemory;
    }
    return kResultOk;
}

tresult PLUGIN_API KESP::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    if (!std::isfinite(valueNormalized))
        return kInvalidArgument;
    if (!string)
        return kInvalidArgument;
    char text[128];
    // Ids above the int range would turn negative in the cast, so they go to the base, as does
    // anything the formatter declines.
    if (id <= 0x7FFFFFFFu && formatHostValue(static_cast<int>(id), valueNormalized, text)) {
        widen16(string, text, 128);
        return kResultOk;
    }
    return SingleComponentEffect::getParamStringByValue(id, valueNormalized, string);
}

// Answers from the engine's shared values, not from the parameter objects; an unknown id reads 0.
ParamValue PLUGIN_API KESP::getParamNormalized(ParamID id) {
    return isHostParam(id) ? static_cast<ParamValue>(loadShared(engine.params, static_cast<int>(id))) : 0.0;
}

// Writes the engine's value first, then passes the call to the base. The engine stores 1.7 as 1
// and -0.2 as 0; NaN, infinity and unknown ids change nothing.
tresult PLUGIN_API KESP::setParamNormalized(ParamID id, ParamValue value) {
    if (!std::isfinite(value) || !isHostParam(id))
        return kInvalidArgument;
    // Clamped in double first: a finite value beyond the float range stays defined.
    // -0 is stored as 0, as every writer stores it.
    storeShared(engine.params, static_cast<int>(id),
                !(value > 0.0) ? 0.0f : (value > 1.0 ? 1.0f : static_cast<float>(value)));
    return SingleComponentEffect::setParamNormalized(id, value);
}

tresult PLUGIN_API KESP::getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                     ParamID& id) {
    // The cast folds two checks into one: channel -1 becomes 65535 and is refused along with 16
    // and up.
    if (busIndex != 0 || static_cast<uint16>(channel) >= 16)
        return kResultFalse;
    // id is written only for the controllers mapped here and otherwise keeps its old value.
    switch (midiControllerNumber) {
    case kCtrlModWheel: id = ParamId::Modulation; return kResultTrue;
    case kCtrlExpression: id = ParamId::Expression; return kResultTrue;
    case kCtrlSustainOnOff: id = ParamId::Hold; return kResultTrue;
    case kPitchBend: id = ParamId::PitchBend; return kResultTrue;
    default: return kResultFalse;
    }
}

} // namespace lake
