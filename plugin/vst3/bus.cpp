/*
 * Keeps a component's buses and describes them to the host. BusList owns them and hands out raw
 * pointers, which stay valid until clear or the list's end, because growing the vector moves just
 * the owning pointers. The derived getInfo methods write the channel count and leave the rest to
 * Bus::getInfo.
 */
#include "vst3/bus.h"

#include <cstring>


namespace Steinberg::Vst {

Bus::Bus(const TChar* busName, BusType type, int32 busFlags)
    : name(busName ? busName : u""), busType(type), flags(busFlags) {}

bool Bus::getInfo(BusInfo& info) const {
    std::memset(info.name, 0, sizeof info.name);
    // "Stereo" copies 6 units and leaves 122 zeros behind it, which end the string.
    std::size_t n = name.size() < 128 ? name.size() : 128;
    std::memcpy(info.name, name.data(), n * sizeof(char16));
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
    return true;
}

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), arrangement(arr) {}

bool AudioBus::getInfo(BusInfo& info) const {
    info.channelCount = SpeakerArr::getChannelCount(arrangement);
    return Bus::getInfo(info);
}

EventBus::EventBus(const TChar* busName, BusType type, int32 busFlags, int32 channels)
    : Bus(busName, type, busFlags), channelCount(channels) {}

bool EventBus::getInfo(BusInfo& info) const {
    info.channelCount = channelCount;
    return Bus::getInfo(info);
}

Bus* BusList::at(int32 index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return buses[static_cast<std::size_t>(index)].get();
}

// The raw pointer is taken before the move, which empties bus.
Bus* BusList::add(std::unique_ptr<Bus> bus) {
    Bus* raw = bus.get();
    buses.push_back(std::move(bus));
    return raw;
}

} // namespace Steinberg::Vst
