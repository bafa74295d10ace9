// The module's factory: one class, KESP.
#pragma once

#include "vst3/ipluginbase.h"

namespace lake {

// What GetPluginFactory answers: the module-wide factory with one more reference, or a
// new one with the class registered; null when none can be made.
Steinberg::IPluginFactory* getPluginFactory();

// The class record, built once per process.
const Steinberg::PClassInfo2& kespClassInfo();

} // namespace lake
