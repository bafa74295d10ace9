// One host processing call: the host's transport handed to the engine, parameter points
// and note events applied at their sample offsets, and the engine's output rendered into
// the host's buffers in slices of at most 512 frames. A template over the engine so that
// tests can watch the slices with a recording stand-in.
#pragma once

#include <cmath>

#include "engine/params.h"
#include "plugin/host_params.h"
#include "vst3/ivstaudioprocessor.h"
#include "vst3/ivstevents.h"
#include "vst3/ivstparameterchanges.h"

namespace lake {

inline constexpr int kHostSliceFrames = 512;

namespace host_block {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Where one parameter queue stands within the block.
struct PointCursor {
    IParamValueQueue* queue;
    ParamID id;
    int32 index;
    int32 count;
    int32 offset;
    ParamValue value;
};

// A point or event past the end of the block counts as one at its end: it is applied
// after the last frame instead of being lost.
inline int32 clampOffset(int32 offset, int32 numSamples) { return offset < numSamples ? offset : numSamples; }

// Finite values only, clamped in double before the conversion to float.
template <class EngineT>
void applyPoint(EngineT& engine, ParamID id, ParamValue value) {
    if (id >= static_cast<ParamID>(kParamCount) || !std::isfinite(value))
        return;
    storeShared(engine.params, static_cast<int>(id), !(value > 0.0) ? 0.0f : (value > 1.0 ? 1.0f : static_cast<float>(value)));
}

template <class EngineT>
void dispatch(EngineT& engine, const Event& e) {
    switch (e.type) {
    case Event::kNoteOnEvent:
        engine.noteOn(e.noteOn.pitch, e.noteOn.velocity, e.noteOn.noteId, e.noteOn.channel);
        break;
    case Event::kNoteOffEvent:
        engine.noteOff(e.noteOff.pitch, e.noteOff.noteId, e.noteOff.channel);
        break;
    case Event::kPolyPressureEvent:
        engine.notePressure(e.polyPressure.pitch, e.polyPressure.noteId, e.polyPressure.pressure,
                            e.polyPressure.channel);
        break;
    default:
        break;
    }
}

template <class Sample>
bool copySlice(Sample** channels, int32 at, const float* left, const float* right, int32 n) {
    Sample* outLeft = channels[0] + at;
    Sample* outRight = channels[1] + at;
    bool sound = false;
    for (int32 i = 0; i < n; ++i) {
        outLeft[i] = static_cast<Sample>(left[i]);
        outRight[i] = static_cast<Sample>(right[i]);
        sound |= (left[i] != 0.0f) | (right[i] != 0.0f);  // a NaN counts as sound
    }
    return sound;
}

} // namespace host_block

// [audio thread] Allocates nothing: the queue cursors, the current event and two slice
// buffers live on the stack.
template <class EngineT>
void processHostBlock(EngineT& engine, Steinberg::Vst::ProcessData& data) {
    using namespace host_block;

    // Transport, before anything else.
    if (const ProcessContext* ctx = data.processContext) {
        const bool tempoValid = (ctx->state & ProcessContext::kTempoValid) != 0;
        const bool positionValid = (ctx->state & ProcessContext::kProjectTimeMusicValid) != 0;
        engine.setHostTransport(tempoValid ? ctx->tempo : 0.0, positionValid ? ctx->projectTimeMusic : 0.0,
                                (ctx->state & ProcessContext::kPlaying) != 0, positionValid);
    } else {
        engine.setHostTransport(0.0, 0.0, false, false);
    }

    const int32 numSamples = data.numSamples > 0 ? data.numSamples : 0;

    // Parameter queues of host parameters that have a first point.
    PointCursor cursors[kHostParamCount];
    int numCursors = 0;
    if (IParameterChanges* changes = data.inputParameterChanges) {
        for (int32 i = 0; i < changes->getParameterCount() && numCursors < kHostParamCount; ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (!queue)
                continue;
            const ParamID id = queue->getParameterId();
            const int32 count = queue->getPointCount();
            if (!isHostParam(id) || count <= 0)
                continue;
            int32 offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(0, offset, value) != kResultOk)
                continue;
            cursors[numCursors++] = {queue, id, 0, count, clampOffset(offset, numSamples), value};
        }
    }

    // Events, fetched one at a time; a failed fetch ends event handling for the block.
    IEventList* events = data.inputEvents;
    const int32 eventCount = events ? events->getEventCount() : 0;
    int32 eventIndex = 0;
    Event event{};
    bool pending = eventCount > 0 && events->getEvent(0, event) == kResultOk;

    AudioBusBuffers* out = data.numOutputs > 0 ? data.outputs : nullptr;
    const bool is64 = data.symbolicSampleSize == kSample64;
    bool usable = false;
    if (out && out->numChannels >= 2) {
        usable = is64 ? (out->channelBuffers64 && out->channelBuffers64[0] && out->channelBuffers64[1])
                      : (out->channelBuffers32 && out->channelBuffers32[0] && out->channelBuffers32[1]);
    }
    bool silent = true;

    float left[kHostSliceFrames];
    float right[kHostSliceFrames];
    int32 pos = 0;
    for (;;) {
        int32 next = numSamples;
        // Parameter points first ...
        for (int q = 0; q < numCursors; ++q) {
            PointCursor& c = cursors[q];
            while (c.index < c.count) {
                if (c.offset > pos) {
                    next = c.offset < next ? c.offset : next;
                    break;
                }
                applyPoint(engine, c.id, c.value);
                if (++c.index < c.count) {
                    int32 offset = 0;
                    ParamValue value = 0.0;
                    if (c.queue->getPoint(c.index, offset, value) == kResultOk) {
                        c.offset = clampOffset(offset, numSamples);
                        c.value = value;
                    } else {
                        c.index = c.count;
                    }
                }
            }
        }
        // ... then the notes at this position (and any that an unordered list left behind) ...
        while (pending && clampOffset(event.sampleOffset, numSamples) <= pos) {
            dispatch(engine, event);
            ++eventIndex;
            pending = eventIndex < eventCount && events->getEvent(eventIndex, event) == kResultOk;
        }
        if (pending) {
            const int32 at = clampOffset(event.sampleOffset, numSamples);
            next = at < next ? at : next;
        }
        if (pos >= numSamples)
            break;
        // ... then the frames up to the next change.
        for (int32 at = pos; at < next;) {
            const int32 n = next - at < kHostSliceFrames ? next - at : kHostSliceFrames;
            engine.process(left, right, n);
            if (usable) {
                const bool sound = is64 ? copySlice(out->channelBuffers64, at, left, right, n)
                                        : copySlice(out->channelBuffers32, at, left, right, n);
                silent = silent && !sound;
            }
            at += n;
        }
        pos = next;
    }

    if (out)
        out->silenceFlags = silent ? 3 : 0;
}

} // namespace lake
