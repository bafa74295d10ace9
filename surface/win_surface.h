// lake::WinSurface: the Win32 window that shows the lake and plays it. A top-level window
// in the standalone program, a child of the host's window in the plug-in's editor. It
// stretches the renderer's canvas over its client area, maps the pointer into canvas
// pixels and routes mouse, key, MIDI, timer and file-drop messages to lake::SurfaceLogic.
// Everything runs on the thread that owns the window. Windows only.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "surface/surface_logic.h"
#include "surface/window_geometry.h"

namespace lake {

// Posted after a mouse message that asked for the open-file dialog, so the dialog opens
// once the press is handled and the capture released.
inline constexpr UINT kOpenDialogMessage = WM_APP + 0x25;

class WinSurface : public SurfaceLogic {
public:
    WinSurface();
    ~WinSurface();

    // Makes the window with a client area of width x height: top-level without a sink,
    // a child of parent with one. False when the class or the window cannot be made.
    bool create(Engine* engine, EditSink* sink, HWND parent, int width, int height);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Audio-file import from a drop and from the open-file dialog.
    void onDropFiles(HWND hwnd, HDROP drop);
    void showOpenDialog(HWND hwnd);

    HWND hwnd = nullptr;    // set at WM_NCCREATE, cleared at WM_NCDESTROY
    PaintTimer paintTimer;  // the smoothed paint time and the 25 / 50 ms switch
    HINSTANCE module = nullptr; // holds windowProc; owner of the window class

private:
    void paint(HWND hwnd);
    void onPointerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace lake
