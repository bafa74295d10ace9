// The audio side of KESP: accepted layouts and sample sizes, the process setup reaching
// the engine, activation, and the processing call.
#include <cmath>

#include "plugin/host_block.h"
#include "plugin/kesp.h"

namespace lake {

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API KESP::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                            int32 numOuts) {
    // No input and one stereo output, nothing else; the buses never change.
    if (numIns == 0 && numOuts == 1 && outputs && outputs[0] == SpeakerArr::kStereo)
        return kResultTrue;
    return kResultFalse;
}

tresult PLUGIN_API KESP::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API KESP::setupProcessing(ProcessSetup& setup) {
    if (!std::isfinite(setup.sampleRate))
        return kInvalidArgument;
    if (SingleComponentEffect::setupProcessing(setup) != kResultOk)
        return kResultFalse;
    try {
        engine.setSampleRate(setup.sampleRate);  // re-sizes the delay lines and resets
    } catch (...) {
        return kOutOfMemory;  // the lines could not be allocated
    }
    return kResultOk;
}

tresult PLUGIN_API KESP::setActive(TBool state) {
    if (!state)
        engine.reset();
    return kResultOk;
}

tresult PLUGIN_API KESP::setProcessing(TBool state) {
    if (!state)
        engine.reset();
    return kResultOk;
}

uint32 PLUGIN_API KESP::getTailSamples() {
    // 180 seconds of echo and reverb tail at the stored rate, kept inside uint32.
    const double samples = processSetup.sampleRate * 180.0;
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967295.0)
        return kInfiniteTail;
    return static_cast<uint32>(samples);
}

tresult PLUGIN_API KESP::process(ProcessData& data) {
    processHostBlock(engine, data);
    return kResultOk;
}

} // namespace lake
