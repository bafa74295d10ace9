// A standalone surface bound to a real engine, with the engine's note-event ring read back
// the way the audio thread drains it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_core.h"
#include "surface/edit_sink.h"
#include "surface/surface_logic.h"

namespace lake {

// Found by argument-dependent lookup, so they live beside the event type.
inline bool operator==(const NoteEvent& a, const NoteEvent& b) {
    return a.note == b.note && a.id == b.id && a.value == b.value && a.kind == b.kind;
}
inline std::ostream& operator<<(std::ostream& os, const NoteEvent& e) {
    return os << "{note " << e.note << ", id " << e.id << ", value " << e.value << ", kind " << int(e.kind) << "}";
}

} // namespace lake

namespace lake::test {

inline NoteEvent noteOn(int note, int id, float value) { return NoteEvent{note, id, value, 0}; }
inline NoteEvent noteOff(int note, int id) { return NoteEvent{note, id, 0.0f, 0}; }
inline NoteEvent pressure(int note, int id, float value) { return NoteEvent{note, id, value, 1}; }

// Every call fails the test: the plug-in's surface must not touch its sink for keys or MIDI.
class ForbiddenSink final : public EditSink {
public:
    void markStateDirty() override { ADD_FAILURE() << "markStateDirty"; }
    void beginParamEdit(std::uint32_t id) override { ADD_FAILURE() << "beginParamEdit " << id; }
    void performParamEdit(std::uint32_t id, float) override { ADD_FAILURE() << "performParamEdit " << id; }
    void endParamEdit(std::uint32_t id) override { ADD_FAILURE() << "endParamEdit " << id; }
};

class KeysFixture : public ::testing::Test {
protected:
    KeysFixture() : engine(std::make_unique<Engine>()) { surface.attach(engine.get(), nullptr); }

    // The events posted since the last call, in order; consumes them as process would.
    std::vector<NoteEvent> drain() {
        std::vector<NoteEvent> out;
        const std::uint32_t w = engine->writeIndex.load();
        for (std::uint32_t i = engine->readIndex.load(); i != w; ++i)
            out.push_back(engine->events[i & (kEventRingSize - 1)]);
        engine->readIndex.store(w);
        return out;
    }
    bool blockUnchanged(const Params& before) const {
        return std::memcmp(before.values, engine->params.values, sizeof(before.values)) == 0;
    }
    void key(std::uint32_t virtualKey, bool down) { surface.onComputerKey(virtualKey, down); }
    // Renders one block, so the ring is drained into the voices.
    void processBlock() {
        float left[256], right[256];
        engine->process(left, right, 256);
    }
    const Voice* voiceWithId(int id) const {
        for (const Voice& v : engine->core->voices)
            if (v.active && v.id == id)
                return &v;
        return nullptr;
    }

    std::unique_ptr<Engine> engine;
    SurfaceLogic surface;
};

} // namespace lake::test
