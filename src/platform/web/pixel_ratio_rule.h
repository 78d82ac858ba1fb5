// How many drawing-buffer pixels a CSS pixel gets in a phone's browser. A phone's screen has two or
// three device pixels to the CSS pixel; at arm's length 2 and 3 look the same, and 3 costs 2.25 times
// the pixels of 2, so the buffer starts at min(devicePixelRatio, 2). When frames keep missing their
// budget (a frame 25 ms or more after the one before, for half the frames or more of two seconds) the
// ratio drops a step, to 1.5 and then 1, never lower, and never back up (the pictures are rasterised
// again at each change, which a ratio going up and down would pay again and again). A forced ratio
// (the page's ?dpr=N, for tests and comparisons) stays as it is.
//
// No browser here: the rule is fed frame intervals and says when to change, so it is tested on the
// desktop; pixel_ratio.cpp applies it in the page.
#pragma once

#include <optional>
#include <string>

namespace platform {

class PixelRatioRule {
public:
    static constexpr double kCap = 2.0;
    static constexpr double kSteps[] = {1.5, 1.0}; // the drops, in order
    static constexpr double kFrameBudget = 0.025;  // seconds from one frame to the next
    static constexpr double kWindow = 2.0;         // seconds of frames judged together
    static constexpr double kMissedShare = 0.5;    // of a window's frames, for a drop
    static constexpr double kStall =
        0.25; // a gap this long is a stall (a load, a hidden page), not a slow frame
    static constexpr double kLowest = 0.5; // the range a forced ratio may take
    static constexpr double kHighest = 4.0;

    // `forced`: the page's ?dpr= value as written, if there is one.
    PixelRatioRule(double deviceRatio, const std::optional<std::string>& forced);

    double ratio() const { return ratio_; }
    bool forced() const { return forced_; }
    // Why the ratio is what it is ("device", "cap", "forced"; after a drop "slow frames").
    const std::string& reason() const { return reason_; }
    // A ?dpr= value that could not be taken, with why; empty when there was none or it was taken.
    const std::string& refused() const { return refused_; }
    // The share of the last judged window's frames that missed the budget.
    double missedShare() const { return lastShare_; }

    // A frame was shown `seconds` after the previous one. True when the ratio has just dropped.
    bool frameShown(double seconds);
    // Frames stop counting until the next one: a pause, a hidden page, frames held back while pictures
    // are rasterised. The next window starts afresh.
    void interrupt();

private:
    double ratio_ = 1.0;
    bool forced_ = false;
    std::string reason_;
    std::string refused_;
    int nextStep_ = 0;
    bool fresh_ = true; // the next interval follows an interruption: not counted
    double span_ = 0.0; // seconds of the window so far
    int frames_ = 0;
    int missed_ = 0;
    double lastShare_ = 0.0;
};

} // namespace platform
