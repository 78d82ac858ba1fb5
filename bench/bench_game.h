// The game as the benchmarks run it: the main scene straight from the assets, the store in memory, the
// silent sound device, the UI and draw collection installed as in the program, and the autopilot playing.
#pragma once

#include "app/autopilot.h"
#include "engine/runtime.h"

#include <cstdint>
#include <memory>

class BenchGame {
public:
    explicit BenchGame(std::uint64_t seed = 1); // exits with a message when the game cannot start
    ~BenchGame();

    engine::Runtime& runtime() { return *runtime_; }
    // The autopilot's input for the coming frame (not part of what is measured), then the frame.
    void steer() { autopilot_.beforeFrame(*runtime_); }
    void frame(double seconds) {
        steer();
        runtime_->frame(seconds);
    }
    bool inRun() const;
    // Frames of 1/60 s until a run has lasted this long (a new run is started when one ends).
    void playIntoRun(double seconds);
    // Whole seconds the current run has lasted.
    double runSeconds() const;

private:
    std::unique_ptr<engine::Runtime> runtime_;
    Autopilot autopilot_;
    double runStart_ = 0.0;
    bool wasInRun_ = false;
};
