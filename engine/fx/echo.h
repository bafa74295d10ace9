// The water strider's tempo-synced ping-pong echo: a stereo ring of 8.01 s, a forward or
// reversed-grain tap with a 45 ms cross-fade between times, a band-limited soft-clipped
// feedback path in which each channel's echo returns into the other.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/params.h"

namespace lake {

class Echo;

struct EchoFrame {
    float left, right;
};

struct EchoTap {
    std::int32_t delay = 1;   // frames; configure never sets fewer than 16
    std::int32_t phase = 0;   // position in the reverse grain cycle
    std::uint8_t reverse = 0;

    // One stereo frame of the tap; a reverse tap advances its grain phase. [audio thread]
    EchoFrame read(const Echo& echo);
};

class Echo {
public:
    Echo() = default;
    Echo(const Echo&) = delete;
    Echo& operator=(const Echo&) = delete;

    // Re-creates the ring zero-filled for the rate and returns to rest; allocates.
    // [ui thread] while no block runs
    void setSampleRate(float rate);
    // Back to rest. The ring keeps its contents: with nothing filled the taps read silence.
    void reset();
    // Targets, time and direction from the parameters and the tempo in use, once per
    // control tick. [audio thread]
    void configure(const Params& p, float bpm);
    // One sample pair in place: the echoes are added to the dry signal. [audio thread]
    void process(float& left, float& right);
    // The same as process on each of count pairs in turn; levelAt gets the level after
    // each. [audio thread]
    void processBlock(float* left, float* right, int count, float* levelAt);
    // A zero input would give zero out and into the ring: every frame written since the
    // last clear is zero and the filters and meters are 0 (or the echo is off and faded).
    bool atRest() const;
    // The same as n samples of zero input while at rest: the smoothers, the cross-fade,
    // the taps and the ring's counters move on. [audio thread]
    void skipSilence(int n);

    // The frame written `back` frames before writeIndex (1 = the newest), or silence
    // when it has not been written since the last clear.
    EchoFrame past(std::int32_t back) const {
        if (filled < back || back < 1)
            return EchoFrame{0.0f, 0.0f};
        std::int32_t i = writeIndex - back;
        if (i < 0)
            i += static_cast<std::int32_t>(ring.size());
        return ring[static_cast<std::size_t>(i)];
    }
    // The display's echo activity of a channel (0 left, 1 right): 11 x the wet peak, 0..1.
    float activity(int channel) const {
        return clamp01(11.0f * meters[channel]);
    }

    std::vector<EchoFrame> ring; // int(8.01 x rate) + 32 frames
    EchoTap current;
    EchoTap previous;            // faded out after a change of time or direction
    float lowpass[2] = {0.0f, 0.0f};
    float highpass[2] = {0.0f, 0.0f};
    std::int32_t writeIndex = 0;
    std::int32_t filled = 0;     // frames written since the last clear, at most the ring
    std::int32_t silentRun = 0;  // zero frames written last in a row, at most the ring
    float sampleRate = 48000.0f;
    float lowpassCoef = 0.0f;    // 1 - exp(-2 pi 4750 / rate)
    float highpassCoef = 0.0f;   // 1 - exp(-2 pi 65 / rate)
    float fade = 1.0f;           // 1 = no cross-fade running
    float fadeStep = 0.0f;       // 1 / (0.045 x rate)
    float smoothing = 0.0f;      // 1 - exp(-72 / rate)
    float level = 0.0f;
    float feedback = 0.0f;
    float pan = 0.0f;
    float meters[2] = {0.0f, 0.0f};     // wet peaks, decaying 9 per second
    float bouncePeak[2] = {0.0f, 0.0f}; // largest wet peak since the water tick cleared it
    bool gainKnown = false;             // gainValue belongs to gainLevel
    float gainLevel = 0.0f;
    float gainValue = 0.0f;             // the wet gain of that level
    float meterDecay = 0.0f;     // exp(-9 / rate)
    float levelTarget = 0.0f;
    float feedbackTarget = 0.0f;
    float panTarget = 0.0f;
    std::uint8_t on = 0;         // Echo on at the last configure
};

// Frames of an echo of `beats` at `bpm`: at most 4 s, at least 16 frames.
std::int32_t echoDelayFrames(float beats, float bpm, float sampleRate);

} // namespace lake
