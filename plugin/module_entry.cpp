// The exports a host looks for in KESP.vst3 (named in KESP.def).
#include "plugin/kesp_factory.h"
#include "vst3/moduleinit.h"

extern "C" {

Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() { return lake::getPluginFactory(); }

bool InitDll() { return Steinberg::initModule(); }

bool ExitDll() { return Steinberg::deinitModule(); }

} // extern "C"
