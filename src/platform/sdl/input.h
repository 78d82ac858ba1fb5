// Turns SDL's input events into the game's input: every finger down, the left mouse button and the
// space bar each hold a touch; mouse and finger presses become pointer events in view pixels; Escape
// is back. Touches SDL makes up from the mouse (and mouse clicks it makes up from touches) are
// ignored, so nothing counts twice.
#pragma once

#include "engine/draw/collector.h"
#include "engine/input.h"

union SDL_Event;

namespace platform {

class InputFeeder {
public:
    // How window coordinates reach the view: the window's size in points, the output's in pixels
    // (larger on high-DPI screens) and the view's place in the output.
    void setMapping(engine::Vec2 windowPoints, engine::Vec2 outputPixels, engine::ViewRect view);
    // Hands one event to the game's input; true when it was input.
    bool handle(const SDL_Event& event, engine::Input& input) const;
    engine::Vec2 toView(engine::Vec2 windowPoint) const;

private:
    engine::Vec2 pixelsPerPoint_{1.0f, 1.0f};
    engine::Vec2 outputPixels_{1280.0f, 720.0f};
    engine::ViewRect view_{0, 0, 1280, 720};
};

} // namespace platform
