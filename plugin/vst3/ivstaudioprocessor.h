// Audio processing: the process setup, the per-block data and the host's transport.
#pragma once

#include <cstddef>

#include "vst3/vsttypes.h"

namespace Steinberg::Vst {

class IParameterChanges;
class IEventList;

// Describes the blocks that follow: maxSamplesPerBlock is the upper bound for
// ProcessData::numSamples, so buffers can be sized from it before the first process call.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};
// Host and plug-in are built separately and exchange this record by address, so its layout is part
// of the binary interface: three int32 fill bytes 0 to 11, four bytes of padding follow, and the
// 8-byte sampleRate starts at 16.
static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32 numChannels;
    // On a stereo bus 0x3 marks both channels silent and 0x2 just the second; 64 bits reach
    // channels 0 to 63.
    uint64 silenceFlags;  // bit n set: channel n is all zeros
    // Both pointers share the same eight bytes, so nothing here tells which one is valid;
    // ProcessData::symbolicSampleSize decides it. Reading the wrong one would take floats for
    // doubles.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};
static_assert(sizeof(Chord) == 4);

struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;
};
static_assert(sizeof(FrameRate) == 8);

struct ProcessContext {
    // Bits 1 to 3 report the transport itself; the bits from 8 up say which fields below hold
    // usable values. For example, 0x402 is kPlaying plus kTempoValid: tempo may be read, but the
    // time signature may not.
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;  // sic: the interface's own spelling
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8);
static_assert(offsetof(ProcessContext, sampleRate) == 8 && offsetof(ProcessContext, projectTimeMusic) == 40 &&
              offsetof(ProcessContext, tempo) == 72 && offsetof(ProcessContext, timeSigNumerator) == 80 &&
              offsetof(ProcessContext, chord) == 88 && offsetof(ProcessContext, frameRate) == 96 &&
              offsetof(ProcessContext, samplesToNextClock) == 104);

// The defaults describe an empty realtime block of 32-bit samples. The record only points to its
// buffers, lists and context; it has no destructor that would free them.
struct ProcessData {
    int32 processMode = kRealtime;
    int32 symbolicSampleSize = kSample32;
    // Frames in this block; zero is a legal value, used to pass parameter changes without audio.
    int32 numSamples = 0;
    int32 numInputs = 0;
    int32 numOutputs = 0;
    AudioBusBuffers* inputs = nullptr;
    AudioBusBuffers* outputs = nullptr;
    IParameterChanges* inputParameterChanges = nullptr;
    IParameterChanges* outputParameterChanges = nullptr;
    IEventList* inputEvents = nullptr;
    IEventList* outputEvents = nullptr;
    // May be null, so test it before looking at its state bits.
    ProcessContext* processContext = nullptr;
};
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8);
static_assert(offsetof(ProcessData, numSamples) == 8 && offsetof(ProcessData, numOutputs) == 16 &&
              offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 && offsetof(ProcessData, inputEvents) == 56 &&
              offsetof(ProcessData, processContext) == 72);

// Methods are called by table position across the binary interface: FUnknown takes slots 0 to 2,
// so the first one here is slot 3. Reordering or inserting methods would make a host call the
// wrong one.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;  // slot 3
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) = 0;                      // slot 4
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;                  // slot 5
    virtual uint32 PLUGIN_API getLatencySamples() = 0;                                              // slot 6
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;                            // slot 7
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;                                      // slot 8
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;                                      // slot 9
    virtual uint32 PLUGIN_API getTailSamples() = 0;                                                 // slot 10

    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
};

// These bits ask for fields and are numbered apart from ProcessContext's state bits: the tempo is
// bit 6 here but bit 10 there, so a mask of one kind can't be used as the other.
class IProcessContextRequirements : public FUnknown {
public:
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };

    virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;  // slot 3

    static constexpr FUID iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};
};

} // namespace Steinberg::Vst
