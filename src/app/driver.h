// Runs the game headless: a fixed real time per frame, input from a script, a recording or the autopilot,
// and the trace watched for the script's "until" commands.
#pragma once

#include "app/recording.h"
#include "app/script.h"
#include "engine/runtime.h"
#include "engine/trace.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class Autopilot;
class StatsWriter;

struct DriverHooks {
    // Clicks the button a script command names, in the input pass of the next frame; the error says why
    // there is none.
    std::function<std::optional<std::string>(engine::Runtime&, const ScriptCommand&)> click;
    // Renders the current frame to a PNG file; the error says why it could not.
    std::function<std::optional<std::string>(engine::Runtime&, const std::filesystem::path&, int, int)>
        screenshot;
};

class HeadlessDriver {
public:
    HeadlessDriver(engine::Runtime& runtime, double frameSeconds, DriverHooks hooks);

    void setRecorder(Recorder* recorder) { recorder_ = recorder; }
    void setAutopilot(Autopilot* autopilot) { autopilot_ = autopilot; }
    // The trace that "until" watches (the --trace file, or one that writes nothing).
    void setTrace(engine::Trace* trace);
    void setScreenshots(std::filesystem::path dir, int width, int height);
    void setStats(StatsWriter* stats) { stats_ = stats; }

    // Each returns the fault text, or nothing on success.
    std::optional<std::string> runFrames(long long frames);
    std::optional<std::string> runScript(const Script& script);
    std::optional<std::string> runReplay(const Recording& recording);

    long long framesRun() const { return framesRun_; }

private:
    void frame(double seconds);

    engine::Runtime& runtime_;
    double frameSeconds_;
    DriverHooks hooks_;
    Recorder* recorder_ = nullptr;
    Autopilot* autopilot_ = nullptr;
    engine::Trace* trace_ = nullptr;
    StatsWriter* stats_ = nullptr;
    std::filesystem::path screenshotDir_;
    int width_ = 1280;
    int height_ = 720;
    int touches_ = 0;
    long long framesRun_ = 0;
    // The record "until" waits for, and whether it was written.
    std::string untilType_;
    std::string untilName_;
    bool untilSeen_ = false;
};
