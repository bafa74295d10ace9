// The editor's window on Windows: a lake::WinSurface made as a child of the host's window.
#include "plugin/lake_view.h"

#include "surface/win_surface.h"

namespace lake {

namespace {

class SurfaceWindow final : public ViewWindow {
public:
    // The surface's destructor closes the child window (its WM_DESTROY ends the loop preview).
    ~SurfaceWindow() override = default;

    // [ui thread]
    void resize(int width, int height) override {
        if (surface->hwnd != nullptr)
            MoveWindow(surface->hwnd, 0, 0, width, height, TRUE);
    }

    std::unique_ptr<WinSurface> surface = std::make_unique<WinSurface>();
};

} // namespace

// [ui thread]
std::unique_ptr<ViewWindow> makeSurfaceWindow(Engine* engine, EditSink* sink, void* parent, int width, int height) {
    auto window = std::make_unique<SurfaceWindow>();
    if (!window->surface->create(engine, sink, static_cast<HWND>(parent), width, height))
        return nullptr; // the surface is destroyed at once; the view stays detached
    return window;
}

} // namespace lake
