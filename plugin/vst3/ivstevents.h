// Note events of a block and the host's event list.
#pragma once

#include <cstddef>

#include "vst3/vsttypes.h"

namespace Steinberg::Vst {

struct NoteOnEvent {
    int16 channel;
    int16 pitch;     // 0..127, 69 = A 440 Hz
    float tuning;    // cents
    float velocity;  // 0..1
    int32 length;    // frames, optional
    // Ties later events to this note: a note-off or pressure event with the same id addresses it
    // even where several notes share channel and pitch.
    int32 noteId;    // -1: none
};
static_assert(sizeof(NoteOnEvent) == 20);

// Note the order: velocity before noteId, tuning last.
struct NoteOffEvent {
    // Because of this order the same offset means different things in the two note records: byte 8
    // is velocity in NoteOnEvent but noteId here, so one can't be read through the other.
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16);

struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;  // 0..1
    int32 noteId;
};
static_assert(sizeof(PolyPressureEvent) == 12);

struct DataEvent {
    uint32 size;
    uint32 type;
    // Copying the event copies this pointer, not the bytes it refers to; size gives their number.
    const uint8* bytes;
};
static_assert(sizeof(DataEvent) == 16);

struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};
static_assert(sizeof(NoteExpressionTextEvent) == 24);

struct Event {
    enum EventFlags : uint16 { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
    enum EventTypes : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        kNoteExpressionIntValueEvent = 8,
        kLegacyMIDICCOutEvent = 65535,
    };

    int32 busIndex;
    int32 sampleOffset;  // frames from the start of the block
    TQuarterNotes ppqPosition;
    uint16 flags;
    // Selects the union member: kNoteOnEvent means noteOn, kDataEvent means data. Types such as
    // kChordEvent have no member here, so a reader has to skip them.
    uint16 type;
    // The records a plug-in reads; the text record fixes the union at 24 bytes, as in hosts.
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        PolyPressureEvent polyPressure;
        DataEvent data;
        NoteExpressionTextEvent noteExpressionText;
    };
};
// flags and type end at byte 20, and the pointers inside the union need 8-byte alignment, so it
// starts at 24; with 24 bytes of payload the event is 48.
static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
static_assert(offsetof(Event, sampleOffset) == 4 && offsetof(Event, ppqPosition) == 8 &&
              offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);
static_assert(offsetof(Event, noteOn) + offsetof(NoteOnEvent, velocity) == 32 &&
              offsetof(Event, noteOn) + offsetof(NoteOnEvent, noteId) == 40 &&
              offsetof(Event, noteOff) + offsetof(NoteOffEvent, noteId) == 32 &&
              offsetof(Event, polyPressure) + offsetof(PolyPressureEvent, pressure) == 28);

class IEventList : public FUnknown {
public:
    virtual int32 PLUGIN_API getEventCount() = 0;                 // slot 3
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;  // slot 4
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;            // slot 5

    static constexpr FUID iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
};

} // namespace Steinberg::Vst
