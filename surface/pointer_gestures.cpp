// Pointer gestures on the canvas: presses, drags, hovers and their end. The panels do not
// answer the pointer yet; each operation is a no-op until the gestures are built.
#include "surface/surface_logic.h"

namespace lake {

void SurfaceLogic::onPress(const ClickInfo&) {}
void SurfaceLogic::onRightClick(const ClickInfo&) {}
void SurfaceLogic::onDrag(const ClickInfo&) {}
void SurfaceLogic::onHover(const ClickInfo&) {}
void SurfaceLogic::endDrag() {}
void SurfaceLogic::placeArmedObject() {}

} // namespace lake
