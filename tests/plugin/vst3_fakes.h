// Host-side stand-ins for the plug-in tests: parameter changes, event lists, a memory
// stream and a component handler, each with a reference count it only reports (they live
// on the test's stack), plus ways to make their fetches fail.
#pragma once

#include <cstring>
#include <vector>

#include "vst3/ibstream.h"
#include "vst3/ivsteditcontroller.h"
#include "vst3/ivstevents.h"
#include "vst3/ivstparameterchanges.h"

namespace lake::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Implements the host's side of the VST3 interfaces with plain vectors that a test fills
// beforehand or reads afterwards. StackObject supplies the common part: it answers queries for its
// own interface and for FUnknown, and its count starts at 1 and never deletes anything, so a test
// can see whether references balance. FakeChanges leads to FakeQueue objects and these to Points;
// FakeEvents holds what noteOn, noteOff and pressure build. MemoryStream carries state bytes, and
// FakeHandler logs the calls a controller makes. The objects must outlive every pointer handed to
// the plug-in.
template <class Interface>
class StackObject : public Interface {
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (Interface::iid.matches(iid) || FUnknown::iid.matches(iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        // The pointer was cleared first, so a caller that looks at it instead of the result finds
        // null.
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }
    int refs = 1;
};

// One automation point: its sample offset within the block and the parameter value there.
struct Point {
    int32 offset;
    double value;
};

class FakeQueue final : public StackObject<IParamValueQueue> {
public:
    // A failAt of -1 matches no valid index, so by default every fetch works.
    FakeQueue(ParamID id, std::vector<Point> points, int failAt = -1) : id(id), points(std::move(points)), failAt(failAt) {}
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override {
        // A failing index still counts in getPointCount. With three points and failAt 1, the count
        // is 3, points 0 and 2 arrive, and point 1 returns kResultFalse with both outputs left as
        // they were.
        if (index < 0 || index >= getPointCount() || index == failAt)
            return kResultFalse;
        sampleOffset = points[static_cast<size_t>(index)].offset;
        value = points[static_cast<size_t>(index)].value;
        return kResultTrue;
    }
    // The plug-in cannot add points; a queue holds what the test gave it.
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

    ParamID id;
    std::vector<Point> points;
    int failAt;  // index whose fetch fails
};

class FakeChanges final : public StackObject<IParameterChanges> {
public:
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        // An index out of range gives null, the same answer as a null entry in the list.
        return index >= 0 && index < getParameterCount() ? queues[static_cast<size_t>(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }

    // The queues are not owned; the test keeps them alive while the changes are in use.
    std::vector<IParamValueQueue*> queues;  // null entries allowed
};

// The braces zero the whole event first. The note data share a union, so only the member that
// matches the type may be filled. A noteId of -1 means the note has no ID and is matched by
// channel and pitch.
inline Event noteOn(int32 offset, int16 pitch, float velocity, int32 noteId = -1, int16 channel = 0) {
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = noteId;
    e.noteOn.channel = channel;
    return e;
}

// The release velocity stays 0 from the zeroed event.
inline Event noteOff(int32 offset, int16 pitch, int32 noteId = -1, int16 channel = 0) {
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = noteId;
    e.noteOff.channel = channel;
    return e;
}

inline Event pressure(int32 offset, int16 pitch, float amount, int32 noteId = -1, int16 channel = 0) {
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kPolyPressureEvent;
    e.polyPressure.pitch = pitch;
    e.polyPressure.pressure = amount;
    e.polyPressure.noteId = noteId;
    e.polyPressure.channel = channel;
    return e;
}

class FakeEvents final : public StackObject<IEventList> {
public:
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override {
        // As in FakeQueue, a failing event is still counted, so the plug-in meets an index that is
        // in range but cannot be fetched.
        if (index < 0 || index >= getEventCount() || index == failAt)
            return kResultFalse;
        e = events[static_cast<size_t>(index)];
        return kResultTrue;
    }
    tresult PLUGIN_API addEvent(Event& e) override {
        events.push_back(e);
        return kResultTrue;
    }

    std::vector<Event> events;
    int failAt = -1;
};

// A growing memory stream with one position, as hosts provide; reads past the end
// deliver what is there and report the count.
class MemoryStream final : public StackObject<IBStream> {
public:
    // Returns kResultTrue even at the end, so a reader must look at the count. With 10 bytes and
    // the position at 8, a request for 4 delivers 2 and the next one 0.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        int32 n = 0;
        if (numBytes > 0 && pos < bytes.size()) {
            size_t left = bytes.size() - pos;
            n = static_cast<int32>(left < static_cast<size_t>(numBytes) ? left : static_cast<size_t>(numBytes));
            // Shortens the read although more bytes are left; the rest comes with later calls.
            if (maxChunk > 0 && n > maxChunk)
                n = maxChunk;
            std::memcpy(buffer, bytes.data() + pos, static_cast<size_t>(n));
            pos += static_cast<size_t>(n);
        }
        if (numBytesRead)
            *numBytesRead = n;
        return kResultTrue;
    }
    // Overwrites at the position and grows the vector only when the write passes its end.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        int32 n = numBytes > 0 ? numBytes : 0;
        // Cuts the write at the limit: with a limit of 100 and the position at 98, a write of 4
        // stores 2 bytes and fails. At or past the limit nothing is stored.
        if (writeLimit >= 0 && static_cast<int64>(pos) + n > writeLimit)
            n = static_cast<int32>(writeLimit > static_cast<int64>(pos) ? writeLimit - static_cast<int64>(pos) : 0);
        if (pos + static_cast<size_t>(n) > bytes.size())
            bytes.resize(pos + static_cast<size_t>(n));
        if (n > 0)
            std::memcpy(bytes.data() + pos, buffer, static_cast<size_t>(n));
        pos += static_cast<size_t>(n);
        if (numBytesWritten)
            *numBytesWritten = n;
        // A partial write is a failure even though its bytes stay in the stream. A negative size
        // fails as well, since n is then 0; a size of 0 succeeds.
        return n == numBytes ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API seek(int64 p, int32 mode, int64* result) override {
        // Any mode other than current or end counts from the start.
        int64 base = mode == kIBSeekCur ? static_cast<int64>(pos) : mode == kIBSeekEnd ? static_cast<int64>(bytes.size()) : 0;
        int64 target = base + p;
        // A target before the start is refused and the position stays. One past the end is
        // accepted: a read there delivers 0 bytes, and a write fills the gap with zeros.
        if (target < 0)
            return kResultFalse;
        pos = static_cast<size_t>(target);
        if (result)
            *result = target;
        return kResultTrue;
    }
    tresult PLUGIN_API tell(int64* p) override {
        if (p)
            *p = static_cast<int64>(pos);
        return kResultTrue;
    }

    std::vector<unsigned char> bytes;
    size_t pos = 0;
    int32 maxChunk = 0;     // > 0: a read delivers at most this many bytes
    int64 writeLimit = -1;  // >= 0: writes stop at this size
};

// Records the edits and dirty marks it receives; offers IComponentHandler2 only when asked to.
class FakeHandler final : public StackObject<IComponentHandler>, public IComponentHandler2 {
public:
    explicit FakeHandler(bool offerHandler2) : offerHandler2(offerHandler2) {}

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        // Asked for first, because the base class knows nothing of the second interface and would
        // refuse it. Without the offer the query falls through and gets kNoInterface.
        if (offerHandler2 && IComponentHandler2::iid.matches(iid)) {
            StackObject<IComponentHandler>::addRef();
            *obj = static_cast<IComponentHandler2*>(this);
            return kResultOk;
        }
        return StackObject<IComponentHandler>::queryInterface(iid, obj);
    }
    // Overrides the function of both bases, so references taken through either interface go into
    // one count.
    uint32 PLUGIN_API addRef() override { return StackObject<IComponentHandler>::addRef(); }
    uint32 PLUGIN_API release() override { return StackObject<IComponentHandler>::release(); }

    tresult PLUGIN_API beginEdit(ParamID id) override {
        // Both interfaces write to one log, so a test can check the order across them, e.g. b, p,
        // e for one complete edit.
        log.push_back({'b', id, 0.0});
        return kResultTrue;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override {
        log.push_back({'p', id, v});
        return kResultTrue;
    }
    tresult PLUGIN_API endEdit(ParamID id) override {
        log.push_back({'e', id, 0.0});
        return kResultTrue;
    }
    tresult PLUGIN_API restartComponent(int32) override { return kResultTrue; }
    tresult PLUGIN_API setDirty(TBool state) override {
        // The dirty state is kept in the id field, as this call has no parameter: 1 for dirty, 0
        // for clean.
        log.push_back({'d', static_cast<ParamID>(state), 0.0});
        return kResultTrue;
    }
    tresult PLUGIN_API requestOpenEditor(FIDString) override { return kResultTrue; }
    tresult PLUGIN_API startGroupEdit() override { return kResultTrue; }
    tresult PLUGIN_API finishGroupEdit() override { return kResultTrue; }

    struct Entry {
        char what;
        ParamID id;
        double value;
        // Values are compared exactly, so an expected entry needs the very double that was sent.
        bool operator==(const Entry& o) const { return what == o.what && id == o.id && value == o.value; }
    };
    std::vector<Entry> log;
    bool offerHandler2;
};

} // namespace lake::test
