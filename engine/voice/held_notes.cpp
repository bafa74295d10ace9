/*
 * Keeps the held notes in order of arrival and derives from them an ascending chord and a velocity
 * for each note. push and remove only edit the list and set dirty, so chord and noteVelocity stay
 * as they were until update rebuilds them.
 */
#include "engine/voice/held_notes.h"

#include <cstddef>
#include <cstring>

namespace lake {

void HeldNotes::clear() {
    std::memset(static_cast<void*>(entries), 0, sizeof entries);
    count = 0;
    chordCount = 0;
    std::memset(chord, 0, sizeof chord);
    std::memset(noteVelocity, 0, sizeof noteVelocity);
    phraseCounter = 0;
    dirty = 0;
}

void HeldNotes::push(int note, int id, int channel, float velocity) {
    // Entries kept only by Hold still count, so a note added to them continues the phrase.
    if (count == 0)
        ++phraseCounter;
    if (count >= kHeldNoteCapacity) {
        // A full list loses its oldest note to make room.
        std::memmove(static_cast<void*>(entries), entries + 1, sizeof(HeldNote) * (kHeldNoteCapacity - 1));
        count = kHeldNoteCapacity - 1;
    }
    entries[count] = HeldNote{note, id, channel, velocity < 1.0f ? velocity : 1.0f, 1};
    ++count;
    dirty = 1;
}

int HeldNotes::findHeld(int note, int id, int channel) const {
    for (int i = 0; i < count; ++i) {
        const HeldNote& e = entries[i];
        if (e.held != 1 || e.channel != channel)
            continue;
        // An id of -1 matches by note number, any other id ignores the note; the oldest match
        // wins.
        if (id == -1 ? e.note == note : e.id == id)
            return i;
    }
    return -1;
}

void HeldNotes::remove(int index) {
    if (index < 0 || index >= count)
        return;
    std::memmove(static_cast<void*>(entries + index), entries + index + 1,
                 sizeof(HeldNote) * static_cast<std::size_t>(count - index - 1));
    --count;
    dirty = 1;
}

// [audio thread]
void HeldNotes::update(bool hold) {
    // Going backwards keeps the remaining indices valid, as remove shifts later entries down.
    if (!hold)
        for (int i = count - 1; i >= 0; --i)
            if (entries[i].held == 0)
                remove(i);
    if (!dirty)
        return;
    dirty = 0;
    // The old chord tells which velocities to clear, so this must come before chordCount is reset.
    for (int i = 0; i < chordCount; ++i)
        noteVelocity[chord[i] & 127] = 0.0f;
    chordCount = 0;
    for (int i = 0; i < count; ++i) {
        const HeldNote& e = entries[i];
        float& v = noteVelocity[e.note & 127];
        if (v == 0.0f)
            chord[chordCount++] = e.note;
        // The same note held at 0.4 and 0.7 appears once, with velocity 0.7.
        if (e.velocity > v)
            v = e.velocity;
    }
    // Insertion sort: at most 128 distinct notes, usually a handful.
    for (int i = 1; i < chordCount; ++i) {
        std::int32_t x = chord[i];
        int j = i - 1;
        while (j >= 0 && chord[j] > x) {
            chord[j + 1] = chord[j];
            --j;
        }
        chord[j + 1] = x;
    }
}

} // namespace lake
