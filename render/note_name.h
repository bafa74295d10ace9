#pragma once

#include <string>

namespace lake {

// "C4" for 60, "D2" for 38: the pitch class and the octave note / 12 - 1.
std::string noteName(int note);

} // namespace lake
