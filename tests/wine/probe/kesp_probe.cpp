// kesp_probe: what the Wine tests need to do to a running KESP window from outside.
//   kesp_probe wait <seconds>          waits for the visible window of KESP.exe, puts it on
//                                      top, prints "client <x> <y> <width> <height> screen
//                                      <width> <height>" in pixels
//   kesp_probe close                   posts WM_CLOSE to the window
//   kesp_probe text <rgb> <x> <y> <n> [bright]
//                                      reads up to n characters of 5 x 7 text at canvas
//                                      (x, y) from a 600 x 418 raw RGB file (3 bytes a
//                                      pixel), ink being anything unlike the pixel at
//                                      (x - 1, y), or with "bright" any pixel whose R + G + B
//                                      exceeds 450 (text over shaded water)
//   kesp_probe post <message> <wparam> <lparam>   posts a message (numbers) to the window
// Exit status 0 on success, 1 on failure, 2 on bad arguments.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "tests/support/canvas_text.h"
#include "tests/wine/probe/surface_window.h"

namespace {

HWND findSurface() { return lake::test::findKespSurface(); }

int waitForWindow(double seconds) {
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    for (;;) {
        HWND w = findSurface();
        if (w != nullptr && IsWindowVisible(w)) {
            // Above every other window, so a screenshot shows it whole.
            SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            RECT client;
            POINT origin = {0, 0};
            if (GetClientRect(w, &client) && ClientToScreen(w, &origin) && client.right > 0) {
                std::printf("client %ld %ld %ld %ld screen %d %d\n", origin.x, origin.y, client.right, client.bottom,
                            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
                return 0;
            }
        }
        if (GetTickCount64() > until) {
            std::printf("no window\n");
            return 1;
        }
        Sleep(100);
    }
}

int readText(const char* path, int x, int y, int n, bool bright) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return 1;
    std::vector<unsigned char> rgb(static_cast<size_t>(lake::kCanvasWidth) * lake::kCanvasHeight * 3);
    const size_t got = std::fread(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    if (got != rgb.size() || x < 1 || y < 0 || x >= lake::kCanvasWidth || y >= lake::kCanvasHeight)
        return 1;
    std::vector<std::uint32_t> pixels(static_cast<size_t>(lake::kCanvasWidth) * lake::kCanvasHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (std::uint32_t{rgb[3 * i]} << 16) | (std::uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    if (bright)
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] > 450 ? 0xFFFFFFu : 0u;
    const std::uint32_t background = pixels[static_cast<size_t>(y) * lake::kCanvasWidth + x - 1];
    const lake::test::Ink ink = bright ? lake::test::Ink::of(0xFFFFFFu) : lake::test::Ink::notBackground(background);
    const std::string text = lake::test::textAt(pixels.data(), x, y, ink, n);
    std::printf("%s\n", text.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "wait" && argc == 3)
        return waitForWindow(std::atof(argv[2]));
    if (command == "close" && argc == 2) {
        HWND w = findSurface();
        return w != nullptr && PostMessageW(w, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == "text" && (argc == 6 || (argc == 7 && std::string(argv[6]) == "bright")))
        return readText(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argc == 7);
    if (command == "post" && argc == 5) {
        HWND w = findSurface();
        const UINT message = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
        const WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[3], nullptr, 0));
        const LPARAM lParam = static_cast<LPARAM>(std::strtoll(argv[4], nullptr, 0));
        return w != nullptr && PostMessageW(w, message, wParam, lParam) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: kesp_probe wait <s> | close | text <rgb> <x> <y> <n> [bright] | post <msg> <w> <l>\n");
    return 2;
}
