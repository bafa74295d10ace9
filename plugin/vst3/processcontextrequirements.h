// The set of process-context fields a processor asks the host for.
#pragma once

#include "vst3/ivstaudioprocessor.h"

namespace Steinberg::Vst {

// A bit mask built by chaining: needTempo().needTransportState() leaves both bits set, and
// repeating a call changes nothing. No method clears a bit, so a set only grows.
class ProcessContextRequirements {
public:
    uint32 flags() const { return bits; }
    ProcessContextRequirements& needProjectTimeMusic() { return need(IProcessContextRequirements::kNeedProjectTimeMusic); }
    ProcessContextRequirements& needTempo() { return need(IProcessContextRequirements::kNeedTempo); }
    ProcessContextRequirements& needTransportState() { return need(IProcessContextRequirements::kNeedTransportState); }
    ProcessContextRequirements& needTimeSignature() { return need(IProcessContextRequirements::kNeedTimeSignature); }
    // With several flags in the argument, one shared bit is enough for true.
    bool wants(uint32 flag) const { return (bits & flag) != 0; }

private:
    ProcessContextRequirements& need(uint32 flag) {
        bits |= flag;
        return *this;
    }
    uint32 bits = 0;
};

} // namespace Steinberg::Vst
