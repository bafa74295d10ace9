/*
 * Gives the pitch of a note and returns voices and glide records to a blank state. Pitches in the
 * MIDI range come from a table built at compile time, others from exp2d. The Voice constructor
 * runs init, so a new voice and a reset one start alike, save for the head shadow's cache, which
 * init leaves alone.
 */
#include "engine/voice/voice.h"

#include <array>
#include <cstring>

#include "engine/voice/voice_math.h"

namespace lake {

namespace {

// 440 x 2^((n - 69) / 12) for every MIDI note, by semitone steps from A4 in double.
constexpr std::array<float, 128> makeNoteFrequencies() {
    std::array<double, 128> d{};
    constexpr double kSemitone = 1.0594630943592952646;
    d[69] = 440.0;
    for (int n = 70; n < 128; ++n)
        d[n] = d[n - 1] * kSemitone;
    for (int n = 68; n >= 0; --n)
        d[n] = d[n + 1] / kSemitone;
    std::array<float, 128> f{};
    // Narrowed only after the steps, so float rounding does not build up from note to note.
    for (int n = 0; n < 128; ++n)
        f[n] = static_cast<float>(d[n]);
    return f;
}
constexpr std::array<float, 128> kNoteFrequencies = makeNoteFrequencies();

} // namespace

float noteFrequency(int note) {
    if (note >= 0 && note < 128)
        return kNoteFrequencies[static_cast<std::size_t>(note)];
    // Dividing by 12.0 keeps the fraction of an octave; note -3 gives 440 / 64 = 6.875 Hz.
    return static_cast<float>(440.0 * exp2d((note - 69) / 12.0));
}

void Voice::init() {
    glideLogDelta = glideElapsed = glideTime = glideLogStart = 0.0f;
    glideFrom = glideTo = PointXY{0.0f, 0.0f};
    velocityTarget = 0.0f;
    wakeFrom = PointXY{0.0f, 0.0f};
    moving = 0;
    sourceId = -1;
    gliding = active = gate = heldByHold = 0;
    note = -1;
    id = 0;
    channel = 0;
    pressureSmoothed = pressure = pressureFloor = 0.0f;
    position = PointXY{0.0f, 0.0f};
    velocity = age = attack = 0.0f;
    level = 1.0f;
    decay = 1.0f;
    driftDepth = 0.0f;
    frequency = 0.0f;
    outLeft = outRight = 0.0f;
    phase = wakePhase = 0.0f;
    bass = glass = core = pulse = 0.0f;
    brightness = 0.5f;
    pan = 0.0f;
    waterMotion = 0.0f;
    dotInfluence = 0.0f;
    dotPosition = PointXY{0.5f, 0.5f};
    pullDepth = 0.18f;
    for (float& k : kindPan)
        k = 0.0f;
    swirl = PointXY{0.0f, 0.0f};
    dropsLeft = 0;
    nextDrop = 0.0f;
    // Phasor at angle zero with no rotation, silent. A phasor of length zero would stay zero
    // however it was rotated.
    for (Partial& p : partials)
        p = Partial{1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::memset(haasLeft, 0, sizeof haasLeft);
    std::memset(haasRight, 0, sizeof haasRight);
    shadowLeft = shadowRight = 0.0f;
    haasDelay = haasStep = 0.0f;
    // Unless 0.8 is what shadowMade holds, setupStereoStage finds a mismatch and makes the
    // coefficients anew.
    shadowCoefLeft = shadowCoefRight = 0.8f;
    haasWrite = 0;
    layers.rest();
    for (int k = 0; k < kObjectKinds; ++k)
        kindActivity[k] = kindY[k] = 0.0f;
    dampMix = dampCoef = 0.0f;
    dampState[0] = dampState[1] = 0.0f;
    chorus = 0.0f;
    chorusDelay[0] = chorusDelay[1] = 0.0f;
    chorusStep[0] = chorusStep[1] = 0.0f;
    std::memset(chorusRing, 0, sizeof chorusRing);
    chorusWrite = 0;
    radio = RadioVoice{};
    combAngleBits = 0;
    combMade = 0;
    for (float& k : comb)
        k = 0.0f;
    // Also clears live and stale, so no samples count as rendered.
    std::memset(&run, 0, sizeof run);
}

void VoiceBookkeeping::clearHeldNotes() {
    heldNotes.clear();
    for (GlideMemory& g : glideMemory)
        g = GlideMemory{0.0f, 0.0f, 0.0f};
}

void VoiceBookkeeping::clearGlideMemory(std::int32_t id) {
    // Id -999995 gives record 3, the mono voice 11; other ids give -1 and change nothing.
    int i = glideMemoryIndex(id);
    if (i >= 0)
        glideMemory[i] = GlideMemory{0.0f, 0.0f, 0.0f};
}

} // namespace lake
