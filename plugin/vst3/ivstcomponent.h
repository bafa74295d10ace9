// The processing component: buses, activation and the component state.
#pragma once

#include <cstddef>

#include "vst3/ibstream.h"
#include "vst3/ipluginbase.h"
#include "vst3/vsttypes.h"

namespace Steinberg::Vst {

// Class category by which a host tells a processing component from other classes in a factory, so
// the text must match exactly.
inline constexpr char8 kVstAudioEffectClass[] = "Audio Module Class";

struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};
// String128 is 128 two-byte units, so name covers bytes 12 to 267 and busType follows at 268
// without padding.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;  // -1: all channels
};
static_assert(sizeof(RoutingInfo) == 12);

// The first own method is slot 5 because FUnknown supplies three methods and IPluginBase two.
// Inserting a method shifts the slots after it and breaks hosts that are already built.
class IComponent : public IPluginBase {
public:
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;                           // slot 5
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;                                       // slot 6
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;                  // slot 7
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus) = 0;                                     // slot 8
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;    // slot 9
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                           TBool state) = 0;                                     // slot 10
    // Switches the component as a whole, whereas activateBus switches a single bus;
    // IAudioProcessor::setupProcessing belongs before activation.
    virtual tresult PLUGIN_API setActive(TBool state) = 0;                                       // slot 11
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;                                    // slot 12
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;                                    // slot 13

    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
};

} // namespace Steinberg::Vst
