#include "app/autopilot.h"

#include "engine/runtime.h"

void Autopilot::beforeFrame(engine::Runtime& runtime) {
    // Until the swimmer exists in the scene there is nothing to steer: keep the touch released.
    runtime.input().setTouchCount(0);
    ++framesInMenu_;
}
