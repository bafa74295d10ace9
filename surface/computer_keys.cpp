// Computer keys and MIDI short messages of the standalone program. Notes go into the
// engine's event ring; controllers and pitch bend are plain stores into the block (there is
// no host to tell). In the plug-in the host delivers MIDI itself, so all this stays quiet.
#include "surface/surface_logic.h"

#include <algorithm>

#include "engine/engine.h"

namespace lake {

namespace {

// One chromatic octave on the home row and the row above: the key at index k plays note
// 50 + k with voice id 1000 + k. Windows virtual-key codes of letters are their capitals.
constexpr char kKeyRow[kComputerKeys + 1] = "AWSEDFTGZHUJK";
constexpr int kFirstKeyNote = 50;
constexpr int kFirstKeyId = 1000;
constexpr float kKeyVelocity = 0.82f;
constexpr std::uint32_t kEscapeKey = 0x1B; // VK_ESCAPE

// Index of a virtual-key code in the row, -1 for any other key. The key between T and U is
// 'Z' on a QWERTZ layout and 'Y' on a QWERTY one: both play it.
int keyIndex(std::uint32_t virtualKey) {
    if (virtualKey == 'Y')
        virtualKey = 'Z';
    for (int k = 0; k < kComputerKeys; ++k)
        if (virtualKey == static_cast<std::uint32_t>(kKeyRow[k]))
            return k;
    return -1;
}

NoteEvent keyEvent(int k, bool down) {
    return NoteEvent{kFirstKeyNote + k, kFirstKeyId + k, down ? kKeyVelocity : 0.0f, 0};
}

float dataValue(std::uint32_t d) { return std::min(1.0f, static_cast<float>(d) / 127.0f); }

} // namespace

// [ui thread]
void SurfaceLogic::releaseAllNotes() {
    if (engine == nullptr)
        return;
    endDrag();
    if (sink != nullptr)
        return;
    for (int k = 0; k < kComputerKeys; ++k) {
        if (keyDown[k] == 1) {
            engine->postEvent(keyEvent(k, false));
            keyDown[k] = 0;
        }
    }
}

// [ui thread]
void SurfaceLogic::onComputerKey(std::uint32_t virtualKey, bool down) {
    if (engine == nullptr || sink != nullptr)
        return;
    // Escape silences everything on its press and again on its release.
    if (virtualKey == kEscapeKey) {
        closeTools();
        ui.selectedObject = -1;
        releaseAllNotes();
        engine->requestReset();
        ui.helpOverlay = 0;
        ui.waterMenuOpen = 0;
        return;
    }
    const int k = keyIndex(virtualKey);
    if (k < 0)
        return;
    // Edge-triggered: the auto-repeat of a held key, and the release of a key never
    // pressed, post nothing.
    const std::uint8_t state = down ? 1 : 0;
    if (keyDown[k] == state)
        return;
    keyDown[k] = state;
    engine->postEvent(keyEvent(k, down));
}

// [ui thread]
void SurfaceLogic::onMidiShortMessage(std::uint32_t message) {
    if (engine == nullptr || sink != nullptr)
        return;
    // midiIn packs the status into bits 0..7 and the data bytes into bits 8..15 and 16..23.
    // Data bytes are taken as 7 bits, so no value reaches past a note or controller range.
    const std::uint32_t status = message & 0xF0u;
    const std::uint32_t channel = message & 0x0Fu;
    const std::uint32_t d1 = (message >> 8) & 0x7Fu;
    const std::uint32_t d2 = (message >> 16) & 0x7Fu;
    const auto note = static_cast<std::int32_t>(d1);
    const auto id = static_cast<std::int32_t>(channel * 128u + d1);
    Params& p = engine->params;

    switch (status) {
    case 0x90: // note on; velocity 0 is a note-off
        engine->postEvent(NoteEvent{note, id, static_cast<float>(d2) / 127.0f, 0});
        break;
    case 0x80: // note off
        engine->postEvent(NoteEvent{note, id, 0.0f, 0});
        break;
    case 0xA0: // polyphonic key pressure
        engine->postEvent(NoteEvent{note, id, static_cast<float>(d2) / 127.0f, 1});
        break;
    case 0xB0:
        switch (d1) {
        case 1:
            storeShared(p, ParamId::Modulation, dataValue(d2));
            break;
        case 11:
            storeShared(p, ParamId::Expression, dataValue(d2));
            break;
        case 64: // sustain pedal: down from 64
            storeShared(p, ParamId::Hold, d2 >= 64 ? 1.0f : 0.0f);
            break;
        case 120: // all sound off
        case 123: // all notes off
            engine->requestReset();
            break;
        default:
            break;
        }
        break;
    case 0xE0: // pitch bend, 14 bits with the low seven first
        storeShared(p, ParamId::PitchBend, std::min(1.0f, static_cast<float>(d2 * 128u + d1) / 16383.0f));
        break;
    default: // other channel messages, system messages, words without a status byte
        break;
    }
}

} // namespace lake
