/*
 * Builds the module's factory on the first request and gives later callers the same object while
 * gPluginFactory is set.
 */
#include "plugin/kesp_factory.h"

#include <new>

#include "plugin/kesp.h"
#include "vst3/ivstcomponent.h"
#include "vst3/pluginfactory.h"

namespace lake {

using namespace Steinberg;

const PClassInfo2& kespClassInfo() {
    // Built on the first call and kept from then on, so the address given to registerClass stays
    // valid.
    static const PClassInfo2 info(KESP::cid, PClassInfo::kManyInstances, Vst::kVstAudioEffectClass, "KESP", 0,
                                  "Instrument|Synth", "", "2.14.1", "VST 3.8.1");
    return info;
}

IPluginFactory* getPluginFactory() {
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    const PFactoryInfo factoryInfo("KESP", "", "", PFactoryInfo::kUnicode);
    // A failed allocation yields null here, not an exception.
    CPluginFactory* factory = new (std::nothrow) CPluginFactory(factoryInfo);
    if (!factory)
        return nullptr;
    gPluginFactory = factory;
    if (!factory->registerClass(&kespClassInfo(), &KESP::createPluginInstance, nullptr)) {
        factory->release();  // clears the module-wide pointer
        return nullptr;
    }
    return factory;
}

} // namespace lake
