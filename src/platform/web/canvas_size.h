// The canvas's drawing buffer follows the box the page gives the canvas (its safe area, which changes
// when the phone turns, the browser's window, the page's style).
#pragma once

namespace platform {

class HostWindow;

// From now on, every change of the canvas's box resizes the window; sizes it once at once.
void followCanvasSize(HostWindow& window);

} // namespace platform
