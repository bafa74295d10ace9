#include "engine/engine.h"

#include <cmath>
#include <cstring>

#include "engine/engine_core.h"
#include "engine/presets.h"
#include "engine/radio/tape.h"
#include "engine/water/water_tables.h"

namespace lake {

Engine::Engine() {
    core = std::make_unique<EngineCore>();
    std::memset(params.values, 0, sizeof(params.values));
    std::memset(static_cast<void*>(events), 0, sizeof(events));
    readIndex.store(0);
    writeIndex.store(0);
    resetRequest.store(0);
    loopPreviewRequest.store(0);
    for (Snapshot& s : snapshots)
        s.clear();
    snapshotWrite = 0;
    snapshotRead = 2;
    snapshotShared.store(1);

    // Process-wide tables, built once before any audio runs.
    core->radio.builtins = builtinTapes();
    waterTables();

    Params preset;
    loadPreset(preset, 7);
    for (int i = 0; i < kParamCount; ++i)
        if (std::isfinite(preset[i]))
            params[i] = clamp01(preset[i]);

    setSampleRate(48000.0);
}

Engine::~Engine() {
    // The core goes first, so nothing can reach a half-destroyed engine through it.
    std::unique_ptr<EngineCore> held = std::move(core);
    held.reset();
}

void Engine::setSampleRate(double rate) {
    double r = std::isfinite(rate) ? rate : 48000.0;
    r = r < 8000.0 ? 8000.0 : (r > 768000.0 ? 768000.0 : r);
    core->setSampleRate(static_cast<float>(r));
    reset();
}

float Engine::sampleRate() const { return core->sampleRate; }

void Engine::reset() {
    // The request is taken before the state is rebuilt, so a request raised while this
    // runs (or a full ring) survives until the next block.
    resetRequest.exchange(0);
    resetState();
}

void Engine::resetState() {
    Params p;
    loadAudioBlock(p, params);
    core->reset(p);
    readIndex.exchange(writeIndex.load());
    snapshots[snapshotWrite].clear();
    publishSnapshot();
}

void Engine::requestReset() {
    loopPreviewRequest.exchange(-1);
    storeShared(params, ParamId::Expression, 1.0f);
    storeShared(params, ParamId::PathMode, 0.0f);
    for (int t = 1; t <= kPathBlocks; ++t)
        storeShared(params, pathBlockIndex(t) + BlockMode, 0.0f);
    storeShared(params, ParamId::PlayWater, 0.0f);
    storeShared(params, ParamId::Hold, 0.0f);
    resetRequest.exchange(1);
}

void Engine::postEvent(const NoteEvent& event) {
    std::uint32_t w = writeIndex.load();
    std::uint32_t r = readIndex.load();
    if (static_cast<std::uint32_t>(w - r) < static_cast<std::uint32_t>(kEventRingSize)) {
        NoteEvent& slot = events[w & (kEventRingSize - 1)];
        slot.note = event.note;
        slot.id = event.id;
        slot.value = event.value;
        slot.kind = event.kind;
        writeIndex.exchange(w + 1);
        return;
    }
    // A full ring stops everything: the event is lost and the reset drops the queue.
    requestReset();
}

void Engine::process(float* left, float* right, int frames) {
    // The request is taken here, once: one raised while the reset runs stays for the
    // next block.
    if (resetRequest.exchange(0) & 1)
        resetState();

    std::uint32_t w = writeIndex.load();
    std::uint32_t r = readIndex.load();
    for (std::uint32_t i = r; i != w; ++i) {
        const NoteEvent& e = events[i & (kEventRingSize - 1)];
        if (e.kind & 1)
            notePressure(e.note, e.id, e.value, 0);
        else if (e.value > 0.0f)
            noteOn(e.note, e.value, e.id, 0);
        else
            noteOff(e.note, e.id, 0);
    }
    readIndex.exchange(w);

    // The block copy, taken once here: the audio thread's only read of the shared block
    // in a block.
    Params block;
    loadAudioBlock(block, params);
    // Also with no frames: the block-start work (tape, loop preview, voice mode, pointer
    // voice) still happens; render writes no sample then.
    core->render(*this, block, left, right, frames);
}

void Engine::publishSnapshot() {
    std::int32_t old = snapshotShared.exchange(snapshotWrite + 4);
    snapshotWrite = old & 3;
}

const Snapshot& Engine::acquireSnapshot() {
    if (snapshotShared.load() & 4)
        snapshotRead = snapshotShared.exchange(snapshotRead) & 3;
    return snapshots[snapshotRead];
}

} // namespace lake
