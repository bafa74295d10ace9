// Files dropped on the window and the open-file dialog. No import is started from them yet;
// a drop is only released.
#include "surface/win_surface.h"

namespace lake {

void WinSurface::onDropFiles(HWND, HDROP drop) { DragFinish(drop); }

void WinSurface::showOpenDialog(HWND) {}

} // namespace lake
