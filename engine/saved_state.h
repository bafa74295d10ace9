// What the two saved states share, the standalone program's registry value and the
// plug-in's state stream: the rule for a stored value, the checks of the custom-sample
// block (sample count, base pitch, name bytes, samples), building the restored tape, and
// applying a checked state to the engine. Both readers check everything first and apply
// only a state that passed, so a rejected one changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/params.h"

namespace lake {

class Engine;
struct Tape;

inline constexpr int kStateNameBytes = 48; // ASCII, NUL-terminated, zero-padded: 47 characters
inline constexpr float kStateMinBasePitch = 40.0f;
inline constexpr float kStateMaxBasePitch = 1600.0f;

// A stored parameter value: 0 <= v <= 1; a NaN fails.
inline bool isStoredValue(float v) { return v >= 0.0f && v <= 1.0f; }

// The sample count of a stored custom sample: the tape's own 480..384,000. The one place
// both formats check it, whether the count is stored or follows from a size.
bool isStoredSampleCount(std::int64_t n);
// Finite and 40..1600 Hz.
bool isStoredBasePitch(float hz);
// Every sample finite with |x| <= 1.
bool areStoredSamples(const float* samples, std::size_t count);

// The name held by a stored name field (its first 48 bytes are looked at): the bytes
// before the first NUL, at most 47; a byte outside 0x20..0x7E reads as a blank.
std::string storedTapeName(const std::uint8_t* field, std::size_t size);
// The name field to store: 48 bytes, the name cut to 47 characters and NUL-terminated.
void storeTapeName(std::uint8_t (&field)[kStateNameBytes], const std::string& name);

// A restored custom tape, prepared: kind 1, custom, gain 1, and the base pitch, name and
// samples as stored (already checked). Throws std::bad_alloc when memory runs out; the
// caller has changed nothing yet. [ui thread]
std::shared_ptr<Tape> makeStoredTape(float basePitch, std::string name, std::vector<float>&& samples);

// Applies a checked state: hands tape over (an empty pointer removes the custom sample),
// then copies the block, each finite value clamped into 0..1. Allocates nothing and
// cannot fail. [ui thread]
void applyStoredState(Engine& engine, const Params& block, std::shared_ptr<Tape> tape);

} // namespace lake
