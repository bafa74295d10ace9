#include "plugin/lake_view.h"

#include <cstdint>
#include <cstring>

namespace lake {

using namespace Steinberg;

ViewRect fitViewSize(const ViewRect& proposed) {
    // In 64 bits: a host's rectangle may span the whole int32 range.
    std::int64_t w = static_cast<std::int64_t>(proposed.right) - proposed.left;
    if (w <= kViewMinWidth)
        w = kViewMinWidth;
    if (w > kViewMaxWidth)
        w = kViewMaxWidth;
    // The height of the 600 : 418 aspect, rounded to the nearest pixel.
    const std::int64_t h = (418 * w + 300) / 600;
    ViewRect r = proposed;
    r.right = static_cast<int32>(proposed.left + w);
    r.bottom = static_cast<int32>(proposed.top + h);
    return r;
}

#if !defined(_WIN32)
// No Win32 here, so no window: the view stays detached.
std::unique_ptr<ViewWindow> makeSurfaceWindow(Engine*, EditSink*, void*, int, int) { return nullptr; }
#endif

namespace {

const ViewRect kStartRect{0, 0, kViewStartWidth, kViewStartHeight};

bool isHwnd(FIDString type) { return type != nullptr && std::strcmp(type, kPlatformTypeHWND) == 0; }

// right - left or bottom - top without overflow; a reversed edge pair gives 0.
int extent(int32 from, int32 to) {
    const std::int64_t d = static_cast<std::int64_t>(to) - from;
    return d < 0 ? 0 : d > INT32_MAX ? INT32_MAX : static_cast<int>(d);
}

} // namespace

LakeView::LakeView(Vst::EditController* controller, Engine* e, EditSink* s, ViewWindowMaker m)
    : EditorView(controller, &kStartRect), engine(e), sink(s), maker(m) {}

LakeView::~LakeView() {
    if (surface) {
        surface.reset();
        CPluginView::removed();
    }
}

// [ui thread]
tresult PLUGIN_API LakeView::isPlatformTypeSupported(FIDString type) {
    return isHwnd(type) ? kResultTrue : kResultFalse;
}

// [ui thread]
tresult PLUGIN_API LakeView::attached(void* parent, FIDString type) {
    if (parent == nullptr || !isHwnd(type) || surface || isAttached() || maker == nullptr)
        return kResultFalse;
    // Nothing may propagate into the host: a surface or renderer that cannot be
    // allocated leaves the view detached, as a window that cannot be made does.
    std::unique_ptr<ViewWindow> made;
    try {
        made = maker(engine, sink, parent, extent(rect.left, rect.right), extent(rect.top, rect.bottom));
    } catch (...) {
        made.reset();
    }
    if (!made)
        return kResultFalse;
    surface = std::move(made);
    return CPluginView::attached(parent, type);
}

// [ui thread]
tresult PLUGIN_API LakeView::removed() {
    // Closing the window ends the loop preview and releases held notes; an import still
    // loading is waited for. With none running this returns at once.
    surface.reset();
    return CPluginView::removed();
}

// [ui thread]
tresult PLUGIN_API LakeView::onSize(ViewRect* newSize) {
    if (newSize == nullptr)
        return kInvalidArgument;
    if (surface) {
        try {
            surface->resize(extent(newSize->left, newSize->right), extent(newSize->top, newSize->bottom));
        } catch (...) {
            // The window keeps its old size; the rectangle is still taken.
        }
    }
    return CPluginView::onSize(newSize);
}

// [ui thread]
tresult PLUGIN_API LakeView::checkSizeConstraint(ViewRect* r) {
    if (r == nullptr)
        return kInvalidArgument;
    *r = fitViewSize(*r);
    return kResultTrue;
}

} // namespace lake
