// The autopilot: a simple, honest player. It starts runs from the menus and, during a run, holds or
// releases the touch from what it sees: the swimmer's air and depth and the obstacles ahead.
#pragma once

namespace engine {
class Runtime;
}

class Autopilot {
public:
    // Sets the touches (and clicks menu buttons) for the coming frame.
    void beforeFrame(engine::Runtime& runtime);

private:
    int framesInMenu_ = 0;
};
