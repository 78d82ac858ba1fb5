// The game as the benchmarks run it: the main scene straight from the assets, the store in memory, the
// silent sound device, the UI and draw collection installed as in the program, and the autopilot playing.
#pragma once

#include "app/autopilot.h"
#include "engine/runtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SceneControl;

class BenchGame {
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    // Exits with a message when the game cannot start. `beforeScene` runs on the new runtime just before
    // the main scene is entered (systems it installs come before the physics world, which the scene makes).
    explicit BenchGame(std::uint64_t seed = 1, const std::function<void(engine::Runtime&)>& beforeScene = {});
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;
    ~BenchGame();

    engine::Runtime& runtime() { return *runtime_; }
    // The autopilot's input for the coming frame (the program's work before a frame, not the game's).
    void steer() { autopilot_.beforeFrame(*runtime_); }
    // The frame only, after steer(); keeps count of the runs.
    void runFrame(double seconds);
    // A frame as the headless program runs one: the autopilot steers, then the frame.
    void frame(double seconds = kFrameSeconds) {
        steer();
        runFrame(seconds);
    }

    // A run is going on: started and not yet ended.
    bool inRun() const;
    // Game seconds (scaled) since the current run started; 0 when none is going on.
    double runSeconds() const;
    // Frames of that length until a run has lasted `seconds`, through menus and deaths (the autopilot
    // starts the next run); exits with a message when no run gets there.
    void playIntoRun(double seconds, double frameSeconds = kFrameSeconds);
    // Conveyor segments in play (active).
    int segmentsInPlay() const;
    // Runs started so far.
    int runsStarted() const { return runs_; }
    // Diagnostic lines the game logged in this process: kept off the terminal, which they would flood.
    static long long logLines() { return logLines_; }

private:
    std::unique_ptr<engine::Runtime> runtime_;
    Autopilot autopilot_;
    std::vector<const SceneControl*> segments_;
    bool wasInRun_ = false;
    double runStart_ = 0.0;
    int runs_ = 0;
    static inline long long logLines_ = 0;
};

// Steady play: how long into a run the benchmarks wait before they measure (the first seconds put the
// segments, obstacles and coins in play).
inline constexpr double kSteadySeconds = 5.0;
