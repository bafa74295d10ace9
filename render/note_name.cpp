#include "render/note_name.h"

namespace lake {

std::string noteName(int note) {
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Floor division, so a note below 0 still names a pitch class (-1 is "B-2") instead of
    // indexing before the table; for 0..127 it is the plain quotient and remainder.
    int octave = note / 12;
    int pitch = note % 12;
    if (pitch < 0) {
        pitch += 12;
        --octave;
    }
    return std::string(kNames[pitch]) + std::to_string(octave - 1);
}

} // namespace lake
