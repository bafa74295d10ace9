// The editor view that a host embeds in its own window, and the host's frame around it.
#pragma once

#include <cstddef>

#include "vst3/funknown.h"

namespace Steinberg {

// Compare a platform type with this by content, since the host passes a pointer to its own string.
inline constexpr char8 kPlatformTypeHWND[] = "HWND";

// Holds edges, not a size: (10, 20, 410, 320) is 400 wide and 300 high. Nothing orders the edges,
// so right < left gives a negative width.
struct ViewRect {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    ViewRect() = default;
    ViewRect(int32 l, int32 t, int32 r, int32 b) : left(l), top(t), right(r), bottom(b) {}
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};
// The host reads and writes this through pointers, so it must stay four packed int32 values.
static_assert(sizeof(ViewRect) == 16 && offsetof(ViewRect, bottom) == 12);

// Declared ahead because the view and the frame name each other in their methods.
class IPlugFrame;

// The host drives the view through these slots, whose order is fixed by position; attached
// receives the parent window as an untyped pointer, with type telling what it is.
class IPlugView : public FUnknown {
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;           // slot 3
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;             // slot 4
    virtual tresult PLUGIN_API removed() = 0;                                          // slot 5
    virtual tresult PLUGIN_API onWheel(float distance) = 0;                            // slot 6
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;  // slot 7
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;    // slot 8
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;                            // slot 9
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;                          // slot 10
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;                               // slot 11
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;                        // slot 12
    virtual tresult PLUGIN_API canResize() = 0;                                        // slot 13
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;                // slot 14

    static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
};

// Implemented by the host and handed over through setFrame; resizeView is the view's request for a
// new size, while onSize is the host's notice of one.
class IPlugFrame : public FUnknown {
public:
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;  // slot 3

    static constexpr FUID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
};

} // namespace Steinberg
