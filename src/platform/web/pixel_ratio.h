// The drawing buffer's pixels a CSS pixel gets in the page (the rule is in pixel_ratio_rule.h): chosen
// before the window is made, dropped when frames keep missing their budget, each choice written to the
// trace ({"t":"pixels","ratio":R,"was":W,"why":...}) and said on the console's information level.
#pragma once

namespace platform {

class HostWindow;

// Before the window is made: the ratio SDL will size the canvas with.
void choosePixelRatio();
// After each animation frame, with the window (null before it is open).
void pixelRatioFrame(HostWindow* window, bool paused);

} // namespace platform
