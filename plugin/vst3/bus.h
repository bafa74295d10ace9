// The component's buses: audio buses with a speaker arrangement and event buses with a
// channel count, in one list per media type and direction.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vst3/ivstcomponent.h"

namespace Steinberg::Vst {

class Bus {
public:
    Bus(const TChar* name, BusType busType, int32 flags);
    virtual ~Bus() = default;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    // Name (up to 128 units, zero-filled), bus type and flags.
    virtual bool getInfo(BusInfo& info) const;

protected:
    std::u16string name;
    BusType busType;
    int32 flags;
    bool active = false;
};

class AudioBus : public Bus {
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arr);

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }
    // The channel count is the number of speakers of the arrangement.
    bool getInfo(BusInfo& info) const override;

private:
    SpeakerArrangement arrangement;
};

class EventBus : public Bus {
public:
    EventBus(const TChar* name, BusType busType, int32 flags, int32 channelCount);

    bool getInfo(BusInfo& info) const override;

private:
    int32 channelCount;
};

class BusList {
public:
    BusList(MediaType type, BusDirection direction) : type(type), direction(direction) {}

    MediaType getType() const { return type; }
    BusDirection getDirection() const { return direction; }
    int32 count() const { return static_cast<int32>(buses.size()); }
    // The bus at index, or none for an index outside the list (negative included).
    Bus* at(int32 index) const;
    Bus* add(std::unique_ptr<Bus> bus);
    void clear() { buses.clear(); }

private:
    MediaType type;
    BusDirection direction;
    std::vector<std::unique_ptr<Bus>> buses;
};

} // namespace Steinberg::Vst
