// The standalone program's whole state as one registry value: every parameter and the
// custom sample with its name and base pitch.
//
// State11, what is written (little-endian, float32):
//   0     "KE11"
//   4     parameters 0..1383, each 0..1
//   5540  base pitch, 40..1600 Hz         } only when Has tape (1381) >= 0.5
//   5544  name, 48 bytes, NUL-terminated  }
//   5592  n samples, |x| <= 1, n = 480..384,000
// 5540 bytes without a sample, 5592 + 4n with one (at most 1,541,592).
// State10, read only: no magic, parameters 0..1381 at 0, base pitch at 5528, name at 5532,
// samples from 5580; Voice mode and Glide time read as 0 and 0.3. The first four bytes
// alone choose the layout, whichever registry value the bytes came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lake {

class Engine;

inline constexpr std::size_t kStandaloneStateMaxBytes = 1541592;

// Checks a saved value and, only when all of it is valid, applies it; returns whether it
// applied. A rejected value, or one that cannot be restored for lack of memory, leaves the
// engine untouched. [ui thread]
bool loadStandaloneState(Engine& engine, const void* data, std::size_t size);
// The bytes of a State11 value, with the transient values at rest and a Loop path mode
// stored as Move; empty only when there is no memory for it. [ui thread]
std::vector<std::uint8_t> saveStandaloneState(Engine& engine);

} // namespace lake
