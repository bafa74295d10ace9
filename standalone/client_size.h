// The client size of the standalone window: the canvas's 600 : 418 aspect, at most 94 % of
// the screen width, at most 1200 pixels wide, and 105 pixels of the screen height left free
// for the title bar and the task bar.
#pragma once

namespace lake {

struct ClientSize {
    int width, height;
};

ClientSize standaloneClientSize(int screenWidth, int screenHeight);

} // namespace lake
