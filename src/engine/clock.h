// Game time: the scaled frame time, the fixed step, the time scale and the real clock. Game code reads
// time only from here, never from the operating system, so headless runs are exact and repeatable.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    static constexpr double kDefaultFixedStep = 0.02;  // seconds
    static constexpr double kMaxFrameTime = 1.0 / 3.0; // seconds of game time one frame may advance

    // Seconds of game time of the current frame (the fixed step length inside a fixed step). Before the
    // first frame, while the first scene is being created, it is the fixed step length: a frame of zero
    // length would make every rate taken from it at creation zero.
    float deltaTime() const {
        return static_cast<float>(inFixedStep_ || !begun_ ? fixedStep_ : scaledFrame_);
    }
    float fixedDeltaTime() const { return static_cast<float>(fixedStep_); }
    void setFixedStep(double seconds) { fixedStep_ = seconds; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale);
    // Seconds of scaled time since start (what scaled waits measure).
    double scaledTime() const { return scaledTime_; }
    // Seconds of real time since start (what real-time waits measure).
    double realTime() const { return realTime_; }
    float unscaledDeltaTime() const { return static_cast<float>(realFrame_); }
    // How far the game time is between the last fixed step and the next one, from 0 to 1: the
    // renderer draws fixed-step motion that far between the last two poses.
    float stepFraction() const {
        if (fixedStep_ <= 0.0) return 0.0f;
        const double f = accumulator_ / fixedStep_;
        return static_cast<float>(f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f));
    }

    // Starts a frame that lasted realSeconds; returns how many fixed steps the frame owes.
    int beginFrame(double realSeconds);
    // Forgets the time a stall (a pause of the application) took, so no burst of catch-up steps follows.
    void discardBacklog() { accumulator_ = 0.0; }
    void enterFixedStep() { inFixedStep_ = true; }
    void leaveFixedStep() { inFixedStep_ = false; }

private:
    double fixedStep_ = kDefaultFixedStep;
    float timeScale_ = 1.0f;
    double scaledFrame_ = 0.0;
    double realFrame_ = 0.0;
    double scaledTime_ = 0.0;
    double realTime_ = 0.0;
    double accumulator_ = 0.0;
    bool inFixedStep_ = false;
    bool begun_ = false;
};

} // namespace engine
