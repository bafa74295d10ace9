// Finds the surface window of a running KESP.exe from another program (the Wine tests'
// helpers). Other programs (the surface's own unit tests, plug-in hosts) make windows of the
// same class, so the owning process's image decides. Windows only.
#pragma once

#include <windows.h>

#include <cwchar>

namespace lake::test {

inline BOOL CALLBACK matchKespSurface(HWND w, LPARAM found) {
    wchar_t className[64] = {};
    if (GetClassNameW(w, className, 64) == 0 || std::wcscmp(className, L"KESPSurface2141") != 0)
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return TRUE;
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, image, &length) != 0;
    CloseHandle(process);
    const wchar_t* base = std::wcsrchr(image, L'\\');
    base = base != nullptr ? base + 1 : image;
    if (!named || _wcsicmp(base, L"KESP.exe") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// The window, or null when no KESP.exe shows one.
inline HWND findKespSurface() {
    HWND found = nullptr;
    EnumWindows(matchKespSurface, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace lake::test
