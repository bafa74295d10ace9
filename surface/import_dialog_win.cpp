// Files dropped on the window and the open-file dialog: the Win32 side of the audio-file
// import. What a drop means is decided by lake::SurfaceLogic::onFileDrop.
#include "surface/win_surface.h"

#include <commdlg.h>

#include <vector>

namespace lake {

namespace {

constexpr UINT kPathCharacters = 32768; // the longest wide path, with its terminating zero

} // namespace

// [ui thread]
void WinSurface::onDropFiles(HWND window, HDROP drop) {
    POINT at = {0, 0};
    const bool pointRead = DragQueryPoint(drop, &at) != FALSE;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    int x = -1;
    int y = -1;
    std::wstring path;
    if (pointRead && count == 1) {
        RECT client;
        GetClientRect(window, &client);
        const CanvasPoint p = mapPointerToCanvas(at.x, at.y, client.right - client.left, client.bottom - client.top);
        x = p.x;
        y = p.y;
        std::vector<wchar_t> buffer(kPathCharacters, L'\0');
        const UINT length = DragQueryFileW(drop, 0, buffer.data(), kPathCharacters);
        path.assign(buffer.data(), length < kPathCharacters ? length : kPathCharacters - 1);
    }
    onFileDrop(pointRead, count, x, y, path);
    DragFinish(drop);
}

// [ui thread]
void WinSurface::showOpenDialog(HWND window) {
    if (pendingLoad.valid())
        return;
    std::vector<wchar_t> file(kPathCharacters, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = window;
    dialog.lpstrFilter = L"WAV and AIFF files\0*.wav;*.wave;*.aiff;*.aif;*.aifc\0\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kPathCharacters;
    dialog.lpstrTitle = L"KESP  /  Paper Radio";
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // Cancelled, or the dialog failed: nothing happens.
    if (!GetOpenFileNameW(&dialog))
        return;
    startLoad(std::wstring(file.data()), false);
}

} // namespace lake
