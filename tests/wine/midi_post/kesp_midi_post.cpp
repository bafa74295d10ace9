// kesp_midi_post: delivers MIDI to a running KESP window the way a midiIn device opened with
// CALLBACK_WINDOW does: one MM_MIM_DATA message per short message, the message in lParam
// (status in bits 0..7, data bytes in bits 8..15 and 16..23), the device handle in wParam
// (0 here: there is no device).
//   kesp_midi_post devices                   prints "midi inputs <n>" (midiInGetNumDevs)
//   kesp_midi_post send <status> <d1> <d2>...  posts each triple in order (numbers, 0x...)
// Exit status 0 on success, 1 when no window took the messages, 2 on bad arguments.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "tests/wine/probe/surface_window.h"

namespace {

bool parseByte(const char* text, DWORD& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || *end != '\0' || v > 0xFF)
        return false;
    out = static_cast<DWORD>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "devices" && argc == 2) {
        std::printf("midi inputs %u\n", midiInGetNumDevs());
        return 0;
    }
    if (command == "send" && argc >= 5 && (argc - 2) % 3 == 0) {
        HWND window = lake::test::findKespSurface();
        if (window == nullptr)
            return 1;
        for (int i = 2; i + 2 < argc; i += 3) {
            DWORD status = 0, d1 = 0, d2 = 0;
            if (!parseByte(argv[i], status) || !parseByte(argv[i + 1], d1) || !parseByte(argv[i + 2], d2))
                return 2;
            if (!PostMessageW(window, MM_MIM_DATA, 0, static_cast<LPARAM>(status | (d1 << 8) | (d2 << 16))))
                return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: kesp_midi_post devices | send <status> <d1> <d2> [<status> <d1> <d2>]...\n");
    return 2;
}
