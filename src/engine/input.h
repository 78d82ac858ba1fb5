// Touch input as the game sees it: the number of current touches.
#pragma once

namespace engine {

class Input {
public:
    int touchCount() const { return touchCount_; }
    // Fed by the window (fingers, mouse button, space bar) or by the headless script and autopilot.
    void setTouchCount(int count) { touchCount_ = count < 0 ? 0 : count; }

private:
    int touchCount_ = 0;
};

} // namespace engine
