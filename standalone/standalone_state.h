// The standalone program's whole state as one registry value: every parameter and the
// custom sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lake {

class Engine;

// Checks a saved value and, only when all of it is valid, applies it; returns whether it
// applied. [ui thread]
bool loadStandaloneState(Engine& engine, const void* data, std::size_t size);
// The bytes of the value to save; empty when there is nothing to save. [ui thread]
std::vector<std::uint8_t> saveStandaloneState(const Engine& engine);

} // namespace lake
