// Turns SDL's input events into the game's input: every finger down, the left mouse button and the
// space bar each hold a touch; mouse and finger presses become pointer events in view pixels; Escape
// is back. Touches SDL makes up from the mouse (and mouse clicks it makes up from touches) are
// ignored, so nothing counts twice.
#pragma once

#include "engine/draw/collector.h"
#include "engine/input.h"

union SDL_Event;

namespace engine {

class InputFeeder {
public:
    // How window coordinates reach the view: the window's size in points, the output's in pixels
    // (larger on high-DPI screens) and the view's place in the output.
    void setMapping(Vec2 windowPoints, Vec2 outputPixels, ViewRect view);
    // Hands one event to the game's input; true when it was input.
    bool handle(const SDL_Event& event, Input& input) const;
    Vec2 toView(Vec2 windowPoint) const;

private:
    Vec2 pixelsPerPoint_{1.0f, 1.0f};
    Vec2 outputPixels_{1280.0f, 720.0f};
    ViewRect view_{0, 0, 1280, 720};
};

} // namespace engine
