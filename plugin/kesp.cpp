#include "plugin/kesp.h"

#include <cmath>
#include <cstring>

#include "plugin/lake_view.h"

namespace lake {

using namespace Steinberg;
using namespace Steinberg::Vst;

FUnknown* KESP::createPluginInstance(void*) {
    // Nothing may propagate into the host: an engine that cannot be built (its tables
    // or its lines cannot be allocated) leaves no object and the factory answers an error.
    try {
        return static_cast<IAudioProcessor*>(new KESP);
    } catch (...) {
        return nullptr;
    }
}

KESP::KESP() = default;

KESP::~KESP() = default;

tresult PLUGIN_API KESP::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IMidiMapping::iid.matches(iid))
        return answerQuery<IMidiMapping>(this, obj);
    return SingleComponentEffect::queryInterface(iid, obj);
}

// [ui thread]
IPlugView* PLUGIN_API KESP::createView(FIDString name) {
    if (name == nullptr || std::strcmp(name, "editor") != 0)
        return nullptr;
    try {
        // The view holds its own reference to this object; the host gets the one the view
        // was created with.
        return new LakeView(this, &engine, this);
    } catch (...) {
        return nullptr;
    }
}

void KESP::markStateDirty() { setDirty(true); }

void KESP::beginParamEdit(std::uint32_t id) {
    if (id != ParamId::Preset)
        beginEdit(id);
}

void KESP::performParamEdit(std::uint32_t id, float value) {
    // A value that is not finite is not passed on to the host either.
    if (!std::isfinite(value))
        return;
    // The engine follows the edit even when the host does not echo it back.
    if (id < static_cast<std::uint32_t>(kParamCount))
        storeShared(engine.params, static_cast<int>(id), clamp01(value));
    SingleComponentEffect::setParamNormalized(id, value);
    if (id != ParamId::Preset)
        performEdit(id, value);
}

void KESP::endParamEdit(std::uint32_t id) {
    if (id != ParamId::Preset)
        endEdit(id);
}

} // namespace lake
