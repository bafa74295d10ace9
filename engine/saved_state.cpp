/*
 * Checks the values of a stored tape, converts its name to and from a fixed-size field, and
 * rebuilds and installs the tape. makeStoredTape tests nothing itself, so pitch, length and
 * samples have to pass the checks before it runs.
 */
#include "engine/saved_state.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/engine.h"
#include "engine/radio/tape.h"

namespace lake {

bool isStoredSampleCount(std::int64_t n) { return n >= kTapeMinSamples && n <= kTapeMaxSamples; }

bool isStoredBasePitch(float hz) {
    return std::isfinite(hz) && hz >= kStateMinBasePitch && hz <= kStateMaxBasePitch;
}

// An empty range passes; isStoredSampleCount covers the length.
bool areStoredSamples(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(std::fabs(samples[i]) <= 1.0f)) // a NaN fails too
            return false;
    return true;
}

std::string storedTapeName(const std::uint8_t* field, std::size_t size) {
    std::string name;
    const std::size_t limit = size < kStateNameBytes - 1 ? size : kStateNameBytes - 1;
    // Stops at a zero or the limit, so an unterminated field is fine; a two-byte UTF-8 letter
    // becomes two spaces.
    for (std::size_t i = 0; i < limit && field[i] != 0; ++i)
        name.push_back(field[i] >= 0x20 && field[i] <= 0x7E ? static_cast<char>(field[i]) : ' ');
    return name;
}

void storeTapeName(std::uint8_t (&field)[kStateNameBytes], const std::string& name) {
    // Zeroed so the bytes after a short name are defined; snprintf cuts a long one.
    char text[kStateNameBytes] = {};
    std::snprintf(text, sizeof text, "%s", name.c_str());
    std::memcpy(field, text, sizeof field);
}

std::shared_ptr<Tape> makeStoredTape(float basePitch, std::string name, std::vector<float>&& samples) {
    auto tape = std::make_shared<Tape>();
    tape->kind = 1;
    tape->custom = true;
    tape->gain = 1.0f;
    tape->basePitch = basePitch;
    tape->name = std::move(name);
    tape->samples = std::move(samples);
    // Comes last, as it reads kind, custom, basePitch and samples.
    tape->prepare();
    return tape;
}

void applyStoredState(Engine& engine, const Params& block, std::shared_ptr<Tape> tape) {
    // A null tape replaces the current custom tape with none.
    engine.setTape(std::move(tape));
    for (int i = 0; i < kParamCount; ++i)
        storeParam(engine.params, i, block[i]);
}

} // namespace lake
