/*
 * Creates the window, drives painting from a timer and turns Windows messages into calls on the
 * base class. windowProc ties the object to its window during WM_NCCREATE and unties it at
 * WM_NCDESTROY; between the two, handleMessage receives the messages. A null sink means the
 * standalone program, and that one test decides the style, focus, keys, MIDI, sizing limits and
 * what happens on destroy. Mouse input passes through onPointerMessage, which stores the canvas
 * position before it calls a handler and asks for a repaint afterwards. The measured cost of each
 * paint feeds back into the timer's period.
 */
#include "surface/win_surface.h"

#include <mmsystem.h>

#include "engine/engine.h"

namespace lake {

namespace {

constexpr wchar_t kClassName[] = L"KESPSurface2141";
constexpr UINT_PTR kPaintTimer = 1;
constexpr int kIconResource = 101;

std::uint64_t windowsTickCount() { return GetTickCount64(); }

} // namespace

WinSurface::WinSurface() : SurfaceLogic(windowsTickCount) {}

// DestroyWindow delivers WM_DESTROY and WM_NCDESTROY before it returns, while this object is still
// whole. It must precede the unregistering, which fails as long as a window of the class exists.
// If the window went first, hwnd is already null.
WinSurface::~WinSurface() {
    if (hwnd != nullptr)
        DestroyWindow(hwnd);
    // Fails harmlessly while another surface still has a window of the class.
    if (module != nullptr)
        UnregisterClassW(kClassName, module);
    // The base then releases a running import (waiting for it), the renderer and the strings.
}

// [ui thread]
bool WinSurface::create(Engine* e, EditSink* s, HWND parent, int width, int height) {
    attach(e, s);
    // Looks the module up by the address of windowProc, so a plug-in gets its own DLL and not the
    // host's program. The reference count stays as it was, so no FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&WinSurface::windowProc), &module);

    WNDCLASSW wc = {};
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and a double click would arrive as two
    // single presses.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WinSurface::windowProc;
    wc.hInstance = module;
    wc.hIcon = sink == nullptr ? LoadIconW(module, MAKEINTRESOURCEW(kIconResource)) : nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr; // the canvas covers the client area at every paint
    wc.lpszClassName = kClassName;
    // A second surface in the process (two editors) finds the class registered.
    if (RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    const DWORD style = sink == nullptr ? WS_OVERLAPPEDWINDOW : (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    const int x = sink == nullptr ? CW_USEDEFAULT : 0;
    const int y = sink == nullptr ? CW_USEDEFAULT : 0;
    // The object travels as the creation parameter and windowProc sets hwnd during this call, so
    // the member is tested below and the return value is not needed.
    CreateWindowExW(0, kClassName, L"KESP", style, x, y, r.right - r.left, r.bottom - r.top, parent, nullptr, module,
                    this);
    if (hwnd == nullptr)
        return false;
    DragAcceptFiles(hwnd, TRUE);
    SetTimer(hwnd, kPaintTimer, kFastPaintMs, nullptr);
    // The child style includes WS_VISIBLE, the top-level style does not.
    if (sink == nullptr)
        ShowWindow(hwnd, SW_SHOW);
    return true;
}

// [ui thread]
LRESULT CALLBACK WinSurface::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* surface = static_cast<WinSurface*>(created->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(surface));
        if (surface != nullptr)
            surface->hwnd = hwnd;
    }
    // Null for messages that come before WM_NCCREATE, as WM_GETMINMAXINFO does for a top-level
    // window, and for those after WM_NCDESTROY.
    auto* surface = reinterpret_cast<WinSurface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (surface == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return surface->handleMessage(hwnd, message, wParam, lParam);
}

// [ui thread]
LRESULT WinSurface::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool standalone = sink == nullptr;
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    // Reports the background as erased; the canvas is about to cover it, and erasing first would
    // flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        // Polled even when nothing is drawn, so an import can finish behind a hidden window. The
        // minimised test asks the root window, because a child keeps its visible style when the
        // host is minimised.
        pollLoad();
        if (IsWindowVisible(window) && !IsIconic(GetAncestor(window, GA_ROOT)))
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        onPointerMessage(window, message, wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        ui.pointerX = -1;
        ui.pointerY = -1;
        return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        endDrag();
        return 0;
    case WM_DROPFILES:
        onDropFiles(window, reinterpret_cast<HDROP>(wParam));
        return 0;
    case kOpenDialogMessage:
        showOpenDialog(window);
        return 0;
    case WM_SIZING:
        if (!standalone)
            break;
        {
            // The rectangle is the whole window in screen coordinates and is edited in place; TRUE
            // tells Windows to use it. The frame of an empty client area supplies the insets.
            auto* proposed = reinterpret_cast<RECT*>(lParam);
            RECT frame = {0, 0, 0, 0};
            AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE);
            const PixelRect out = keepCanvasAspect({proposed->left, proposed->top, proposed->right, proposed->bottom},
                                                   {frame.left, frame.top, frame.right, frame.bottom},
                                                   static_cast<SizingEdge>(wParam));
            proposed->top = out.top;
            proposed->bottom = out.bottom;
        }
        return TRUE;
    case WM_GETMINMAXINFO:
        if (!standalone)
            break;
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinTrackWidth, kMinTrackHeight};
        return 0;
    // After the focus is gone, key releases go to another window, and notes held on the computer
    // keys would never end.
    case WM_KILLFOCUS:
        if (standalone)
            releaseAllNotes();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (!standalone)
            break;
        // Virtual-key codes lie below 256; a posted message with anything else is no key.
        if (wParam <= 0xFF)
            onComputerKey(static_cast<std::uint32_t>(wParam), message == WM_KEYDOWN);
        return 0;
    case MM_MIM_DATA:
        if (!standalone)
            break;
        // The low bytes of lParam hold the MIDI message, status first: 0x007F3C90 is status 0x90,
        // note 60, velocity 127.
        onMidiShortMessage(static_cast<std::uint32_t>(lParam));
        return 0;
    case WM_DESTROY:
        KillTimer(window, kPaintTimer);
        releaseAllNotes();
        // Only the standalone program owns its message loop. A quit message posted from the
        // plug-in would end the host's.
        if (standalone)
            PostQuitMessage(0);
        else if (engine != nullptr)
            engine->loopPreviewRequest.exchange(-1);
        break;
    // The last message a window gets. Clearing hwnd keeps the destructor from destroying the
    // window again, which is why the call below uses the parameter.
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        hwnd = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// [ui thread]
void WinSurface::paint(HWND window) {
    PAINTSTRUCT ps;
    // Also validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);

    renderCanvas();

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kCanvasWidth;
    info.bmiHeader.biHeight = -kCanvasHeight; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0, 0, kCanvasWidth, kCanvasHeight,
                  renderer->frame, &info, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(window, &ps);

    LARGE_INTEGER end;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&end);
    QueryPerformanceFrequency(&frequency);
    const double seconds = frequency.QuadPart > 0
                               ? static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart)
                               : 0.0;
    // Zero means the period stands. Otherwise the same timer id replaces the running timer instead
    // of adding a second one.
    if (const unsigned period = paintTimer.addPaint(seconds))
        SetTimer(window, kPaintTimer, period, nullptr);
}

// [ui thread]
void WinSurface::onPointerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT client;
    GetClientRect(window, &client);
    // LOWORD and HIWORD are unsigned. The cast to short turns 0xFFFF back into -1 when a captured
    // drag leaves the client area on the left or top.
    const CanvasPoint p = mapPointerToCanvas(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)),
                                             client.right - client.left, client.bottom - client.top);
    ui.pointerX = p.x;
    ui.pointerY = p.y;

    ClickInfo click;
    click.clicks = message == WM_LBUTTONDBLCLK ? 2 : 1;
    click.shift = (wParam & MK_SHIFT) != 0 ? 1 : 0;
    click.control = (wParam & MK_CONTROL) != 0 ? 1 : 0;

    switch (message) {
    case WM_MOUSEMOVE:
        if (GetCapture() == window) {
            onDrag(click);
        } else {
            // A leave request is used up by the WM_MOUSELEAVE it produces, so hovering moves renew
            // it.
            TRACKMOUSEEVENT track = {};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = window;
            TrackMouseEvent(&track);
            onHover(click);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (sink == nullptr)
            SetFocus(window); // the computer keys then reach the window
        // Captured before the press is handled, so moves outside the window still arrive and
        // WM_MOUSEMOVE treats them as a drag.
        SetCapture(window);
        onPress(click);
        break;
    case WM_LBUTTONUP:
        // Must come before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so runs
        // endDrag.
        onButtonUp();
        if (GetCapture() == window)
            ReleaseCapture();
        break;
    case WM_RBUTTONDOWN:
        onRightClick(click);
        break;
    default:
        break;
    }

    if (ui.openFileRequest == 1) {
        ui.openFileRequest = 0;
        PostMessageW(window, kOpenDialogMessage, 0, 0);
    }
    InvalidateRect(window, nullptr, FALSE);
}

} // namespace lake
