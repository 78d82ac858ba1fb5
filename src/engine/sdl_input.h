// Turns SDL's input events into the game's input: every finger down, the left mouse button and the
// space bar each count as a touch; mouse and finger presses become pointer events in view pixels;
// Escape is back. Touches SDL makes up from the mouse (and mouse clicks it makes up from touches) are
// ignored, so nothing counts twice.
#pragma once

#include "engine/draw_collector.h"
#include "engine/input.h"

#include <cstdint>
#include <vector>

union SDL_Event;

namespace engine {

class InputFeeder {
public:
    InputFeeder();

    // How window coordinates reach the view: the window's size in points, the output's in pixels
    // (larger on high-DPI screens) and the view's place in the output.
    void setMapping(Vec2 windowPoints, Vec2 outputPixels, ViewRect view);
    // Takes one event; true when it was input.
    bool handle(const SDL_Event& event);
    // Hands this frame's state to the game: the touch count, the presses in order, a back press.
    void apply(Input& input);
    // The window lost focus: releases are not seen then, so nothing may stay held.
    void releaseAll();

    int touchCount() const;
    Vec2 toView(Vec2 windowPoint) const;

private:
    std::vector<std::int64_t> fingers_;
    std::vector<PointerEvent> pending_;
    bool mouseHeld_ = false;
    bool spaceHeld_ = false;
    bool back_ = false;
    Vec2 pixelsPerPoint_{1.0f, 1.0f};
    Vec2 outputPixels_{1280.0f, 720.0f};
    ViewRect view_{0, 0, 1280, 720};
};

} // namespace engine
