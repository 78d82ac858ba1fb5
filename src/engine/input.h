// Input as the game sees it: the number of current touches, and the pointer presses that UI buttons
// turn into clicks. Fed by the window (fingers, mouse button, space bar) or by the headless script and
// the autopilot.
#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Up } kind = Kind::Down;
    Vec2 position; // pixels of the letterboxed view, origin top-left
};

class Input {
public:
    int touchCount() const { return touchCount_; }
    void setTouchCount(int count) { touchCount_ = count < 0 ? 0 : count; }

    // Presses and releases at a screen position, in the order they happened this frame.
    void pushPointer(PointerEvent event) { pointers_.push_back(event); }
    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
    // Escape on the desktop: pause, or back from a menu. Holds for the frame it was pressed in.
    void pressBack() { backPressed_ = true; }
    bool backPressed() const { return backPressed_; }

    // Called by the runtime at the end of each frame.
    void endFrame() {
        pointers_.clear();
        backPressed_ = false;
    }

private:
    int touchCount_ = 0;
    std::vector<PointerEvent> pointers_;
    bool backPressed_ = false;
};

} // namespace engine
