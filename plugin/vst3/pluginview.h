// The editor view helpers: a view rectangle, the host's parent window and frame, and a
// view bound to its edit controller.
#pragma once

#include "vst3/fobject.h"
#include "vst3/iplugview.h"

namespace Steinberg {

class CPluginView : public FObject, public IPlugView {
public:
    explicit CPluginView(const ViewRect* rect = nullptr);
    ~CPluginView() override;

    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& r) { rect = r; }
    bool isAttached() const { return systemWindow != nullptr; }
    void* getSystemWindow() const { return systemWindow; }
    IPlugFrame* getFrame() const { return plugFrame; }

    // No platform is supported by default.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString) override { return kNotImplemented; }
    // Records the parent without checking it; kResultOk.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override;
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool) override { return kResultFalse; }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override { return FObject::addRef(); }
    uint32 PLUGIN_API release() override { return FObject::release(); }

protected:
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    ViewRect rect;
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;
};

namespace Vst {

class EditController;

// Holds a reference to its controller, so a living view keeps the plug-in object alive,
// and tells it when the editor is attached, removed and destroyed.
class EditorView : public CPluginView {
public:
    explicit EditorView(EditController* controller, const ViewRect* size = nullptr);
    ~EditorView() override;

    EditController* getController() const { return controller; }

protected:
    void attachedToParent() override;
    void removedFromParent() override;

    EditController* controller;
};

} // namespace Vst
} // namespace Steinberg
