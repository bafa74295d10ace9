/*
 * Stores a view's rectangle, parent window and host frame, and passes attach, removal and
 * destruction on to an edit controller. attached and removed update the stored window first and
 * then call a hook that is empty in the base view; EditorView overrides it to notify its
 * controller. Frame and controller are counted references, given back at the latest in the
 * destructors.
 */
#include "vst3/pluginview.h"

#include "vst3/editcontroller.h"

namespace Steinberg {

CPluginView::CPluginView(const ViewRect* r) {
    if (r)
        rect = *r;
}

CPluginView::~CPluginView() {
    if (plugFrame)
        plugFrame->release();
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString) {
    systemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed() {
    // Cleared before the hook runs, so isAttached is already false when the controller hears of
    // the removal.
    systemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size) {
    if (!size)
        return kInvalidArgument;
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize) {
    if (newSize)
        rect = *newSize;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame) {
    // The new frame is retained before the old one is released, so setting the same frame again
    // cannot drop its last reference.
    if (frame)
        frame->addRef();
    if (plugFrame)
        plugFrame->release();
    plugFrame = frame;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::queryInterface(const TUID iid, void** obj) {
    if (!obj)
        return kInvalidArgument;
    if (IPlugView::iid.matches(iid))
        return answerQuery<IPlugView>(this, obj);
    return FObject::queryInterface(iid, obj);
}

namespace Vst {

EditorView::EditorView(EditController* owner, const ViewRect* size) : CPluginView(size), controller(owner) {
    if (controller)
        controller->addRef();
}

EditorView::~EditorView() {
    if (controller) {
        // The notice must precede release, which may give up the last reference to the controller.
        controller->editorDestroyed(this);
        controller->release();
    }
}

void EditorView::attachedToParent() {
    if (controller)
        controller->editorAttached(this);
}

void EditorView::removedFromParent() {
    if (controller)
        controller->editorRemoved(this);
}

} // namespace Vst
} // namespace Steinberg
