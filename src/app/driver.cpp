/*
 * Steps the runtime through frames whose input comes from a script, the autopilot or a recording.
 * Plain runs and scripts go through frame(), which sets the input, records it, runs the frame and
 * counts it; a replay feeds the recorded input itself. While a script waits in "until", the
 * trace's watcher sets a flag that the waiting loop tests after each frame. A quit request ends a
 * run early without being a fault.
 */
#include "app/driver.h"

#include "app/autopilot.h"
#include "app/stats.h"

HeadlessDriver::HeadlessDriver(engine::Runtime& runtime, double frameSeconds, DriverHooks hooks)
    : runtime_(runtime), frameSeconds_(frameSeconds), hooks_(std::move(hooks)) {
}

void HeadlessDriver::setTrace(engine::Trace* trace) {
    trace_ = trace;
    if (trace_ == nullptr) return;
    // The watcher keeps a pointer to this driver, so the driver must outlive the trace's use of
    // it. An empty untilType_ means that no "until" is waiting.
    trace_->setWatcher([this](std::string_view type, std::string_view name) {
        if (!untilType_.empty() && type == untilType_ && name == untilName_) untilSeen_ = true;
    });
}

void HeadlessDriver::setScreenshots(std::filesystem::path dir, int width, int height) {
    screenshotDir_ = std::move(dir);
    width_ = width;
    height_ = height;
}

void HeadlessDriver::frame(double seconds) {
    // With an autopilot set, the script's touch count is not applied.
    if (autopilot_ != nullptr) {
        autopilot_->beforeFrame(runtime_);
    } else {
        runtime_.input().setTouchCount(touches_);
    }
    // Recorded after the input is set and before the frame runs, so the line holds what this frame
    // is about to see.
    if (recorder_ != nullptr) recorder_->frame(runtime_, seconds);
    runtime_.frame(seconds);
    ++framesRun_;
    if (stats_ != nullptr && stats_->due(framesRun_)) stats_->write(runtime_, framesRun_);
}

std::optional<std::string> HeadlessDriver::runFrames(long long frames) {
    for (long long i = 0; i < frames && !runtime_.quitRequested(); ++i)
        frame(frameSeconds_);
    return std::nullopt;
}

std::optional<std::string> HeadlessDriver::runScript(const Script& script) {
    for (const ScriptCommand& c : script.commands) {
        if (runtime_.quitRequested()) break;
        auto fault = [&](const std::string& why) {
            return script.file + ":" + std::to_string(c.line) + ": " + why;
        };
        switch (c.kind) {
        case ScriptCommand::Kind::Frames:
            runFrames(c.number);
            break;
        case ScriptCommand::Kind::Touch:
            // Takes effect at the next frame and holds until another "touch"; parseScript caps it
            // at 10, so the cast loses nothing.
            touches_ = static_cast<int>(c.number);
            break;
        case ScriptCommand::Kind::Click:
            // Calling an empty std::function would throw, so a hook that was not given becomes a
            // fault here.
            if (!hooks_.click) return fault("this build cannot click buttons");
            if (auto err = hooks_.click(runtime_, c)) return fault(*err);
            break;
        case ScriptCommand::Kind::Until: {
            untilType_ = c.text;
            untilName_ = c.name;
            // Cleared on entry, so a record written before this command does not count.
            untilSeen_ = false;
            long long ran = 0;
            while (!untilSeen_ && ran < c.number && !runtime_.quitRequested()) {
                frame(frameSeconds_);
                ++ran;
            }
            untilType_.clear();
            // Tests the flag, not the count: with "max 3", a record in the third frame still
            // succeeds.
            if (!untilSeen_ && !runtime_.quitRequested())
                return fault("no \"" + c.text + "\" record named \"" + c.name + "\" in " +
                             std::to_string(c.number) + " frames");
            break;
        }
        case ScriptCommand::Kind::AppPause:
            runtime_.applicationPause(true);
            break;
        case ScriptCommand::Kind::AppResume:
            runtime_.applicationPause(false);
            break;
        case ScriptCommand::Kind::Screenshot: {
            if (screenshotDir_.empty()) return fault("\"screenshot\" needs --screenshot-dir");
            if (!hooks_.screenshot) return fault("this build cannot render screenshots");
            std::error_code ec;
            std::filesystem::create_directories(screenshotDir_, ec);
            // parseScript has limited the name to one path component, so "shot" becomes shot.png
            // directly inside the folder.
            if (auto err = hooks_.screenshot(runtime_, screenshotDir_ / (c.text + ".png"), width_, height_))
                return fault(*err);
            break;
        }
        case ScriptCommand::Kind::Quit:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HeadlessDriver::runReplay(const Recording& recording) {
    for (const RecordedFrame& f : recording.frames) {
        if (runtime_.quitRequested()) break;
        // A size of (0, 0) and a pause of -1 mean unchanged, so the runtime keeps what it had.
        if (f.view.x > 0.0f) runtime_.setViewSize(f.view);
        if (f.output.x > 0.0f) runtime_.setOutputSize(f.output);
        if (f.pause >= 0) runtime_.applicationPause(f.pause == 1);
        touches_ = f.touches;
        runtime_.input().setTouchCount(f.touches);
        for (const engine::PointerEvent& e : f.pointers)
            runtime_.input().pushPointer(e);
        if (f.back) runtime_.input().pressBack();
        // A recorder set during a replay writes the replayed input, with the recorded seconds and
        // not frameSeconds_.
        if (recorder_ != nullptr) recorder_->frame(runtime_, f.seconds);
        runtime_.frame(f.seconds);
        ++framesRun_;
    }
    return std::nullopt;
}
