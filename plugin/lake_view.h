// LakeView, the plug-in's editor: while attached to a host window it owns the lake surface
// as a child of that window, bound to the instance's engine and to the plug-in as its edit
// sink. The host sizes it; checkSizeConstraint keeps it at the canvas's 600 : 418 aspect,
// 750..2100 pixels wide. The window itself is made by the platform part (lake_view_win.cpp);
// this part holds the rules and is tested natively with a stand-in window.
#pragma once

#include <memory>

#include "vst3/pluginview.h"

namespace lake {

class Engine;
class EditSink;

inline constexpr Steinberg::int32 kViewStartWidth = 1050;
inline constexpr Steinberg::int32 kViewStartHeight = 732; // (418 x 1050 + 300) / 600
inline constexpr Steinberg::int32 kViewMinWidth = 750;
inline constexpr Steinberg::int32 kViewMaxWidth = 2100;

// The rectangle fitted to 750..2100 pixels of width at the 600 : 418 aspect, its left and
// top kept; the proposed height is not looked at.
Steinberg::ViewRect fitViewSize(const Steinberg::ViewRect& proposed);

// The window of an attached view. Destroying it closes the window.
class ViewWindow {
public:
    virtual ~ViewWindow() = default;
    // Fills the view again after the host resized it. [ui thread]
    virtual void resize(int width, int height) = 0;
};

// Makes the surface's window as a child of parent with a client area of width x height;
// empty when the window cannot be made. [ui thread]
using ViewWindowMaker = std::unique_ptr<ViewWindow> (*)(Engine* engine, EditSink* sink, void* parent, int width,
                                                        int height);

// The platform's window: a lake::WinSurface child window on Windows; where there is no
// Win32, no window can be made and the view never attaches.
std::unique_ptr<ViewWindow> makeSurfaceWindow(Engine* engine, EditSink* sink, void* parent, int width, int height);

class LakeView : public Steinberg::Vst::EditorView {
public:
    using tresult = Steinberg::tresult;

    // Detached, at 1050 x 732. The view holds a reference to its controller, so the
    // plug-in lives as long as the view. [ui thread]
    LakeView(Steinberg::Vst::EditController* controller, Engine* engine, EditSink* sink,
             ViewWindowMaker maker = makeSurfaceWindow);
    // A view released while still attached closes its window first.
    ~LakeView() override;

    // All of these run on the host's UI thread, which also owns the surface's window.
    tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // kResultFalse, and nothing changes, for a null argument, a type other than "HWND", a
    // view already attached, or a window that cannot be made.
    tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    tresult PLUGIN_API canResize() override { return Steinberg::kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

    Engine* engine;                     // the instance's engine, not owned
    EditSink* sink;                     // the plug-in as edit sink, not owned
    std::unique_ptr<ViewWindow> surface; // present only while attached

private:
    ViewWindowMaker maker;
};

} // namespace lake
