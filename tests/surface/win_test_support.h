// What the surface's Windows tests share: whether this session can make windows at all, an
// edit sink that takes every edit and keeps none, and a drain of the messages a test left in
// this thread's queue. Windows only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "surface/edit_sink.h"

namespace lake::test {

class NullSink final : public EditSink {
public:
    void markStateDirty() override {}
    void beginParamEdit(std::uint32_t) override {}
    void performParamEdit(std::uint32_t, float) override {}
    void endParamEdit(std::uint32_t) override {}
};

inline bool windowsAvailable() {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (probe == nullptr)
        return false;
    DestroyWindow(probe);
    return true;
}

// Drops the quit and application messages (a closed standalone window leaves a quit). Not
// every message: a live window's WM_PAINT stays in the queue until the window is painted.
inline void drainMessages() {
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ||
           PeekMessageW(&m, nullptr, WM_APP, 0xBFFF, PM_REMOVE)) {
    }
}

} // namespace lake::test
