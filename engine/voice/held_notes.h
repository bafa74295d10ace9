// The keys held down (and those kept by Hold), oldest first, and the sorted chord of
// their distinct notes that the Keys paths play from.
#pragma once

#include <cstdint>

namespace lake {

// A note in the held-note list.
struct HeldNote {
    std::int32_t note;
    std::int32_t id;
    std::int32_t channel;
    float velocity;    // min(1, velocity)
    std::uint8_t held; // key still down; 0 = kept only by Hold
};

inline constexpr int kHeldNoteCapacity = 128;

struct HeldNotes {
    HeldNote entries[kHeldNoteCapacity]; // oldest first
    std::int32_t count = 0;
    std::int32_t chordCount = 0;
    std::int32_t chord[kHeldNoteCapacity];   // distinct notes, ascending
    float noteVelocity[128];                 // by MIDI note; 0 = not in the chord
    std::int32_t phraseCounter = 0;          // note-ons that found no entry
    std::uint8_t dirty = 0;                  // the chord must be rebuilt

    HeldNotes() { clear(); }
    void clear();
    // Appends a key; a full list drops its oldest entry.
    void push(int note, int id, int channel, float velocity);
    // The first held entry of this channel with this id (for id -1: this note); -1 none.
    int findHeld(int note, int id, int channel) const;
    void remove(int index);
    // Drops entries kept only by Hold when hold is false, and rebuilds the chord when dirty.
    // Once per control tick. [audio thread]
    void update(bool hold);
};

} // namespace lake
