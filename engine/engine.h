// lake::Engine: the one object through which the program and the plug-in drive the sound.
// It owns the parameter block, the DSP core, the note-event ring, the reset and
// loop-preview request words and the display triple buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/params.h"
#include "engine/snapshot.h"

namespace lake {

struct EngineCore;
struct Tape;

inline constexpr int kEventRingSize = 256;

struct NoteEvent {
    std::int32_t note;
    std::int32_t id;
    float value;       // note: velocity, > 0 on, anything else off; pressure: the pressure
    std::uint8_t kind; // bit 0 set: pressure event
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void setSampleRate(double rate);   // [ui thread] while process is not running
    void reset();                      // silences and re-initialises all DSP state
    void requestReset();               // [ui thread]
    void postEvent(const NoteEvent& event); // [ui thread] the ring's only producer
    void process(float* left, float* right, int frames); // [audio thread]

    // Notes; id -1 matches by note number and channel. [audio thread] in the plug-in.
    void noteOn(int note, float velocity, int id, int channel);
    void noteOff(int note, int id, int channel);
    void notePressure(int note, int id, float pressure, int channel);

    // The host's process context, once per processing call. [audio thread]
    void setHostTransport(double bpm, double ppqPosition, bool playing, bool positionValid);

    // The custom tape of the Paper Radio. [ui thread]
    void setTape(std::shared_ptr<Tape> tape);
    std::shared_ptr<Tape> getTape();

    // The newest published snapshot; stays valid until the next acquire. [ui thread]
    const Snapshot& acquireSnapshot();
    // Hands the slot snapshotWrite to the UI side. [audio thread]
    void publishSnapshot();

    float sampleRate() const;

    std::unique_ptr<EngineCore> core;
    Params params;
    NoteEvent events[kEventRingSize];
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::uint8_t> resetRequest{0};
    std::atomic<std::int32_t> loopPreviewRequest{0};
    Snapshot snapshots[3];
    std::int32_t snapshotWrite = 0;
    std::int32_t snapshotRead = 2;
    std::atomic<std::int32_t> snapshotShared{1};

private:
    // reset() without taking the request (process has taken it already).
    void resetState();
};

} // namespace lake
