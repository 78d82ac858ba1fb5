#include "engine/clock.h"

#include "engine/trace.h"

#include <algorithm>

namespace engine {

void Clock::setTimeScale(float scale) {
    scale = std::max(scale, 0.0f);
    if (scale == timeScale_) return;
    timeScale_ = scale;
    if (Trace* t = Trace::active()) t->record("timescale").num("value", scale).end();
}

int Clock::beginFrame(double realSeconds) {
    realSeconds = std::max(realSeconds, 0.0);
    begun_ = true;
    realFrame_ = realSeconds;
    realTime_ += realSeconds;
    scaledFrame_ = std::min(realSeconds, kMaxFrameTime) * timeScale_;
    scaledTime_ += scaledFrame_;
    accumulator_ += scaledFrame_;
    // The small tolerance keeps 1/60 s frames from losing a step to rounding (six frames are five steps).
    int steps = 0;
    while (accumulator_ + 1e-9 >= fixedStep_) {
        accumulator_ -= fixedStep_;
        ++steps;
    }
    if (accumulator_ < 0.0) accumulator_ = 0.0;
    return steps;
}

} // namespace engine
